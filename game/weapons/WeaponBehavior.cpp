#include "game/weapons/WeaponBehavior.h"

#include "engine/reflect/Reflect.h"

namespace game {
TOVAK_REGISTER(WeaponBehavior, engine::Component) {
  t.Field("haveWeapon", &WeaponBehavior::haveWeapon);
  t.Field("ammo", &WeaponBehavior::ammo);
  t.Field("damage", &WeaponBehavior::damage);
}
}  // namespace game
