#pragma once
// The player's weapon inventory. For now: the weapon order (index = weapon code for the
// firearms), which the score pop-ups use to find the chosen weapon.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
}

namespace game {

class WeaponBehavior;

class PlayerWeapons : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> weaponOrder;

  // The WeaponBehavior of the weapon at that index of the order; null when out of range
  // or missing.
  WeaponBehavior* WeaponAt(int index) const;
};

}  // namespace game
