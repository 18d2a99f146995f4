/*
 * LateUpdate works out which form of line the held weapon needs, compares that form and its
 * numbers with the last ones written, and calls Format only when something differs. Format keeps
 * no state, so AmmoText shares it.
 */
#include "game/weapons/AmmoDisplay.h"

#include "engine/reflect/Reflect.h"
#include "engine/ui/Text.h"
#include "game/weapons/PlayerWeapons.h"
#include "game/weapons/WeaponBehavior.h"

namespace game {

std::string AmmoDisplay::Format(bool counts, bool magazine, int bulletsLeft, int ammo) {
  if (!counts) return {};
  if (!magazine) return std::to_string(ammo);
  return std::to_string(bulletsLeft) + " / " + std::to_string(ammo);
}

void AmmoDisplay::LateUpdate() {
  engine::Text* out = text.get();
  if (!out) return;
  PlayerWeapons* holder = weapons.get();
  const WeaponBehavior* w = holder ? holder->CurrentWeapon() : nullptr;
  const bool counts = w && !w->inventory.unarmed && !w->melee.IsMeleeWeapon();
  // A weapon that never reloads fires straight from its reserve, so its magazine count
  // means nothing to the player.
  const bool magazine = counts && w->magazine.doReload;
  const int kind = !counts ? 0 : magazine ? 2 : 1;
  const int left = counts ? w->magazine.bulletsLeft : 0;
  const int ammo = counts ? w->magazine.ammo : 0;
  // The kind has to match too: an empty gun and a melee weapon both give 0 and 0, yet one shows "0
  // / 0" and the other nothing.
  if (kind == shownKind_ && left == shownLeft_ && ammo == shownAmmo_) return;
  shownKind_ = kind;
  shownLeft_ = left;
  shownAmmo_ = ammo;
  out->text = Format(counts, magazine, left, ammo);
}

TOVAK_REGISTER(AmmoDisplay, engine::Component) {
  t.Field("weapons", &AmmoDisplay::weapons);
  t.Field("text", &AmmoDisplay::text);
}

}  // namespace game
