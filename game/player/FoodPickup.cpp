/*
 * Handles a use of the item: a player with hunger switched on hears only the full sound, while
 * otherwise the pickup sound plays and the item may be used up.
 */
#include "game/player/FoodPickup.h"

#include "engine/runtime/Game.h"
#include "engine/reflect/Reflect.h"
#include "game/player/FPSPlayer.h"
#include "game/player/PickupSupport.h"
#include "game/progress/ProgressKeys.h"

namespace game {

void FoodPickup::PickUpItem(engine::GameObject* user) {
  FPSPlayer* player = pickup::PlayerOf(*this, user);
  if (player && player->usePlayerHunger) {
    pickup::PlayAt(*this, fullSound);
    return;
  }
  pickup::PlayAt(*this, pickupSound);
  // A reusable item stops here, leaving the flag and itself untouched.
  if (!removeOnUse) return;
  Set(keys::Page, 1);
  game().Destroy(gameObject());  // decals stuck to it go with it
}

TOVAK_REGISTER(FoodPickup, engine::Component) {
  t.Field("pickupSound", &FoodPickup::pickupSound);
  t.Field("fullSound", &FoodPickup::fullSound);
  t.Field("removeOnUse", &FoodPickup::removeOnUse);
  t.Method("PickUpItem", &FoodPickup::PickUpItem);
}

}  // namespace game
