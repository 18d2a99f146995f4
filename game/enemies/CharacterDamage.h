#pragma once
// An enemy's hit points on its root: how much a hit takes, who the enemy turns on, the
// survival gold of a kill, and death in one of three forms: a ragdoll of the enemy's own
// bodies, a dead model that copies the live pose, or the robot's timed death animation.
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/routine/Routine.h"
#include "game/combat/EnemyTarget.h"

namespace engine {
class Animation;
class Collider;
class GameObject;
class Rigidbody;
class Transform;
}  // namespace engine

namespace game {

class AI;
class FPSPlayer;
class NPCRegistry;
class RemoveBody;

class CharacterDamage : public engine::Component, public EnemyTarget {
 public:
  bool isNeedLoop = false;
  engine::Ref<AI> AIComponent;
  engine::Ref<RemoveBody> RemoveBodyComponent;
  float hitPoints = 0;
  float initialHitPoints = 0;
  float attackForce = 2.75f;
  engine::Ref<engine::GameObject> gunItem;  // template of the dropped weapon pick-up
  engine::Ref<engine::Transform> gunObj;    // the weapon model in the hand
  engine::Ref<engine::GameObject> gunInst;  // the dropped copy
  float sloMoKillChance = 0.2f;
  std::vector<engine::Ref<engine::Rigidbody>> bodies;
  bool ragdollActive = false;
  bool ragdollState = false;
  engine::Ref<engine::GameObject> deadReplacement;  // template of the dead model
  engine::Ref<engine::Transform> dead;
  engine::AudioClipRef dieSound;
  bool notParent = false;
  bool removeBody = false;
  float gunStayTime = -1;
  bool robot = false;
  engine::Vector3 attackerPos2{0, 0, 0};
  engine::Vector3 attackDir2{0, 0, 0};
  engine::Ref<engine::Transform> myTransform;
  bool explosionCheck = false;
  int raymask = 8192;  // layer 13
  engine::Ref<engine::GameObject> exploder;

  // One hit; `attacker` and `hitBody` may be none.
  void ApplyDamage(float damage, engine::Vector3 attackDir, engine::Vector3 attackerPos, engine::Transform* attacker,
                   bool isPlayer, bool isExplosion, engine::Rigidbody* hitBody, float bodyForce);
  void RagDollDie(engine::Rigidbody* hitBody);
  void Die();

  // EnemyTarget
  Role targetRole() const override { return Role::Root; }
  bool TakesDirectHits() const override;
  void TakeHit(const Hit& hit) override;

  void OnEnable() override;
  void Update() override;

  // Sets `target` and its children to the pose of `source`: each child of the target takes
  // the pose of the source's direct child of the same name, recursively.
  static void CopyPose(const engine::Transform& source, engine::Transform& target);

 private:
  AI* Behaviour() const { return AIComponent.get(); }
  engine::Animation* LegacyAnimation() const;
  FPSPlayer* Player();
  engine::Collider* PlayerCapsule();
  void GatherBodies();
  void React(engine::Transform* attacker, bool isPlayer, bool isExplosion);
  bool PlayerSwingsFromBehind() const;
  void LoseHitPoints(float damage, bool isPlayer);
  void Death(engine::Rigidbody* hitBody, bool isPlayer, bool isExplosion);
  void CountMorvekDeath();
  void PaySurvivalGold(bool isPlayer, bool isExplosion);
  void LeaveRegistry();
  void StopBehaviour();
  void SwitchOffAttack();
  void RagdollSync();
  void DropGun();
  void Replace();
  void PushDeadModel(engine::Transform& deadModel);
  engine::Routine DeathSound();
  engine::Routine RagdollForce(engine::Ref<engine::Rigidbody> hitBody);
  engine::Routine RobotDeath();

  std::vector<engine::Ref<engine::Collider>> ownColliders_;  // when the behaviour has not gathered them
  engine::Ref<FPSPlayer> player_;
  engine::Ref<engine::Collider> playerCapsule_;
  bool playerLooked_ = false;
};

}  // namespace game
