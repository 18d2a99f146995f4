/*
 * Turns a hit on one body part into damage on the enemy's root, so the hit points stay in one
 * place. TakeHit unpacks the Hit for ApplyDamage, which reaches the root through the part's AI.
 * Whether that AI is enabled serves as the sign of life, both for direct hits and for collisions
 * between parts. The brian reaction runs apart from damage and takes no hit points itself.
 */
#include "game/enemies/LocationDamage.h"

#include "engine/anim/Animation.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Reflect.h"
#include "engine/runtime/Game.h"
#include "game/combat/Hit.h"
#include "game/enemies/AI.h"
#include "game/enemies/CharacterDamage.h"
#include "game/player/FPSPlayer.h"
#include "game/player/PlayerContext.h"

namespace game {

void LocationDamage::OnEnable() {
  myTransform = transform();
  if (!thisRigidBody) thisRigidBody = GetComponent<engine::Rigidbody>();
  screamState = false;
}

// Prefers the component the AI already refers to, then searches the AI's own object; null without
// an AI or when neither has one.
CharacterDamage* LocationDamage::Root() const {
  AI* ai = AIComponent.get();
  if (!ai) return nullptr;
  if (CharacterDamage* d = ai->CharacterDamageComponent.get()) return d;
  return ai->GetComponent<CharacterDamage>();
}

// TakeHit does not repeat this test, so a caller that cares must ask first.
bool LocationDamage::TakesDirectHits() const { return AIComponent && AIComponent->enabled(); }

void LocationDamage::TakeHit(const Hit& hit) {
  ApplyDamage(hit.amount, hit.direction, hit.attackerPosition, hit.attacker, hit.byPlayer(), hit.isExplosion());
}

// With damageMultiplier 2, a player's hit of 10 reaches the root as 20, while another enemy's hit
// of 10 stays 10. Without a root the damage is dropped.
void LocationDamage::ApplyDamage(float damage, engine::Vector3 attackDir, engine::Vector3 attackerPos,
                                 engine::Transform* attacker, bool isPlayer, bool isExplosion) {
  CharacterDamage* root = Root();
  if (!root) {
    engine::Log::Warning(
        "<color=red>LocationDamage:</color> NPC body part hit without reference to its main AI script component, "
        "please set reference in inspector.");
    return;
  }
  // The part's multiplier rewards the player's aim; blasts and enemy shots hit evenly.
  if (isPlayer) damage *= damageMultiplier;
  root->ApplyDamage(damage, attackDir, attackerPos, attacker, isPlayer, isExplosion, thisRigidBody.get(), damageForce);
}

// A limp body lying against a living enemy would keep shoving it: the two parts stop colliding.
void LocationDamage::OnCollisionEnter(const engine::Collision& collision) {
  AI* ai = AIComponent.get();
  engine::Collider* other = collision.collider;
  // Only a part with an enabled AI acts, and only against one whose AI is disabled, so two living
  // parts go on colliding.
  if (!ai || !ai->enabled() || !other) return;
  auto* part = other->gameObject()->GetComponent<LocationDamage>();
  if (!part || !part->AIComponent || part->AIComponent->enabled()) return;
  if (engine::Collider* own = GetComponent<engine::Collider>()) engine::Physics::IgnoreCollision(*own, *other, true);
}

void LocationDamage::hitbrian() {
  if (brian) {
    // The integer range excludes its upper bound, so this draws 0 or 1: slow motion in half the
    // cases.
    if (engine::Random::Range(0, 2) == 1) {
      FPSPlayer* player = PlayerContext::Find(game()).vitals.get();
      if (player) player->StartRoutine("ActivateBulletTime", player->ActivateBulletTime(1));
    }
    StartRoutine("ColliderOff", ColliderOff());
    engine::Animation* anim = nullptr;
    if (AI* ai = AIComponent.get()) anim = ai->AnimationComponent.get();
    if (!anim && AIComponent) anim = AIComponent->gameObject()->GetComponentInChildren<engine::Animation>(true);
    if (anim) {
      anim->wrapMode = engine::WrapMode::Once;
      anim->Play("gshot");
    }
  }
  // Also reached by parts that are not brian. OnEnable clears screamState, so the scream starts at
  // most once per enabling.
  if (engine::GameObject* s = scream.get(); s && !screamState) {
    s->SetActive(true);
    screamState = true;
  }
}

engine::Routine LocationDamage::ColliderOff() {
  // Held as a Ref because the collider may be destroyed during the three-second wait; it is looked
  // up again before being switched back on.
  engine::Ref<engine::Collider> own = GetComponent<engine::Collider>();
  if (!own) co_return;
  own->SetEnabled(false);
  co_await engine::Wait(3);
  if (engine::Collider* c = own.get()) c->SetEnabled(true);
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
