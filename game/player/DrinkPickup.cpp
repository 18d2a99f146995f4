/*
 * Turns a use message into less thirst and more health for the player, plays one of two sounds,
 * and takes the item out of the scene if it is set to be used up.
 */
#include "game/player/DrinkPickup.h"

#include <algorithm>

#include "engine/runtime/Game.h"
#include "engine/reflect/Reflect.h"
#include "game/player/FPSPlayer.h"
#include "game/player/PickupSupport.h"

namespace game {

void DrinkPickup::Start() { pickup::IgnorePlayer(*this); }

void DrinkPickup::PickUpItem(engine::GameObject* user) {
  FPSPlayer* player = pickup::PlayerOf(*this, user);
  if (!player) return;
  // A refused drink stays in the scene, so it can be tried again later.
  if (!player->usePlayerThirst || player->thirstPoints <= 0) {
    pickup::PlayAt(*this, fullSound);
    return;
  }
  // With thirstPoints at 10 and thirstToRemove at 15 this passes -10, which lands thirst exactly
  // on zero.
  player->UpdateThirst(-std::min(thirstToRemove, player->thirstPoints));
  player->HealPlayer(std::min(healthToRestore, player->maximumHitPoints - player->hitPoints), false);
  pickup::PlayAt(*this, pickupSound);
  if (removeOnUse) game().Destroy(gameObject());
}

TOVAK_REGISTER(DrinkPickup, engine::Component) {
  t.Field("thirstToRemove", &DrinkPickup::thirstToRemove);
  t.Field("healthToRestore", &DrinkPickup::healthToRestore);
  t.Field("removeOnUse", &DrinkPickup::removeOnUse);
  t.Field("pickupSound", &DrinkPickup::pickupSound);
  t.Field("fullSound", &DrinkPickup::fullSound);
  t.Method("PickUpItem", &DrinkPickup::PickUpItem);
}

}  // namespace game
