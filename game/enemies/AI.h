#pragma once
// The behaviour of every enemy: where it walks, when it stands, turns and attacks, which
// animation and footsteps go with each, and what it knows of the player and of the other
// enemies. Decisions run as timed sequences (patrol, stand watch, attack, shoot, turn) that
// poll every 0.3 s; kind flags switch on the robot, the Morvek, the brian kind and the golf
// cart, and a few fields let a friendly character follow the player or walk a route.
//
// The sequences and commands live in AI.cpp, perception (CanSeeTarget) in AIPerception.cpp.
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/physics/RaycastHit.h"
#include "engine/routine/Routine.h"
#include "game/combat/EnemyTarget.h"

namespace engine {
class Animation;
class Animator;
class AudioSource;
class CapsuleCollider;
class Collider;
class GameObject;
class NavMeshAgent;
class Transform;
}  // namespace engine

namespace game {

class CharacterDamage;
class FPSPlayer;
class FPSRigidBodyWalker;
class NPCAttack;
class NPCRegistry;
class NPCSpawner;
class PlayerWeapons;
class WaypointGroup;
class WeaponBehavior;

class AI : public engine::Component, public EnemyBehaviour {
 public:
  // ---- References and kind ----
  bool spawned = false;  // created by a spawner
  engine::Ref<engine::GameObject> playerObj;
  engine::Ref<engine::Transform> playerTransform;
  engine::Ref<engine::GameObject> NPCMgrObj;  // "NPC Manager", holder of the registry
  engine::Ref<FPSRigidBodyWalker> FPSWalker;
  engine::Ref<NPCAttack> NPCAttackComponent;
  engine::Ref<PlayerWeapons> PlayerWeaponsComponent;
  engine::Ref<WeaponBehavior> WeaponBehaviorComponent;  // the weapon last heard
  engine::Ref<CharacterDamage> CharacterDamageComponent;
  engine::Ref<NPCSpawner> NPCSpawnerComponent;
  engine::Ref<NPCRegistry> NPCRegistryComponent;
  engine::Ref<AI> TargetAIComponent;  // the enemy being attacked, when the target is one
  engine::Ref<engine::NavMeshAgent> agent;
  std::vector<engine::Ref<engine::Collider>> colliders;  // every collider of the hierarchy
  bool collisionState = false;  // collisions with the player's capsule are off
  engine::Ref<engine::Animation> AnimationComponent;
  engine::Ref<engine::Animator> AnimatorComponent;
  bool useStateAnimator = false;
  engine::Ref<engine::GameObject> objectWithAnims;  // the animated model; the enemy itself when unset
  bool robot = false, morvek = false, brian = false, golfcar = false;
  engine::Ref<engine::GameObject> newspaper;   // removed when the enemy is enabled
  engine::Ref<engine::GameObject> lifebarobj;  // the Morvek's life bar

  // ---- Tuning ----
  float randomSpawnChance = 1;
  float runSpeed = 6, walkSpeed = 1;
  float walkAnimSpeed = 1, runAnimSpeed = 1, shootAnimSpeed = 1;
  float idleYaw = 0, movingYaw = 0;
  int factionNum = 1;
  bool ignoreFriendlyFire = false;
  bool huntPlayer = false;
  bool patrolOnce = false, walkOnPatrol = true;
  engine::Ref<WaypointGroup> waypointGroup;
  int firstWaypoint = 1;  // 1-based
  bool standWatch = false;
  bool followPlayer = false, followOnUse = false, leadPlayer = false, orderedMove = false;
  float pickNextDestDist = 2.5f;
  float vocalVol = 0.7f, tauntVol = 0.7f, alertVol = 0.7f;
  engine::AudioClipRef stayFx1, stayFx2, followFx1, followFx2, moveToFx1, moveToFx2, jokeFx, jokeFx2;
  int jokeActivate = 33;
  std::vector<engine::AudioClipRef> tauntSnds;
  float tauntDelay = 2, tauntChance = 0.5f;
  std::vector<engine::AudioClipRef> alertSnds;
  bool cancelAttackTaunt = false;
  std::vector<engine::AudioClipRef> footSteps;
  float footStepVol = 0.5f, walkStepTime = 1, runStepTime = 1;
  float shootRange = 15, attackRange = 30, listenRange = 30;
  float shotDuration = 0, delayShootTime = 0.35f, randShotDelay = 0.75f;
  float shootAngle = 3;  // degrees
  float sneakRangeMod = 0.4f;
  float eyeHeight = 0.4f;
  int searchMask = 1059841;  // layers 0, 10, 11, 13 and 20

