#pragma once
// A body part's hit box: forwards damage to the enemy's root with the part's multiplier on
// the player's hits, lets dead neighbours' parts pass through, and carries the brian kind's
// reaction (slow motion, the scream).
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/routine/Routine.h"
#include "game/combat/EnemyTarget.h"

namespace engine {
class GameObject;
class Rigidbody;
class Transform;
}  // namespace engine

namespace game {

class AI;
class CharacterDamage;

class LocationDamage : public engine::Component, public EnemyTarget {
 public:
  engine::Ref<AI> AIComponent;
  float damageMultiplier = 1;
  float damageForce = 2.75f;
  engine::Ref<engine::GameObject> scream;
  bool screamState = false;
  bool brian = false;
  engine::Ref<engine::Transform> myTransform;
  engine::Ref<engine::Rigidbody> thisRigidBody;

  void ApplyDamage(float damage, engine::Vector3 attackDir, engine::Vector3 attackerPos, engine::Transform* attacker,
                   bool isPlayer, bool isExplosion);
  void hitbrian();

  // EnemyTarget
  Role targetRole() const override { return Role::BodyPart; }
  bool TakesDirectHits() const override;
  bool brianPart() const override { return brian; }
  void TakeHit(const Hit& hit) override;
  void HitBrian() override { hitbrian(); }

  void OnEnable() override;
  void OnCollisionEnter(const engine::Collision& collision) override;

 private:
  CharacterDamage* Root() const;  // the owner's damage component
  engine::Routine ColliderOff();
};

}  // namespace game
