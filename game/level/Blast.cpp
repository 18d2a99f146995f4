#include "game/level/Blast.h"

#include <algorithm>
#include <vector>

#include "engine/runtime/Game.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/level/BreakableObject.h"
#include "game/level/ExplosiveObject.h"
#include "game/level/MineExplosion.h"
#include "game/level/PropRewards.h"
#include "game/weapons/Linked.h"

namespace game {

using engine::Value;
using engine::Vector3;

float BlastDamageAt(const BlastSpec& spec, float distance) {
  if (!spec.falloff) return spec.damage;
  if (spec.reach <= 0) return 0;
  return spec.damage * engine::Clamp01(1 - distance / spec.reach);
}

namespace {
Value V(const Vector3& v) { return engine::ValueTraits<Vector3>::To(v); }

bool Shielded(const BlastSpec& spec, engine::Collider& target, const Vector3& at) {
  if (spec.obstructionMask == 0) return false;
  engine::RaycastHit hit;
  if (!engine::Physics::Linecast(spec.center, at, hit, spec.obstructionMask)) return false;
  // The target itself on the obstruction mask does not shield itself.
  return hit.collider && hit.collider->gameObject() != target.gameObject() &&
         !hit.collider->transform()->IsChildOf(*target.transform()->root());
}

void DamageByKind(engine::Component& source, engine::GameObject* target, float damage, const Vector3& center,
                  float force) {
  const LinkedTypes& n = LinkedTypes::names();
  engine::Component* attacker = source.transform();
  const Vector3 dir = engine::Normalized(target->transform()->position() - center);
  if (target->layer() == 13) {
    // An enemy body part takes located damage; an enemy without parts its whole damage.
    if (engine::Component* location = FindNamed(target, n.locationDamage))
      CallIfPresent(location, "ApplyDamage", {damage, V(dir), V(center), attacker, false, true});
    else if (engine::Component* character = FindNamed(target, n.characterDamage))
      CallIfPresent(character, "ApplyDamage", {damage, V(dir), V(center), attacker, false, true, nullptr, force});
    return;
  }
  if (target->layer() == 11) {
    if (engine::Component* player = FindNamed(target, n.fpsPlayer))
      CallIfPresent(player, "ApplyDamage", {damage, attacker, false});
    return;
  }
  if (auto* b = target->GetComponent<BreakableObject>()) b->ApplyDamage(damage, false);
  if (auto* e = target->GetComponent<ExplosiveObject>()) e->ApplyDamage(damage);
  if (auto* m = target->GetComponent<MineExplosion>()) m->ApplyDamage(damage);
  if (engine::Component* apple = FindNamed(target, n.appleFall)) CallIfPresent(apple, "ApplyDamage", {damage});
}
}  // namespace

void ApplyBlast(engine::Component& source, const BlastSpec& spec) {
  engine::GameObject* self = source.gameObject();
  std::vector<engine::Collider*> found = engine::Physics::OverlapSphere(spec.center, spec.reach, spec.mask);
  // Collect first: damage may destroy or disable what the query returned.
  struct Target {
    engine::Ref<engine::Collider> collider;
    float damage;
  };
  std::vector<Target> targets;
  std::vector<engine::Ref<engine::Rigidbody>> bodies;
  for (engine::Collider* c : found) {
    if (!c || c->transform()->IsChildOf(*self->transform())) continue;
    const Vector3 at = c->transform()->position();
    if (Shielded(spec, *c, at)) continue;
    engine::Rigidbody* body = c->attachedRigidbody();
    if (body && std::find(bodies.begin(), bodies.end(), engine::Ref<engine::Rigidbody>(body)) == bodies.end())
      bodies.push_back(body);
    targets.push_back({c, BlastDamageAt(spec, engine::Distance(spec.center, at))});
  }
  for (const Target& t : targets) {
    engine::Collider* c = t.collider.get();
    if (c && t.damage >= 1) DamageByKind(source, c->gameObject(), t.damage, spec.center, spec.force);
  }
  // An impulse: a force of this size over one physics step would barely move a prop.
  for (const auto& b : bodies)
    if (b) b->AddExplosionForce(spec.force, spec.center, spec.reach, 0, engine::ForceMode::Impulse);
}

}  // namespace game
