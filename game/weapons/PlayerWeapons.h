#pragma once
// The player's weapon holder. For now: the weapon order (index = weapon code for the
// firearms), the state the held weapon shares with it, and the choice of the one weapon
// that is out (the first owned one); selection, cycling and drops come with the inventory.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace engine {
class GameObject;
}

namespace game {

class WeaponBehavior;

class PlayerWeapons : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> weaponOrder;
  int currentWeapon = 0;  // index into weaponOrder of the weapon that is out

  // Read and written by the held weapon.
  bool switching = false;
  bool offhandThrowActive = false;
  bool pullGrenadeState = false;
  bool grenadeThrownState = false;
  bool displayingGrenade = false;
  int grenadeWeapon = 0;  // weapon number of the grenade used for off-hand throws
  float sprintSwitchTime = 0;
  engine::Color shadeColor{0.7f, 0.7f, 0.7f, 1};
  engine::Color waterMuzzleFlashColor{0.2f, 0.3f, 0.4f, 1};
  engine::Ref<engine::GameObject> sunLightObj;
  engine::Ref<engine::GameObject> ammoGuiObjInstance;

  // The WeaponBehavior of the weapon at that index of the order; null when out of range
  // or missing.
  WeaponBehavior* WeaponAt(int index) const;
  // The weapon that is out, or null.
  WeaponBehavior* CurrentWeapon() const { return WeaponAt(currentWeapon); }

  // Brings out the first owned weapon and puts every other one away.
  void Start() override;

 private:
  int ChooseWeapon() const;
};

}  // namespace game
