/*
 * Spends the item on a player who is hurt: the use finds the player, compares his hit points with
 * the maximum, then heals, sounds and optionally removes the item.
 */
#include "game/player/HealthPickup.h"

#include "engine/runtime/Game.h"
#include "engine/reflect/Reflect.h"
#include "game/player/FPSPlayer.h"
#include "game/player/PickupSupport.h"

namespace game {

void HealthPickup::Start() { pickup::IgnorePlayer(*this); }

void HealthPickup::PickUpItem(engine::GameObject* user) {
  FPSPlayer* player = pickup::PlayerOf(*this, user);
  if (!player) return;
  // At the maximum the item is refused and stays in the world for a later use.
  if (player->hitPoints >= player->maximumHitPoints) {
    pickup::PlayAt(*this, fullSound);
    return;
  }
  player->HealPlayer(healthToAdd, false);
  pickup::PlayAt(*this, pickupSound);
  if (removeOnUse) game().Destroy(gameObject());
}

TOVAK_REGISTER(HealthPickup, engine::Component) {
  t.Field("healthToAdd", &HealthPickup::healthToAdd);
  t.Field("removeOnUse", &HealthPickup::removeOnUse);
  t.Field("pickupSound", &HealthPickup::pickupSound);
  t.Field("fullSound", &HealthPickup::fullSound);
  t.Method("PickUpItem", &HealthPickup::PickUpItem);
}

}  // namespace game
