/*
 * Burns a fuse from the moment the object is enabled and sets off the ExplosiveObject on the same
 * grenade when it runs out. OnEnable rearms it for each reuse.
 */
#include "game/weapons/GrenadeObject.h"

#include "engine/runtime/Game.h"
#include "engine/reflect/Reflect.h"
#include "game/level/ExplosiveObject.h"
#include "game/weapons/WeaponBehavior.h"

namespace game {

void GrenadeObject::Awake() {
  if (!ExplosiveObjectComponent) ExplosiveObjectComponent = GetComponent<ExplosiveObject>();
}

void GrenadeObject::OnEnable() {
  startTime = engine::Time::time();
  fired_ = false;
}

void GrenadeObject::Update() {
  // Enabled at 10 s with a fuse of 2, it fires on the first frame after 12 s.
  if (fired_ || engine::Time::time() <= startTime + fuseTimeAmt) return;
  ExplosiveObject* e = ExplosiveObjectComponent.get();
  if (!e) return;
  fired_ = true;  // once per throw: the blast hands the grenade back to its pool itself
  // One above the remaining hit points, so the damage exceeds them whatever their value.
  e->ApplyDamage(e->hitPoints + 1);
}

TOVAK_REGISTER(GrenadeObject, engine::Component) {
  t.Field("fuseTimeAmt", &GrenadeObject::fuseTimeAmt);
  t.Field("startTime", &GrenadeObject::startTime);
  t.Field("ExplosiveObjectComponent", &GrenadeObject::ExplosiveObjectComponent);
  t.Field("WeaponBehaviorComponent", &GrenadeObject::WeaponBehaviorComponent);
}

}  // namespace game
