#include "game/weapons/PlayerWeapons.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/reflect/Reflect.h"
#include "game/progress/ProgressKeys.h"
#include "game/weapons/WeaponBehavior.h"

namespace game {

WeaponBehavior* PlayerWeapons::WeaponAt(int index) const {
  if (index < 0 || index >= static_cast<int>(weaponOrder.size())) return nullptr;
  engine::GameObject* go = weaponOrder[index].get();
  return go ? go->GetComponent<WeaponBehavior>() : nullptr;
}

// The chosen primary when it is owned, else the first owned firearm, else the first owned
// weapon. Until the level controller hands its loadout to these weapons nothing may be
// owned: the chosen primary (or the first firearm) comes out anyway so the level is playable.
int PlayerWeapons::ChooseWeapon() const {
  const int chosen = Get(keys::Weapon);
  if (WeaponBehavior* w = WeaponAt(chosen); w && w->haveWeapon) return chosen;
  int firstOwned = -1, firstFirearm = -1;
  for (int i = 0; i < static_cast<int>(weaponOrder.size()); ++i) {
    WeaponBehavior* w = WeaponAt(i);
    if (!w || w->unarmed) continue;
    const bool firearm = w->meleeSwingDelay == 0;
    if (w->haveWeapon) {
      if (firearm) return i;
      if (firstOwned < 0) firstOwned = i;
    }
    if (firearm && firstFirearm < 0) firstFirearm = i;
  }
  if (firstOwned >= 0) return firstOwned;
  if (WeaponAt(chosen)) return chosen;
  if (firstFirearm >= 0) engine::Log::Info(engine::Str("PlayerWeapons: no weapon owned, bringing out ", firstFirearm));
  return firstFirearm;
}

void PlayerWeapons::Start() {
  const int pick = ChooseWeapon();
  for (int i = 0; i < static_cast<int>(weaponOrder.size()); ++i)
    if (engine::GameObject* go = weaponOrder[i].get(); go && i != pick && WeaponAt(i)) go->SetActive(false);
  if (pick < 0) return;
  currentWeapon = pick;
  engine::GameObject* go = weaponOrder[pick].get();
  go->SetActive(true);
  if (WeaponBehavior* w = WeaponAt(pick)) {
    switching = true;  // the weapon's set-up runs its selection steps only while switching
    w->InitializeWeapon();
    switching = false;
  }
}

TOVAK_REGISTER(PlayerWeapons, engine::Component) {
  t.Field("weaponOrder", &PlayerWeapons::weaponOrder);
  t.Field("currentWeapon", &PlayerWeapons::currentWeapon);
  t.Field("switching", &PlayerWeapons::switching);
  t.Field("offhandThrowActive", &PlayerWeapons::offhandThrowActive);
  t.Field("pullGrenadeState", &PlayerWeapons::pullGrenadeState);
  t.Field("grenadeThrownState", &PlayerWeapons::grenadeThrownState);
  t.Field("displayingGrenade", &PlayerWeapons::displayingGrenade);
  t.Field("grenadeWeapon", &PlayerWeapons::grenadeWeapon);
  t.Field("sprintSwitchTime", &PlayerWeapons::sprintSwitchTime);
  t.Field("shadeColor", &PlayerWeapons::shadeColor);
  t.Field("waterMuzzleFlashColor", &PlayerWeapons::waterMuzzleFlashColor);
  t.Field("sunLightObj", &PlayerWeapons::sunLightObj);
  t.Field("ammoGuiObjInstance", &PlayerWeapons::ammoGuiObjInstance);
}

}  // namespace game
