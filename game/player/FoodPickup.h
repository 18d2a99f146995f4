#pragma once
// A food item the player picks up with the use action (it receives "PickUpItem"). It
// serves as a collectible: using it up sets the scripted-event flag "Page".
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace engine {
class GameObject;
}

namespace game {

class FoodPickup : public engine::Component {
 public:
  engine::AudioClipRef pickupSound, fullSound;
  bool removeOnUse = true;

  void PickUpItem(engine::GameObject* user);
};

}  // namespace game
