#include "game/enemies/CharacterDamage.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Reflect.h"
#include "game/combat/Hit.h"
#include "game/enemies/AI.h"
#include "game/enemies/RemoveBody.h"

namespace game {

void CharacterDamage::OnEnable() {}
void CharacterDamage::ApplyDamage(float, engine::Vector3, engine::Vector3, engine::Transform*, bool, bool,
                                  engine::Rigidbody*, float) {}
void CharacterDamage::RagDollDie(engine::Rigidbody*) {}
void CharacterDamage::Die() {}
bool CharacterDamage::TakesDirectHits() const { return AIComponent && AIComponent->enabled() && !AIComponent->morvek; }
void CharacterDamage::TakeHit(const Hit& hit) {
  ApplyDamage(hit.amount, hit.direction, hit.attackerPosition, hit.attacker, hit.byPlayer(), hit.isExplosion(),
              hit.body, hit.force);
}

TOVAK_REGISTER(CharacterDamage, engine::Component) {
  t.Field("isNeedLoop", &CharacterDamage::isNeedLoop);
  t.Field("AIComponent", &CharacterDamage::AIComponent);
  t.State("RemoveBodyComponent", &CharacterDamage::RemoveBodyComponent);
  t.State("hitPoints", &CharacterDamage::hitPoints);
  t.Field("initialHitPoints", &CharacterDamage::initialHitPoints);
  t.Field("attackForce", &CharacterDamage::attackForce);
  t.Field("gunItem", &CharacterDamage::gunItem);
  t.Field("gunObj", &CharacterDamage::gunObj);
  t.State("gunInst", &CharacterDamage::gunInst);
  t.Field("sloMoKillChance", &CharacterDamage::sloMoKillChance);
  t.State("bodies", &CharacterDamage::bodies);
  t.State("ragdollActive", &CharacterDamage::ragdollActive);
  t.State("ragdollState", &CharacterDamage::ragdollState);
  t.Field("deadReplacement", &CharacterDamage::deadReplacement);
  t.State("dead", &CharacterDamage::dead);
  t.Field("dieSound", &CharacterDamage::dieSound);
  t.Field("notParent", &CharacterDamage::notParent);
  t.Field("removeBody", &CharacterDamage::removeBody);
  t.Field("gunStayTime", &CharacterDamage::gunStayTime);
  t.Field("robot", &CharacterDamage::robot);
  t.State("attackerPos2", &CharacterDamage::attackerPos2);
  t.State("attackDir2", &CharacterDamage::attackDir2);
  t.State("myTransform", &CharacterDamage::myTransform);
  t.State("explosionCheck", &CharacterDamage::explosionCheck);
  t.Field("raymask", &CharacterDamage::raymask);
  t.Field("exploder", &CharacterDamage::exploder);
  t.Method("ApplyDamage", &CharacterDamage::ApplyDamage);
  t.Method("RagDollDie", &CharacterDamage::RagDollDie);
  t.Method("Die", &CharacterDamage::Die);
}

}  // namespace game
