/*
 * Finds the colliders inside a sphere, drops those of the source and those behind an obstruction,
 * and hits the rest with damage scaled by distance. ApplyBlast works in three passes: it collects
 * targets with their damage, applies the damage, then pushes the rigid bodies. Refs carry the
 * objects between passes and are checked again before each use.
 */
#include "game/level/Blast.h"

#include <algorithm>
#include <vector>

#include "engine/runtime/Game.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/level/PropRewards.h"
#include "game/combat/EnemyTarget.h"
#include "game/combat/Hit.h"
#include "game/combat/HitRouting.h"
#include "game/combat/Layers.h"

namespace game {

using engine::Vector3;

float BlastDamageAt(const BlastSpec& spec, float distance) {
  if (!spec.falloff) return spec.damage;
  if (spec.reach <= 0) return 0;
  // With reach 7 and damage 200, a distance of 3.5 gives 200 × (1 − 0.5) = 100. The clamp stops
  // negative damage: the distance runs to the object's position, which can lie beyond the reach
  // even when its collider overlaps the sphere.
  return spec.damage * engine::Clamp01(1 - distance / spec.reach);
}

namespace {
// Casts a line from the centre to the target's position. Only a hit on something outside the
// target's whole hierarchy counts as cover, so the parts of one character do not shield each
// other.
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
  Hit hit;
  hit.amount = damage;
  hit.point = target->transform()->position();
  // Points from the centre outwards, so the target is struck away from the blast.
  hit.direction = engine::Normalized(target->transform()->position() - center);
  hit.attackerPosition = center;
  hit.attacker = source.transform();
  hit.kind = HitKind::Blast;
  hit.force = force;
  ApplyHit(*target, hit);
  // A blast on a body part also startles the brian kind (the part ignores it otherwise).
  if (target->layer() == kEnemyPartLayer)
    for (const auto& c : target->components())
      if (auto* part = dynamic_cast<EnemyTarget*>(c.get()); part && part->targetRole() == EnemyTarget::Role::BodyPart) {
        part->HitBrian();
        break;
      }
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
    // A body with several colliders is listed once and gets one impulse, though each of its
    // colliders remains a damage target of its own.
    if (body && std::find(bodies.begin(), bodies.end(), engine::Ref<engine::Rigidbody>(body)) == bodies.end())
      bodies.push_back(body);
    targets.push_back({c, BlastDamageAt(spec, engine::Distance(spec.center, at))});
  }
  for (const Target& t : targets) {
    engine::Collider* c = t.collider.get();
    // Damage below 1 is dropped; with the default spec that means targets farther than 6.965 from
    // the centre. Their bodies are still pushed below.
    if (c && t.damage >= 1) DamageByKind(source, c->gameObject(), t.damage, spec.center, spec.force);
  }
  // An impulse: a force of this size over one physics step would barely move a prop.
  for (const auto& b : bodies)
    if (b) b->AddExplosionForce(spec.force, spec.center, spec.reach, 0, engine::ForceMode::Impulse);
}

}  // namespace game
