#pragma once
// The prize box: the first time the player walks into it, it plays a short roulette of its
// prizes and then hands out the minigun or the rocket launcher (to be collected by walking
// into it), or lets out a zombie or, while the Morvek takes part, the Morvek.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Collider;
class GameObject;
}  // namespace engine

namespace game {

class Ammopickupmore : public engine::Component {
 public:
  bool enter = false;  // already opened
  int i = 0;           // roulette turns left
  engine::Ref<engine::GameObject> minigun, rpg;           // the weapon pick-ups inside
  engine::Ref<engine::GameObject> morvekicon, zombieicon;  // roulette icons
  engine::Ref<engine::GameObject> morvek, zombie;          // the enemies inside

  void OnTriggerEnter(engine::Collider& other) override;
  engine::Routine Roulette();

  // The Morvek is among the prizes only while few of them are left and it takes part.
  static bool MorvekInPlay();

 private:
  void ShowOnly(engine::GameObject* shown);
  void GivePrize();
  static void Offer(engine::GameObject* pickup);
  static void Release(engine::GameObject* enemy);
  void PlayOpenSound();
};

}  // namespace game
