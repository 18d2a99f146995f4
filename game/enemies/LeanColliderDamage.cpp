#include "game/enemies/LeanColliderDamage.h"

#include "engine/reflect/Reflect.h"
#include "game/player/FPSPlayer.h"

namespace game {

void LeanColliderDamage::Start() {}
void LeanColliderDamage::ApplyDamage(float damage) {
  if (FPSPlayerComponent) FPSPlayerComponent->ApplyDamage(damage, nullptr, false);
}

TOVAK_REGISTER(LeanColliderDamage, engine::Component) {
  t.State("FPSPlayerComponent", &LeanColliderDamage::FPSPlayerComponent);
  t.Method("ApplyDamage", &LeanColliderDamage::ApplyDamage);
}

}  // namespace game
