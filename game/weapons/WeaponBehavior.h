#pragma once
// The per-weapon component. For now it holds what the level controller and the score
// pop-ups touch; firing, reload, recoil and poses extend this class.
#include "engine/core/Component.h"

namespace game {

class WeaponBehavior : public engine::Component {
 public:
  bool haveWeapon = false;  // the player owns the weapon
  int ammo = 0;             // spare ammunition
  int damage = 0;           // damage per hit
};

}  // namespace game
