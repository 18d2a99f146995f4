#pragma once
// A drink the player picks up with the use action: quenches thirst and restores a little
// health while thirst is on and he is thirsty, else only sounds full.
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace engine {
class GameObject;
}

namespace game {

class DrinkPickup : public engine::Component {
 public:
  float thirstToRemove = 15;
  float healthToRestore = 5;
  bool removeOnUse = true;
  engine::AudioClipRef pickupSound, fullSound;

  // Keeps the item's collider from blocking the player's capsule.
  void Start() override;
  void PickUpItem(engine::GameObject* user);
};

}  // namespace game
