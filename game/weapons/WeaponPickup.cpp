/*
 * Turns contact with a weapon lying in the level into ownership or ammunition, then retires the
 * pick-up. Every collection goes through PickUpItem, which finds the weapon by its index in the
 * holder's weaponOrder. The weapon object already sits there, so gaining one only sets haveWeapon
 * and selects it. Owned weapons branch off to RefillOwned; new ones may first push another out
 * through MakeRoom. Collection and the DestroyWeapon timer share used_, so whichever finishes
 * first shuts out the other.
 */
#include "game/weapons/WeaponPickup.h"

#include <algorithm>

#include "engine/runtime/Game.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/Reflect.h"
#include "game/player/FPSPlayer.h"
#include "game/weapons/PlayAudioAtPos.h"
#include "game/weapons/PlayerWeapons.h"
#include "game/weapons/WeaponBehavior.h"

namespace game {

void WeaponPickup::Awake() {
  if (!myTransform) myTransform = transform();
  startTime = engine::Time::time();
}

PlayerWeapons* WeaponPickup::Holder() {
  if (!holder_) holder_ = game().FindObjectOfType<PlayerWeapons>(true);
  return holder_.get();
}

// Gives null alike for an index out of range, an empty slot and an object without a
// WeaponBehavior, so callers need just one test.
WeaponBehavior* WeaponPickup::WeaponAt(PlayerWeapons& holder, int index) {
  if (index < 0 || index >= static_cast<int>(holder.weaponOrder.size())) return nullptr;
  engine::GameObject* go = holder.weaponOrder[index].get();
  return go ? go->GetComponent<WeaponBehavior>() : nullptr;
}

void WeaponPickup::Play(const engine::AudioClipRef& clip) {
  // Falls back to transform() when the cached reference is empty, for instance before Awake has
  // run.
  const engine::Vector3 at = (myTransform ? myTransform.get() : transform())->position();
  PlayAudioAtPos::PlayClipAt(clip, at, 0.75f, 1, 1, 1, 500);
}

void WeaponPickup::OnTriggerEnter(engine::Collider& other) {
  if (gameObject()->CompareTag("Usable") && other.gameObject()->CompareTag("Player")) PickUpItem();
}

void WeaponPickup::PickUpItem() {
  if (used_) return;
  PlayerWeapons* holder = Holder();
  WeaponBehavior* w = holder ? WeaponAt(*holder, weaponNumber) : nullptr;
  // Returns before used_ is set, so a pick-up with a bad number stays in the level.
  if (!w) {
    engine::Log::Warning(engine::Str("WeaponPickup \"", gameObject()->name(), "\": no weapon number ", weaponNumber));
    return;
  }
  weaponObj = w->gameObject();
  if (w->inventory.haveWeapon) {
    RefillOwned(*w);
    return;
  }
  // Must run before the two lines below: once haveWeapon is set, the search for a weapon to give
  // up could choose the incoming one, and MakeRoom reads dropWillDupe as it was before this
  // pick-up.
  if (holder->totalWeapons >= holder->maxWeapons && w->inventory.addsToTotalWeaps) MakeRoom(*holder, *w);
  w->inventory.haveWeapon = true;
  w->dropWillDupe = !removeOnUse;  // a pick-up that stays would hand out copies
  holder->StartSelect(weaponNumber, false, false);
  ShowPlayerIcon();
  holder->UpdateTotalWeapons();
  Play(pickupSound);
  if (removeOnUse) Remove();
}

// An owned firearm takes one magazine from a pick-up that goes; everything else is "full".
void WeaponPickup::RefillOwned(WeaponBehavior& w) {
  const bool melee = w.melee.IsMeleeWeapon();
  // A refused refill leaves used_ false, so the pick-up can be tried again once ammunition has
  // been spent.
  if (melee || !removeOnUse || w.magazine.ammo >= w.magazine.maxAmmo) {
    Play(fullSound);
    return;
  }
  // The cap discards the surplus: with 990 rounds, a clip of 30 and a maximum of 999, the count
  // becomes 999 and the pick-up is still used up.
  w.magazine.ammo = std::min(w.magazine.ammo + w.magazine.bulletsPerClip, w.magazine.maxAmmo);
  Play(pickupSound);
  Remove();
}

void WeaponPickup::MakeRoom(PlayerWeapons& holder, WeaponBehavior& incoming) {
  const bool incomingDupes = incoming.dropWillDupe;
  const int current = holder.currentWeapon;
  if (WeaponBehavior* cur = WeaponAt(holder, current); cur && cur->inventory.droppable) {
    // A weapon is thrown out only if this pick-up disappears and neither weapon is marked as
    // duplicating; otherwise repeated swaps could multiply weapons.
    GiveUp(holder, current, removeOnUse && !cur->dropWillDupe && !incomingDupes);
    return;
  }
  // The current weapon stays: the first owned, droppable weapon from here on (wrapping
  // round) makes room.
  const int n = static_cast<int>(holder.weaponOrder.size());
  for (int k = 0; k < n; ++k) {
    // With five slots and current 3 the order is 3, 4, 0, 1, 2. The max keeps a negative current
    // from giving a negative index.
    const int i = (std::max(0, current) + k) % n;
    WeaponBehavior* candidate = WeaponAt(holder, i);
    if (candidate && candidate->inventory.haveWeapon && candidate->inventory.droppable) {
      GiveUp(holder, i, removeOnUse && !incomingDupes);
      return;
    }
  }
}

void WeaponPickup::GiveUp(PlayerWeapons& holder, int index, bool drop) {
  weaponToDrop = index;
  if (drop) {
    holder.DropWeapon(index);
    return;
  }
  // Not dropped: the weapon is simply no longer owned.
  if (WeaponBehavior* w = WeaponAt(holder, index)) w->inventory.haveWeapon = false;
}

// The minigun and the rocket launcher show their icons on the player's display.
void WeaponPickup::ShowPlayerIcon() {
  if (weaponNumber != 15 && weaponNumber != 16) return;
  FPSPlayer* player = game().FindObjectOfType<FPSPlayer>();
  if (!player) return;
  if (engine::GameObject* go = (weaponNumber == 15 ? player->minigun : player->rpg).get()) go->SetActive(true);
}

engine::Routine WeaponPickup::DestroyWeapon(float waitTime) {
  co_await engine::Wait(std::max(0.0f, waitTime));
  // Checked after the wait, since the player may have collected the weapon meanwhile.
  if (used_) co_return;  // collected: its own removal is under way
  used_ = true;
  game().Destroy(gameObject());
}

void WeaponPickup::Remove() {
  used_ = true;
  // A lingering pick-up is hidden at once; with removeTime 2 it vanishes now and is destroyed two
  // seconds later.
  if (removeTime > 0) gameObject()->SetActive(false);
  game().Destroy(gameObject(), std::max(0.0f, removeTime));
}

TOVAK_REGISTER(WeaponPickup, engine::Component) {
  t.Field("weaponNumber", &WeaponPickup::weaponNumber);
  t.Field("removeOnUse", &WeaponPickup::removeOnUse);
  t.Field("removeTime", &WeaponPickup::removeTime);
  t.Field("pickupSound", &WeaponPickup::pickupSound);
  t.Field("fullSound", &WeaponPickup::fullSound);
  // Runtime state: what the pick-up finds for itself and its last exchange.
  t.State("weaponObj", &WeaponPickup::weaponObj);
  t.State("myTransform", &WeaponPickup::myTransform);
  t.State("weaponToDrop", &WeaponPickup::weaponToDrop);
  t.State("startTime", &WeaponPickup::startTime);
  t.Method("PickUpItem", &WeaponPickup::PickUpItem);
  t.Method("DestroyWeapon", &WeaponPickup::DestroyWeapon);
}

}  // namespace game
