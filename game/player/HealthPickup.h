#pragma once
// A health item the player picks up with the use action: heals while he is below his
// maximum, else only sounds full.
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace engine {
class GameObject;
}

namespace game {

class HealthPickup : public engine::Component {
 public:
  float healthToAdd = 25;
  bool removeOnUse = true;
  engine::AudioClipRef pickupSound, fullSound;

  // Keeps the item's collider from blocking the player's capsule.
  void Start() override;
  void PickUpItem(engine::GameObject* user);
};

}  // namespace game
