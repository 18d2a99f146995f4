#include "game/weapons/PlayerWeapons.h"

#include "engine/core/GameObject.h"
#include "engine/reflect/Reflect.h"
#include "game/weapons/WeaponBehavior.h"

namespace game {

WeaponBehavior* PlayerWeapons::WeaponAt(int index) const {
  if (index < 0 || index >= static_cast<int>(weaponOrder.size())) return nullptr;
  engine::GameObject* go = weaponOrder[index].get();
  return go ? go->GetComponent<WeaponBehavior>() : nullptr;
}

TOVAK_REGISTER(PlayerWeapons, engine::Component) { t.Field("weaponOrder", &PlayerWeapons::weaponOrder); }

}  // namespace game
