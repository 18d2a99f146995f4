#include "game/enemies/LocationDamage.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Reflect.h"
#include "game/combat/Hit.h"
#include "game/enemies/AI.h"
#include "game/enemies/CharacterDamage.h"

namespace game {

void LocationDamage::OnEnable() {}
void LocationDamage::ApplyDamage(float, engine::Vector3, engine::Vector3, engine::Transform*, bool, bool) {}
void LocationDamage::hitbrian() {}
bool LocationDamage::TakesDirectHits() const { return AIComponent && AIComponent->enabled(); }
void LocationDamage::TakeHit(const Hit& hit) {
  ApplyDamage(hit.amount, hit.direction, hit.attackerPosition, hit.attacker, hit.byPlayer(), hit.isExplosion());
}

TOVAK_REGISTER(LocationDamage, engine::Component) {
  t.Field("AIComponent", &LocationDamage::AIComponent);
  t.Field("damageMultiplier", &LocationDamage::damageMultiplier);
  t.Field("damageForce", &LocationDamage::damageForce);
  t.Field("scream", &LocationDamage::scream);
  t.State("screamState", &LocationDamage::screamState);
  t.Field("brian", &LocationDamage::brian);
  t.State("myTransform", &LocationDamage::myTransform);
  t.State("thisRigidBody", &LocationDamage::thisRigidBody);
  t.Method("ApplyDamage", &LocationDamage::ApplyDamage);
  t.Method("hitbrian", &LocationDamage::hitbrian);
}

}  // namespace game
