/*
 * PickUpItem finds its weapon through FindWeapon, adds to that weapon's reserve and ends in Remove
 * if removeOnUse is set. What the search finds stays in the Ref fields, so later uses skip it.
 * used_ blocks further payment until OnEnable clears it, which lets a pooled object serve again.
 */
#include "game/weapons/AmmoPickup.h"

#include <algorithm>

#include "engine/runtime/Game.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/reflect/Reflect.h"
#include "game/weapons/PlayAudioAtPos.h"
#include "game/weapons/PlayerWeapons.h"
#include "game/weapons/VarnObjectPool.h"
#include "game/weapons/WeaponBehavior.h"

namespace game {

void AmmoPickup::Awake() {
  if (!myTransform) myTransform = transform();
}

// The weapon: the one the scene named, else the holder's weapon number weaponNumber.
WeaponBehavior* AmmoPickup::FindWeapon() {
  if (WeaponBehavior* w = WeaponBehaviorComponent.get()) return w;
  if (!PlayerWeaponsComponent) PlayerWeaponsComponent = game().FindObjectOfType<PlayerWeapons>(true);
  if (!weaponObj)
    if (PlayerWeapons* holder = PlayerWeaponsComponent.get();
        holder && weaponNumber >= 0 && weaponNumber < static_cast<int>(holder->weaponOrder.size()))
      weaponObj = holder->weaponOrder[weaponNumber];
  // A failed search leaves this reference null, so the next use tries again.
  if (engine::GameObject* go = weaponObj.get()) WeaponBehaviorComponent = go->GetComponent<WeaponBehavior>();
  return WeaponBehaviorComponent.get();
}

void AmmoPickup::PickUpItem() {
  if (!enabled() || used_) return;  // an arrow in flight is not ammunition yet
  WeaponBehavior* w = FindWeapon();
  if (!w) {
    engine::Log::Warning(engine::Str("AmmoPickup \"", gameObject()->name(), "\": no weapon number ", weaponNumber));
    return;
  }
  const engine::Vector3 at = (myTransform ? myTransform.get() : transform())->position();
  // A full reserve costs nothing: only the sound plays, and the pick-up stays for later.
  if (w->magazine.ammo >= w->magazine.maxAmmo) {
    PlayAudioAtPos::PlayClipAt(fullSound, at, 0.75f, 1, 1, 1, 500);
    return;
  }
  // With 45 in reserve, a maxAmmo of 50 and 10 to add, the result is 50; the surplus 5 are not
  // kept anywhere.
  w->magazine.ammo = std::min(w->magazine.ammo + ammoToAdd, w->magazine.maxAmmo);
  PlayAudioAtPos::PlayClipAt(pickupSound, at, 0.75f, 1, 1, 1, 500);
  // Once haveWeapon is set, further pick-ups only add ammunition and no longer switch weapons. A
  // weapon with nonReloadWeapon set is never granted here.
  if (!w->magazine.doReload && !w->inventory.haveWeapon && !w->magazine.nonReloadWeapon) {
    w->inventory.haveWeapon = true;
    if (PlayerWeapons* holder = PlayerWeaponsComponent.get()) holder->StartSelect(weaponNumber, false, false);
  }
  if (removeOnUse) Remove();
}

void AmmoPickup::Remove() {
  used_ = true;
  // A pooled object is not destroyed even when no pool exists; it is only deactivated, and
  // enabling it again makes it usable.
  if (objectPoolIndex != 0) {
    if (VarnObjectPool* pool = VarnObjectPool::Instance()) {
      pool->RecyclePooledObj(objectPoolIndex, gameObject());
      return;
    }
    gameObject()->SetActive(false);
    return;
  }
  game().Destroy(gameObject());
}

TOVAK_REGISTER(AmmoPickup, engine::Component) {
  t.Field("weaponNumber", &AmmoPickup::weaponNumber);
  t.Field("objectPoolIndex", &AmmoPickup::objectPoolIndex);
  t.Field("removeOnUse", &AmmoPickup::removeOnUse);
  t.Field("pickupSound", &AmmoPickup::pickupSound);
  t.Field("fullSound", &AmmoPickup::fullSound);
  t.Field("ammoToAdd", &AmmoPickup::ammoToAdd);
  // Runtime state: what the pick-up finds for itself.
  t.State("weaponObj", &AmmoPickup::weaponObj);
  t.State("WeaponBehaviorComponent", &AmmoPickup::WeaponBehaviorComponent);
  t.State("PlayerWeaponsComponent", &AmmoPickup::PlayerWeaponsComponent);
  t.State("myTransform", &AmmoPickup::myTransform);
  t.Method("PickUpItem", &AmmoPickup::PickUpItem);
}

}  // namespace game