  // ---- State ----
  float speedAmt = 1;
  float lastRunTime = 0;
  float yawAmt = 0;
  bool playerAttacked = false;
  float attackedTime = -16;
  engine::Ref<engine::Transform> myTransform;
  engine::Vector3 upVec{0, 1, 0};
  engine::Ref<engine::Transform> curWayPoint;
  float commandedTime = 0, talkedTime = 0, jokePlaying = 0;
  int jokeCount = 0;
  bool countBackwards = false;
  engine::Vector3 startPosition{0, 0, 0};
  float spawnTime = 0;
  engine::Ref<engine::AudioSource> vocalFx, footstepsFx;
  float lastTauntTime = 0;
  float stepInterval = -1;
  float attackRangeAmt = 30;
  bool alertTaunt = false;
  // Perception (AIPerception.cpp).
  engine::Ref<engine::Transform> target;
  bool targetVisible = false;
  engine::Vector3 targetPos{0, 0, 0};
  float targetEyeHeight = 0;
  float targetDistance = 0;
  engine::Vector3 targetDirection{0, 0, 0};
  engine::Vector3 lastVisibleTargetPosition{0, 0, 0};
  bool pursueTarget = false, heardPlayer = false, heardTarget = false;
  bool sightBlocked = false, playerIsBehind = false;
  std::vector<engine::RaycastHit> hits;
  engine::RaycastHit attackHit;
  float timeout = 0;
  bool damaged = false;
  float attackTime = -16;
  bool attackFinished = true;
  bool turning = false, cancelRotate = false;
  bool followed = false;

  // ---- Operations ----
  void SpawnNPC();
  void TravelToPoint(engine::Vector3 position);
  void SearchTarget(engine::Vector3 position);  // the argument is not used
  void SetSpeed(float speed);
  engine::Routine RotateTowards(engine::Vector3 position, float rotationSpeed, float turnTimer, bool attacking);
  engine::Transform* PickNextWaypoint(engine::Transform* currentWaypoint, int curWaypointNumber);
  void CommandNPC();
  void GoToPosition(engine::Vector3 position, bool runToPos);
  void ChangeFaction(int factionChange);
  void CanSeeTarget();  // AIPerception.cpp

  // "To target the player": the player's transform at 0.25 of his capsule height.
  void TargetPlayer();
  // The player's capsule height; 0 without a capsule (AIPerception.cpp).
  float PlayerCapsuleHeight() const;

  // EnemyBehaviour
  engine::Component& behaviourComponent() override { return *this; }
  void MarkBrian() override { brian = true; }

  // ---- Perception helpers (AIPerception.cpp) ----
  // The player's parts perception reads; the enable step finds them, these fill what is
  // still missing (an enemy asked before it was enabled, a rig without the behaviour).
  void FindPerceptionParts();
  // The player's lean object, or null.
  engine::Transform* PlayerLeanObject() const;
  // The enemy's eyes: its origin raised by eyeHeight along upVec.
  engine::Vector3 EyePosition() const;

 private:
  // Hearing and leaning; true when the player was heard and this poll ends.
  bool SensePlayer(float now);
  void LookAtTarget(float now);
  bool TargetIsEnemy() const;
  bool IsOwnPart(const engine::RaycastHit& hit) const;
  bool IsTargetPart(const engine::RaycastHit& hit) const;
  bool IsPlayerBody(const engine::Collider* c) const;
  float partsLookupTime_ = -1e9f;  // last search for missing player parts (a scene scan)

 public:
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;
  // Leaving without dying: out of the registry and out of its spawner, with no kill credit.
  void OnDestroy() override;
  // The Morvek's prop attack: a breakable prop that enters its trigger volume.
  void OnTriggerEnter(engine::Collider& other) override;

 private:
  // The sequences; each runs at most once at a time under its own name.
  engine::Routine Patrol();
  engine::Routine StandWatch();
  engine::Routine AttackTarget();
  engine::Routine Shoot();
  engine::Routine PlayFootSteps();
  engine::Routine UpdateModelYaw();
  engine::Routine lifebar();
  // Stops any running instance of that name first.
  void StartSequence(const char* name, engine::Routine routine);
  // Stops the behaviour sequences (not the life bar) and clears what they leave half-done.
  void StopSequences();

  void SetUpOnce();
  void SetUpAnimation();
  void FindParts();
  void FindPlayer();
  void ShowIdle();
  void ShowMorvekCount();
  // The step patrol and stand watch share; true when it started an attack.
  bool WatchStep();
  void IgnorePlayerCapsule();
  void Follow();
  void StopMoving();
  void WalkTo(engine::Vector3 position, float speed);
  void Taunt();
  void PlayVoice(const engine::AudioClipRef& clip, float volume);
  bool JokePlaying() const;
  void CountJoke(float now);
  engine::GameObject* Model() const;
  bool SeparateModel() const;
  // The target's behaviour, when the target is another enemy.
  AI* TargetBehaviour() const;
  void SetAnimBool(const char* name, bool value);

  bool setUp_ = false;   // the one-time set-up has run
  bool joined_ = false;  // in the registry's list
  engine::Ref<engine::CapsuleCollider> playerCapsule_;
  engine::Ref<FPSPlayer> playerVitals_;
  engine::Ref<engine::Animator> ownAnimator_;  // an animator on the enemy's own object
};

}  // namespace game
