/*
 * Passes hits on the player's lean collider on to the player's vitals, which Start looks up when
 * none are assigned; while there are none, a hit does nothing.
 */
#include "game/enemies/LeanColliderDamage.h"

#include "engine/reflect/Reflect.h"
#include "game/player/FPSPlayer.h"
#include "game/player/PlayerContext.h"

namespace game {

void LeanColliderDamage::Start() {
  if (!FPSPlayerComponent) FPSPlayerComponent = PlayerContext::Find(game()).vitals;
}
void LeanColliderDamage::ApplyDamage(float damage) {
  if (FPSPlayerComponent) FPSPlayerComponent->ApplyDamage(damage, nullptr, false);
}

TOVAK_REGISTER(LeanColliderDamage, engine::Component) {
  t.State("FPSPlayerComponent", &LeanColliderDamage::FPSPlayerComponent);
  t.Method("ApplyDamage", &LeanColliderDamage::ApplyDamage);
}

}  // namespace game
