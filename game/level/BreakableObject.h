#pragma once
// A prop that breaks: furniture and objects of the maps, and robot parts. It takes damage
// from weapons, arrows, blasts and enemy attacks; when its strength is gone it shatters
// (the "Explode" message), plays the player's destroy sound, pays 50, 100 or 150 gold
// outside survival and free play, may start bullet time, and leaves the scene.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class ParticleSystem;
class Transform;
}  // namespace engine

namespace game {

class BreakableObject : public engine::Component {
 public:
  float hitPoints = 150;  // every prop starts with 50 on its first frame
  engine::Ref<engine::ParticleSystem> breakParticles;
  bool broken = false;
  engine::Ref<engine::Transform> myTransform;
  float sloMoKillChance = 0.5f;
  engine::Ref<engine::Component> AIComponent;  // set when the prop is part of a character
  bool robot = false;                          // a robot part never pays

  void Start() override;

  // ismorvek: broken by an enemy's attack (enemy pop-up, no bullet time).
  void ApplyDamage(float damage, bool ismorvek);
  void StartExplosion();
  void StartExplosionMorvek();

 private:
  void Shatter();
  void PayGold(bool enemyPopup);
};

}  // namespace game
