/*
 * Drives one character through named coroutines: patrol or stand watch, which poll for a target,
 * and attack, which walks, turns and starts shots. OnEnable caches parts and, unless the character
 * is marked spawned, calls SpawnNPC, which stops old sequences and picks the first one. While an
 * attack runs, the watch loop that began it waits, then resumes. The sequences share flags:
 * attackFinished is false during a shot and blocks movement, turning and cancelRotate guard the
 * turn, and a positive stepInterval means the character is moving. Player commands change state
 * that the watch loops act on at a later poll.
 */
#include "game/enemies/AI.h"

#include <algorithm>
#include <string>

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/Reflect.h"
#include "engine/runtime/Game.h"
#include "engine/ui/GuiText.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextMesh.h"
#include "game/combat/Layers.h"
#include "game/enemies/CharacterDamage.h"
#include "game/enemies/NPCAttack.h"
#include "game/enemies/NPCRegistry.h"
#include "game/enemies/NPCSpawner.h"
#include "game/enemies/WaypointGroup.h"
#include "game/level/BreakableObject.h"
#include "game/player/FPSPlayer.h"
#include "game/player/FPSRigidBodyWalker.h"
#include "game/player/PlayerContext.h"
#include "game/progress/ProgressKeys.h"
#include "game/weapons/PlayerWeapons.h"
#include "game/weapons/WeaponBehavior.h"

namespace game {

namespace {

using engine::Random;
using engine::Time;
using engine::Vector3;

constexpr double kPoll = 0.3;  // decisions poll this often
// Routine names double as keys: StartSequence replaces whatever runs under the same name. A new
// sequence that a respawn should end must also be added to the list in StopSequences.
constexpr const char* kPatrol = "Patrol";
constexpr const char* kStandWatch = "StandWatch";
constexpr const char* kAttack = "AttackTarget";
constexpr const char* kShoot = "Shoot";
constexpr const char* kFootSteps = "PlayFootSteps";
constexpr const char* kModelYaw = "UpdateModelYaw";
constexpr const char* kLifeBar = "lifebar";
constexpr const char* kRotate = "RotateTowards";
constexpr int kMaxMorveks = 5;
constexpr float kQuickUse = 0.5f;  // uses closer than this are gated, and count towards a joke

// Layers 0, 10, 11, 13 and 20: props, ground, the player's body, enemy bodies, the player's view.
constexpr int kSearchMask = LayerBit(kPropLayer) | LayerBit(kGroundLayer) | LayerBit(kPlayerLayer) |
                            LayerBit(kEnemyPartLayer) | LayerBit(kPlayerViewLayer);
// 1 + 1024 + 2048 + 8192 + 1048576 = 1059841, so renumbering a layer in a way that changes the
// mask fails the build here.
static_assert(kSearchMask == 1059841);

engine::AudioSource* MakeSource(engine::GameObject& go, float volume) {
  auto* s = go.AddComponent<engine::AudioSource>();
  if (!s) return nullptr;
  s->playOnAwake = false;
  s->pitch = 1;
  s->volume = volume;
  s->spatialBlend = 1;
  s->maxDistance = 50;
  s->rolloffMode = engine::AudioRolloffMode::Linear;
  return s;
}

// The text of a HUD object, whichever text component it carries.
void SetText(engine::GameObject* go, const std::string& text) {
  if (!go) return;
  if (auto* t = go->GetComponent<engine::Text>()) t->text = text;
  if (auto* t = go->GetComponent<engine::GuiText>()) t->text = text;
  if (auto* t = go->GetComponent<engine::TextMesh>()) t->text = text;
}

// The list must not be empty, as even index 0 would then be out of range; Taunt and PlayFootSteps
// test for that before calling.
const engine::AudioClipRef& PickClip(const std::vector<engine::AudioClipRef>& clips) {
  return clips[static_cast<std::size_t>(Random::Range(0, static_cast<int>(clips.size())))];
}

// Horizontal angle, in degrees, between a facing and a direction; 0 when either is vertical.
float FlatAngle(Vector3 facing, Vector3 dir) {
  facing.y = 0;
  dir.y = 0;
  if (engine::SqrMagnitude(facing) == 0 || engine::SqrMagnitude(dir) == 0) return 0;
  return engine::Angle(facing, dir);
}

}  // namespace

// ---- Enable and first frame ----

void AI::OnEnable() {
  if (newspaper) game().Destroy(newspaper.get());
  myTransform = transform();
  upVec = Vector3(0, 1, 0);
  startPosition = transform()->position();
  timeout = 0;
  // At time 0 the last attack then lies 16 seconds back, outside the 6 second window in which
  // WatchStep widens the attack range.
  attackedTime = -16;
  // Keeps JokePlaying false at the start: with a 3 second clip this is -6, and -6 + 3 is below
  // time 0. A value of 0 would mute replies for the first 3 seconds.
  if (jokeFx) jokePlaying = -2 * jokeFx->length();
  // Must come before the agent gets its speed below, because the first run can raise walkSpeed
  // with the level.
  SetUpOnce();
  searchMask = kSearchMask;
  if (!golfcar) SetUpAnimation();
  FindParts();
  if (agent) {
    agent->speed = walkSpeed;
    agent->acceleration = 60;
  }
  colliders.clear();
  for (engine::Collider* c : gameObject()->GetComponentsInChildren<engine::Collider>(true)) colliders.emplace_back(c);
  attackRangeAmt = attackRange;
  if (!golfcar) ShowIdle();
  if (!spawned) {
    // SpawnNPC returns before its own StopSequences when the agent is off the navmesh, so stopping
    // here leaves no old watch or attack running either way.
    StopSequences();
    SpawnNPC();
  }
  if (golfcar) {
    engine::Transform* first = transform()->GetChild(0);
    if (engine::Transform* shown = first ? first->GetChild(1) : nullptr) shown->gameObject()->SetActive(true);
  }
  if (morvek) {
    engine::Transform* bar = transform()->GetChild(1);
    lifebarobj = bar ? bar->gameObject() : nullptr;
    if (Get(keys::SurvivalMode) == 1) {
      StartSequence(kLifeBar, lifebar());
    } else if (lifebarobj) {
      lifebarobj->SetActive(false);
    }
    ShowMorvekCount();
  }
}

// Item traps, groups and the prize box switch enemies off and on again; what adds to the
// object or to a counter happens on the first enable only.
void AI::SetUpOnce() {
  engine::GameObject& go = *gameObject();
  // Checked on every enable, but a source is added only when there is none on this very object; a
  // reference to another object's source is replaced. Voice and steps need separate sources
  // because Shoot can stop vocalFx.
  if (!footstepsFx || footstepsFx->gameObject() != &go) footstepsFx = MakeSource(go, footStepVol);
  if (!vocalFx || vocalFx->gameObject() != &go) vocalFx = MakeSource(go, vocalVol);
  if (setUp_) return;
  setUp_ = true;
  // At level 10 this adds 0.3. Without the setUp_ guard every switch off and on would add it
  // again.
  if (!brian && !morvek) walkSpeed += 0.03f * static_cast<float>(Get(keys::Level));
  // The count is shared by all Morveks and stops at 5: a sixth leaves it at 5.
  if (morvek) Set(keys::Morveknumber, std::min(Get(keys::Morveknumber) + 1, kMaxMorveks));
}

// Prepares one of two systems: a state animator driven by bools, or clips played by name with
// CrossFade. ownAnimator_ is an Animator on the root that only the clip route drives. Components
// already set are kept.
void AI::SetUpAnimation() {
  engine::GameObject* model = Model();
  ownAnimator_ = gameObject()->GetComponent<engine::Animator>();
  if (useStateAnimator) {
    if (!AnimatorComponent) AnimatorComponent = model->GetComponent<engine::Animator>();
    return;
  }
  if (!AnimationComponent) AnimationComponent = model->GetComponent<engine::Animation>();
  engine::Animation* anim = AnimationComponent.get();
  if (!anim) return;
  anim->wrapMode = engine::WrapMode::Loop;
  if (auto* s = anim->state("shoot")) {
    s->wrapMode = engine::WrapMode::Once;
    s->speed = shootAnimSpeed;
  }
  for (const char* name : {"idle", "walk", "run"})
    if (auto* s = anim->state(name)) s->layer = -1;
  if (auto* s = anim->state("walk")) s->speed = walkAnimSpeed;
  if (auto* s = anim->state("run")) s->speed = runAnimSpeed;
  anim->Stop();
}

void AI::FindParts() {
  FindPlayer();
  NPCAttackComponent = GetComponent<NPCAttack>();
  CharacterDamageComponent = GetComponent<CharacterDamage>();
  agent = GetComponent<engine::NavMeshAgent>();
}

// Replaces all cached player references together, so that they come from one lookup. A hunt calls
// it again to avoid chasing a stale reference.
void AI::FindPlayer() {
  PlayerContext ctx = PlayerContext::Find(game());
  playerObj = ctx.player;
  playerTransform = ctx.player ? ctx.player->transform() : nullptr;
  FPSWalker = ctx.movement;
  PlayerWeaponsComponent = ctx.holder;
  playerCapsule_ = ctx.capsule;
  playerVitals_ = ctx.vitals;
}

void AI::ShowIdle() {
  if (useStateAnimator) {
    SetAnimBool("Idle", true);
    SetAnimBool("Walk", false);
    SetAnimBool("Run", false);
  } else if (AnimationComponent) {
    AnimationComponent->CrossFade("idle", 0.3f);
  }
}

void AI::ShowMorvekCount() {
  FPSPlayer* vitals = playerVitals_.get();
  engine::GameObject* hud = vitals ? vitals->morveks.get() : nullptr;
  if (!hud) return;
  hud->SetActive(true);
  std::string text = "x";
  text += std::to_string(Get(keys::Morveknumber));
  if (engine::Transform* first = hud->transform()->GetChild(0)) SetText(first->gameObject(), text);
}

void AI::Start() {
  NPCRegistry* registry = NPCRegistry::InScene(game());
  NPCMgrObj = registry ? registry->gameObject() : nullptr;
  NPCRegistryComponent = registry;
  if (registry && !joined_) {
    registry->Npcs.emplace_back(this);
    joined_ = true;
  }
  // A draw of 0.6 against a chance of 0.25 removes the character; a draw of 0.2 keeps it. OnEnable
  // may already have started sequences, so they are stopped before the destroy.
  if (Random::value() > randomSpawnChance) {
    // Not in this run: it must not stay listed as a target for the others.
    if (registry) registry->UnregisterNPC(this);
    joined_ = false;
    StopSequences();
    game().Destroy(gameObject());
  }
}

void AI::OnDestroy() {
  if (NPCRegistry* registry = NPCRegistryComponent.get()) registry->UnregisterNPC(this);
  joined_ = false;
  if (NPCSpawner* spawner = NPCSpawnerComponent.get()) spawner->ForgetNPC(this);
}

void AI::OnDisable() {
  // A sequence cut off here must not leave the enemy believing a shot or a turn is under way.
  attackFinished = true;
  turning = false;
  cancelRotate = false;
}

// ---- Sequences ----

void AI::StartSequence(const char* name, engine::Routine routine) {
  // Stopping first guarantees one routine per name. On an inactive object the old one is still
  // stopped, but no new one starts.
  StopRoutine(name);
  if (gameObject()->activeInHierarchy()) StartRoutine(name, std::move(routine));
}

// A routine cut off here never reaches its last lines, so its flags are reset by hand;
// attackFinished left false would block movement and further shots. The life bar routine is not in
// the list and carries on through a respawn.
void AI::StopSequences() {
  for (const char* name : {kPatrol, kStandWatch, kAttack, kShoot, kFootSteps, kModelYaw, kRotate}) StopRoutine(name);
  attackFinished = true;
  turning = false;
  cancelRotate = false;
}

void AI::SpawnNPC() {
  if (!agent || !agent->isOnNavMesh()) {
    engine::Log::Warning(
        "<color=red>NPC can't find Navmesh:</color> Please bake Navmesh for this scene or reposition NPC closer "
        "to navmesh.");
    return;
  }
  // One of each sequence: a spawner calls this again on an enemy that already ran it.
  StopSequences();
  spawnTime = Time::time();
  StartSequence(kFootSteps, PlayFootSteps());
  if (SeparateModel()) StartSequence(kModelYaw, UpdateModelYaw());

  // Hunters skip patrol and watch and go straight into the attack loop, which does not apply the
  // range limit to them. It still ends when no target is left.
  if (huntPlayer) {
    FindPlayer();
    factionNum = 3;
    TargetPlayer();
    if (playerTransform)
      lastVisibleTargetPosition = playerTransform->position() + playerTransform->up() * targetEyeHeight;
    attackRange = 5;
    StartSequence(kAttack, AttackTarget());
    if (playerTransform) WalkTo(playerTransform->position(), walkSpeed);
    return;
  }
  if (!standWatch && waypointGroup) {
    const auto& points = waypointGroup->Points();
    // firstWaypoint counts from 1: a value of 1 takes points[0]. Zero, a number past the end or an
    // empty slot falls through to standing watch.
    if (firstWaypoint >= 1 && firstWaypoint <= static_cast<int>(points.size()) && points[firstWaypoint - 1]) {
      curWayPoint = points[firstWaypoint - 1];
      startPosition = curWayPoint->position();
      WalkTo(startPosition, walkSpeed);
      StartSequence(kPatrol, Patrol());
      return;
    }
  }
  WalkTo(startPosition, walkSpeed);
  StartSequence(kStandWatch, StandWatch());
}

// One poll of a watch loop. Returns true when it has started the attack, and the caller then waits
// for that to finish. Within 6 seconds of attackedTime the range is six times as wide, so 20
// becomes 120. The registry is asked last, so what it changes is tested at the next poll.
bool AI::WatchStep() {
  const float now = Time::time();
  attackRangeAmt = now - attackedTime < 6 ? attackRange * 6 : attackRange;
  IgnorePlayerCapsule();
  CanSeeTarget();
  if ((target && targetVisible) || heardPlayer || heardTarget) {
    StartSequence(kAttack, AttackTarget());
    return true;
  }
  if (NPCRegistryComponent)
    NPCRegistryComponent->FindClosestTarget(gameObject(), this, transform()->position(), attackRangeAmt, factionNum);
  return false;
}

void AI::IgnorePlayerCapsule() {
  // Tried again at each poll until the player and its capsule are there; collisionState then makes
  // it a one-time job.
  if (collisionState || !FPSWalker || !FPSWalker->gameObject()->activeInHierarchy() || !playerCapsule_) return;
  for (const auto& c : colliders)
    if (c) engine::Physics::IgnoreCollision(*c, *playerCapsule_, true);
  collisionState = true;
}

// Walks the waypoints and polls for targets on the way. It hands over to StandWatch when there is
// no usable route, when the route is done or when an ordered move arrives. Each hand-over is
// followed by co_return, or both loops would steer the agent.
engine::Routine AI::Patrol() {
  for (;;) {
    // SpawnNPC stops this very routine when it starts the hunt, so nothing may run after it here.
    if (huntPlayer) {
      SpawnNPC();
      co_return;
    }
    WaypointGroup* group = waypointGroup.get();
    const auto* points = group ? &group->Points() : nullptr;
    if (!curWayPoint || !points || points->empty()) {
      StartSequence(kStandWatch, StandWatch());
      co_return;
    }
    const Vector3 waypoint = curWayPoint->position();
    const float d = engine::Distance(transform()->position(), waypoint);
    const int n = static_cast<int>(points->size());
    // A current waypoint that is not in the group leaves i at n, which PickNextWaypoint clamps.
    int i = 0;
    while (i < n && (*points)[i].get() != curWayPoint.get()) ++i;
    if (d < pickNextDestDist) {
      if ((patrolOnce && i == n - 1) || n == 1) {
        speedAmt = 0;
        // The guard post moves to this point, since StandWatch walks back to startPosition.
        startPosition = waypoint;
        StartSequence(kStandWatch, StandWatch());
        co_return;
      }
      curWayPoint = PickNextWaypoint(curWayPoint.get(), i);
      if (spawned) walkOnPatrol = true;
    }
    if (WatchStep()) {
      while (IsRoutineRunning(kAttack)) co_await engine::NextFrame();
    } else if (attackTime < Time::time()) {
      // Reached only once the 2 seconds Shoot adds to attackTime have passed. An ordered move
      // outranks following, and following outranks the route.
      if (!orderedMove && !followPlayer) {
        WalkTo(waypoint, walkOnPatrol ? walkSpeed : runSpeed);
      } else if (!orderedMove) {
        Follow();
      } else if (engine::Distance(transform()->position(), startPosition) > pickNextDestDist) {
        WalkTo(startPosition, walkSpeed);
      } else {
        StopMoving();
        ShowIdle();
        StartSequence(kStandWatch, StandWatch());
        co_return;
      }
    }
    co_await engine::Wait(kPoll);
  }
}

// Holds the post at startPosition. Followers trail the player instead, and anyone else farther
// away than pickNextDestDist returns to it, running if the move was ordered.
engine::Routine AI::StandWatch() {
  for (;;) {
    if (huntPlayer) {
      SpawnNPC();
      co_return;
    }
    if (WatchStep()) {
      while (IsRoutineRunning(kAttack)) co_await engine::NextFrame();
    } else if (attackTime < Time::time()) {
      if (followPlayer && !orderedMove) {
        Follow();
      } else if (engine::Distance(transform()->position(), startPosition) > pickNextDestDist) {
        WalkTo(startPosition, orderedMove ? runSpeed : walkSpeed);
      } else {
        StopMoving();
      }
    }
    co_await engine::Wait(kPoll);
  }
}

// With pickNextDestDist at 3, the character stops within 3, runs beyond 6, and in between keeps
// its current speed until 2 seconds after it last ran, then walks. The delay stops it flickering
// between running and walking around the outer limit.
void AI::Follow() {
  if (!playerTransform) return;
  const Vector3 player = playerTransform->position();
  const float d = engine::Distance(transform()->position(), player);
  if (d <= pickNextDestDist) {
    StopMoving();
    return;
  }
  const float now = Time::time();
  if (d > 2 * pickNextDestDist) {
    speedAmt = runSpeed;
    lastRunTime = now;
  } else if (lastRunTime + 2 < now) {
    speedAmt = walkSpeed;
  }
  TravelToPoint(player);
}

void AI::StopMoving() {
  speedAmt = 0;
  if (agent) {
    agent->speed = 0;
    agent->isStopped = true;
  }
  // Also sets stepInterval to -1, which silences the footsteps and turns a separate model to
  // idleYaw.
  SetSpeed(0);
  if (useStateAnimator) {
    SetAnimBool("Idle", attackFinished && attackTime < Time::time());
    SetAnimBool("Walk", false);
    SetAnimBool("Run", false);
  } else if (AnimationComponent) {
    AnimationComponent->CrossFade("idle", 0.3f);
  }
}

void AI::WalkTo(Vector3 position, float speed) {
  // Has to come first: TravelToPoint copies speedAmt to the agent.
  speedAmt = speed;
  TravelToPoint(position);
}

engine::Routine AI::AttackTarget() {
  if (Time::timeSinceLevelLoad() < 1) co_await engine::Wait(1);
  for (;;) {
    AI* targetAI = TargetAIComponent.get();
    if (!target || (targetAI && !targetAI->enabled() && !huntPlayer)) {
      damaged = false;
      // WatchStep starts an attack on either heard flag, so leaving them set would restart this
      // routine at the next poll.
      heardPlayer = false;
      heardTarget = false;
      timeout = 0;
      TargetAIComponent.Reset();
      co_return;
    }
    Taunt();
    const Vector3 me = transform()->position();
    const float d = engine::Distance(me, target->position());
    if (huntPlayer) {
      TargetPlayer();
      if (playerTransform) WalkTo(playerTransform->position(), walkSpeed);
    } else {
      engine::Transform* lean = PlayerLeanObject();
      const bool heardThePlayer =
          heardPlayer && (target.get() == playerTransform.get() || (lean && target.get() == lean));
      if (heardThePlayer || heardTarget) {
        speedAmt = walkSpeed;
        SearchTarget(target->position());
      }
      // WatchStep does not run during the attack, so a range it widened beforehand holds for the
      // whole pursuit.
      if (d > attackRangeAmt) {
        target.Reset();
        co_return;
      }
    }
    if (!target) {
      co_await engine::Wait(kPoll);
      continue;
    }
    engine::Transform* lean = PlayerLeanObject();
    lastVisibleTargetPosition =
        pursueTarget && lean ? lean->position() : target->position() + target->up() * targetEyeHeight;
    CanSeeTarget();
    if (!golfcar && target) {
      const float now = Time::time();
      if (targetVisible) {
        // Seen at time 10, the target is chased until 16 even while out of sight, unless it comes
        // into view again and renews this.
        timeout = now + 6;
        if (d > shootRange) {
          if (!huntPlayer) WalkTo(target->position(), walkSpeed);
        } else {
          speedAmt = 0;
          if (agent) agent->speed = 0;
          // The turn runs alongside as its own routine for up to 2 seconds; without the test each
          // poll would restart it.
          if (!turning) StartSequence(kRotate, RotateTowards(lastVisibleTargetPosition, 20, 2, true));
        }
        speedAmt = walkSpeed;
        const Vector3 eyes = me + upVec * eyeHeight;
        // Both tests must pass: strictly inside shootRange, and facing within shootAngle
        // horizontally. A character still turning fails the second and tries again 0.3 seconds
        // later.
        if (d < shootRange && FlatAngle(transform()->forward(), lastVisibleTargetPosition - eyes) < shootAngle) {
          if (attackFinished) {
            StartSequence(kShoot, Shoot());
            while (IsRoutineRunning(kShoot)) co_await engine::NextFrame();
          } else {
            StopMoving();
          }
        }
      } else if (!huntPlayer && attackFinished) {
        if (timeout < now) {
          heardPlayer = false;
          heardTarget = false;
          alertTaunt = false;
          StopMoving();
          target.Reset();
          co_return;
        }
        WalkTo(target->position(), walkSpeed);
      }
    }
    co_await engine::Wait(kPoll);
  }
}

// The first call plays an alert sound if there are any, since taunts wait for alertTaunt. Later
// calls may taunt, once tauntDelay has passed and the draw is below tauntChance. One call never
// plays both.
void AI::Taunt() {
  const float now = Time::time();
  if (now - lastTauntTime > tauntDelay && Random::value() < tauntChance && (alertTaunt || alertSnds.empty()) &&
      !tauntSnds.empty()) {
    PlayVoice(PickClip(tauntSnds), tauntVol);
    lastTauntTime = now;
  }
  if (!alertTaunt && !alertSnds.empty()) {
    PlayVoice(PickClip(alertSnds), alertVol);
    lastTauntTime = now;
    alertTaunt = true;
  }
}

void AI::PlayVoice(const engine::AudioClipRef& clip, float volume) {
  if (!clip || !vocalFx) return;
  vocalFx->pitch = Random::Range(0.94f, 1.0f);
  vocalFx->spatialBlend = 1;
  vocalFx->PlayOneShot(clip, volume);
}

// One shot from start to recovery. While attackFinished is false, TravelToPoint and SearchTarget
// do nothing, so the character stays put.
engine::Routine AI::Shoot() {
  attackFinished = false;
  if (useStateAnimator) {
    SetAnimBool("Idle", false);
    SetAnimBool("Walk", false);
    SetAnimBool("Run", false);
    SetAnimBool("Attacking", true);
  } else {
    if (AnimationComponent) AnimationComponent->CrossFade("shoot", 0.3f);
    if (ownAnimator_) ownAnimator_->SetBool("Shoot", true);
  }
  speedAmt = 0;
  if (agent) {
    agent->speed = 0;
    agent->isStopped = true;
  }
  co_await engine::Wait(delayShootTime);
  if (!brian && NPCAttackComponent) NPCAttackComponent->Fire();
  if (cancelAttackTaunt && vocalFx) vocalFx->Stop();
  // Holds back the watch loops' movement and the idle pose for 2 seconds after the shot.
  attackTime = Time::time() + 2;
  if (useStateAnimator) {
    co_await engine::Wait(delayShootTime + Random::Range(shotDuration, shotDuration + 0.75f));
  } else {
    engine::AnimationState* clip = AnimationComponent ? AnimationComponent->state("shoot") : nullptr;
    const float length = clip ? clip->length() : 0.0f;
    // With a 1 second clip, delayShootTime 0.2, shotDuration 0.5 and randShotDelay 0.4, the
    // recovery lasts between 1.7 and 2.1 seconds. Without a clip its length counts as 0.
    co_await engine::Wait(length + delayShootTime + Random::Range(shotDuration, shotDuration + randShotDelay));
    if (ownAnimator_) ownAnimator_->SetBool("Shoot", false);
  }
  attackFinished = true;
  if (useStateAnimator) SetAnimBool("Attacking", false);
}

// stepInterval is read afresh on each pass: while positive it spaces the sounds, and at -1 the
// loop idles frame by frame so that the first step sounds soon after movement starts. Both
// branches must await, as a pass without one would never give control back.
engine::Routine AI::PlayFootSteps() {
  for (;;) {
    if (!footSteps.empty() && stepInterval > 0 && footstepsFx) {
      footstepsFx->pitch = 1;
      footstepsFx->volume = footStepVol;
      footstepsFx->PlayOneShot(PickClip(footSteps), 1);
    }
    if (stepInterval > 0)
      co_await engine::Wait(stepInterval);
    else
      co_await engine::NextFrame();
  }
}

engine::Routine AI::UpdateModelYaw() {
  for (;;) {
    const float goal = stepInterval > 0 ? movingYaw : idleYaw;
    // Turns at 180 degrees a second, so going from a yaw of 90 to 0 takes half a second.
    yawAmt = engine::MoveTowards(yawAmt, goal, 180 * Time::deltaTime());
    if (engine::GameObject* model = Model(); model != gameObject())
      model->transform()->SetLocalRotation(engine::Euler(0, yawAmt, 0));
    co_await engine::NextFrame();
  }
}

// Refreshes ten times a second. It ends when the bar or the damage component is gone, or when hit
// points run out, after emptying the fill.
engine::Routine AI::lifebar() {
  for (;;) {
    engine::GameObject* bar = lifebarobj.get();
    CharacterDamage* damage = CharacterDamageComponent.get();
    if (!bar || !damage) co_return;
    engine::Transform* first = bar->transform()->GetChild(0);
    engine::Transform* second = bar->transform()->GetChild(1);
    engine::Image* fill = second ? second->gameObject()->GetComponent<engine::Image>() : nullptr;
    if (damage->hitPoints <= 0) {
      if (fill) fill->SetFillAmount(0);
      co_return;
    }
    // Full is taken as 100 hit points: 40 gives a fill of 0.4.
    if (fill) fill->SetFillAmount(damage->hitPoints / 100);
    if (playerTransform) {
      const Vector3 player = playerTransform->position();
      if (first) first->LookAt(player);
      if (second) second->LookAt(player);
    }
    co_await engine::Wait(0.1);
  }
}

// ---- Moving, turning and animation ----

engine::Routine AI::RotateTowards(Vector3 position, float rotationSpeed, float turnTimer, bool attacking) {
  const float started = Time::time();
  speedAmt = 0;
  if (agent) {
    agent->speed = 0;
    agent->isStopped = true;
  }
  while (Time::time() - started < turnTimer && !cancelRotate) {
    turning = true;
    Vector3 aim = position;
    engine::Transform* lean = PlayerLeanObject();
    AI* targetAI = TargetBehaviour();
    if (pursueTarget && lean) {
      aim = position = lean->position();
    } else if (attacking && target && (target.get() == playerTransform.get() || (targetAI && targetAI->enabled()))) {
      aim = target->position() + target->up() * targetEyeHeight;
      lastVisibleTargetPosition = aim;
    }
    Vector3 offset = aim - transform()->position();
    offset.y = 0;
    // Only a target straight above or below ends the turn; one along a world axis is still turned to.
    if (offset.x == 0 && offset.z == 0) break;
    // The fraction is speed times frame time: 20 at 0.02 seconds covers 0.4 of the angle left, so
    // the turn starts fast and eases in. Keeping just the yaw afterwards holds the character
    // upright.
    const engine::Quaternion turned =
        engine::Slerp(transform()->rotation(), engine::LookRotation(offset), rotationSpeed * Time::deltaTime());
    transform()->SetRotation(engine::Euler(0, engine::EulerAngles(turned).y, 0));
    co_await engine::NextFrame();
  }
  // Clearing cancelRotate here uses up the request, so it does not stop the next turn as well.
  turning = false;
  cancelRotate = false;
}

void AI::TravelToPoint(Vector3 position) {
  if (!attackFinished || !agent) return;
  agent->SetDestination(position);
  // A golfcar takes just the destination, keeping the agent's own speed and stop state and playing
  // no movement animation.
  if (golfcar) return;
  agent->isStopped = false;
  agent->speed = speedAmt;
  SetSpeed(speedAmt);
}

void AI::SearchTarget(Vector3) {
  if (!attackFinished) return;
  engine::Transform* lean = PlayerLeanObject();
  AI* targetAI = TargetBehaviour();
  // A target counts as known if it is the player, the player's lean object or a character whose AI
  // is enabled. Anything else clears timeout, so AttackTarget gives up once it is out of sight.
  const bool known = target && (target.get() == playerTransform.get() || (lean && target.get() == lean) ||
                                (targetAI && targetAI->enabled()));
  if (!known) {
    timeout = 0;
    damaged = false;
    return;
  }
  if (!huntPlayer) WalkTo(target->position(), walkSpeed);
}

// Chooses run, walk or idle from the speed, and treats any speed as idle while the agent has no
// path. The comparison is strict, so walkSpeed itself walks. It also sets stepInterval, so
// changing the speed without this call leaves footsteps and model yaw out of step with the
// movement.
void AI::SetSpeed(float speed) {
  const bool moving = agent && agent->hasPath();
  engine::Animation* anim = useStateAnimator ? nullptr : AnimationComponent.get();
  engine::Animator* own = useStateAnimator ? nullptr : ownAnimator_.get();
  if (speed > walkSpeed && moving) {
    if (useStateAnimator) {
      SetAnimBool("Attacking", false);
      SetAnimBool("Run", true);
      SetAnimBool("Walk", false);
      SetAnimBool("Idle", false);
    }
    if (anim) anim->CrossFade("run", 0.3f);
    if (own) own->SetBool("Run", true);
    stepInterval = runStepTime;
  } else if (speed > 0 && moving) {
    if (useStateAnimator) {
      SetAnimBool("Attacking", false);
      SetAnimBool("Walk", true);
      SetAnimBool("Idle", false);
      SetAnimBool("Run", false);
    }
    if (anim) anim->CrossFade("walk", 0.3f);
    if (own) own->SetBool("Run", true);
    stepInterval = walkStepTime;
  } else {
    if (useStateAnimator) {
      const bool idle = attackFinished && attackTime < Time::time();
      SetAnimBool("Idle", idle);
      if (idle) SetAnimBool("Attacking", false);
      SetAnimBool("Walk", false);
      SetAnimBool("Run", false);
    }
    if (anim) anim->CrossFade("idle", 0.3f);
    if (own) own->SetBool("Run", false);
    stepInterval = -1;
  }
}

void AI::SetAnimBool(const char* name, bool value) {
  if (AnimatorComponent) AnimatorComponent->SetBool(name, value);
}

// Walks the route back and forth: with three points the indices go 0, 1, 2, 1, 0, 1.
// countBackwards remembers the direction between calls.
engine::Transform* AI::PickNextWaypoint(engine::Transform* currentWaypoint, int curWaypointNumber) {
  if (!waypointGroup) return currentWaypoint;
  const auto& points = waypointGroup->Points();
  const int n = static_cast<int>(points.size());
  if (n == 0) return currentWaypoint;
  if (n == 1) return points[0].get();
  // n is at least 2 from here on, so points[i - 1] at the far end and points[1] at the near end
  // exist.
  const int i = std::clamp(curWaypointNumber, 0, n - 1);
  if (!countBackwards) {
    if (i < n - 1) return points[i + 1].get();
    countBackwards = true;
    return points[i - 1].get();
  }
  if (i > 0) return points[i - 1].get();
  countBackwards = false;
  return points[1].get();
}

engine::GameObject* AI::Model() const { return objectWithAnims ? objectWithAnims.get() : gameObject(); }
bool AI::SeparateModel() const { return objectWithAnims && objectWithAnims.get() != gameObject(); }

AI* AI::TargetBehaviour() const { return target ? target->gameObject()->GetComponent<AI>() : nullptr; }

// ---- The Morvek's prop attack ----

void AI::OnTriggerEnter(engine::Collider& other) {
  // Contacts reach disabled components too: only a live, enabled Morvek between shots attacks.
  if (!morvek || !isActiveAndEnabled() || !attackFinished) return;
  if (CharacterDamageComponent && CharacterDamageComponent->hitPoints <= 0) return;
  if (!other.CompareTag("Untagged") || !other.gameObject()->GetComponent<BreakableObject>()) return;
  target = other.transform();
  lastVisibleTargetPosition = target->position() + target->up() * targetEyeHeight;
  Vector3 offset = target->position() - transform()->position();
  offset.y = 0;
  // Snaps round at once rather than using RotateTowards, because the shot starts right away. A
  // zero offset has no heading, so the rotation is then left alone.
  if (offset.x != 0 || offset.z != 0) transform()->SetRotation(engine::LookRotation(offset));
  StartSequence(kShoot, Shoot());
}

// ---- Commands of friendly characters ----

bool AI::JokePlaying() const { return jokeFx && jokePlaying + jokeFx->length() >= Time::time(); }

// Counts quick repeated uses and plays a joke once there are more than jokeActivate: at 3, the
// fourth use in a row plays it, each less than 0.5 seconds after the one before. A slower use
// resets the count to 0 and is itself not counted.
void AI::CountJoke(float now) {
  if (jokeCount > 0 && now - talkedTime >= kQuickUse) {
    jokeCount = 0;
    return;
  }
  ++jokeCount;
  talkedTime = now;
  if (jokeCount <= jokeActivate) return;
  const engine::AudioClipRef& clip = jokeFx2 && Random::value() <= 0.5f ? jokeFx2 : jokeFx;
  PlayVoice(clip, 1);
  jokePlaying = now;
  jokeCount = 0;
}

void AI::CommandNPC() {
  if (factionNum != 1 || !followOnUse) return;
  const float now = Time::time();
  // Counted before the gate below, since the uses that gate rejects are the very ones that build
  // up to a joke.
  if (jokeFx) CountJoke(now);
  if (now - commandedTime < kQuickUse) return;
  orderedMove = false;
  // Cleared before the turn starts, or a request left by GoToPosition would end it at once.
  cancelRotate = false;
  commandedTime = now;
  if (!turning && attackFinished && playerTransform)
    StartSequence(kRotate, RotateTowards(playerTransform->position(), 10, 2, false));
  const bool first = Random::value() > 0.5f;
  const engine::AudioClipRef* clip = nullptr;
  if (followPlayer) {
    if (stayFx1 || stayFx2) clip = first ? &stayFx1 : &stayFx2;
    // The present spot becomes the post; without this StandWatch would walk the character back to
    // its old one.
    startPosition = transform()->position();
    followPlayer = false;
  } else {
    if (followFx1 || followFx2) clip = first ? &followFx1 : &followFx2;
    followPlayer = true;
  }
  if (clip && !JokePlaying()) PlayVoice(*clip, 1);
}

// Only records the order. StandWatch heads for startPosition at a later poll, and Patrol does so
// when runToPos is true. Any turn under way is told to end.
void AI::GoToPosition(engine::Vector3 position, bool runToPos) {
  startPosition = position;
  orderedMove = runToPos;
  cancelRotate = true;
}

void AI::ChangeFaction(int factionChange) {
  // The old target may belong to the new faction, so it is dropped and a later poll searches
  // afresh.
  target.Reset();
  factionNum = factionChange;
}

// Content and reflection go by the quoted names, not the members, so renaming a string here breaks
// content that uses it.
TOVAK_REGISTER(AI, engine::Component) {
  // References and kind.
  t.Field("spawned", &AI::spawned);
  t.State("playerObj", &AI::playerObj);
  t.State("playerTransform", &AI::playerTransform);
  t.State("NPCMgrObj", &AI::NPCMgrObj);
  t.State("FPSWalker", &AI::FPSWalker);
  t.State("NPCAttackComponent", &AI::NPCAttackComponent);
  t.State("PlayerWeaponsComponent", &AI::PlayerWeaponsComponent);
  t.State("WeaponBehaviorComponent", &AI::WeaponBehaviorComponent);
  t.State("CharacterDamageComponent", &AI::CharacterDamageComponent);
  t.State("NPCSpawnerComponent", &AI::NPCSpawnerComponent);
  t.State("NPCRegistryComponent", &AI::NPCRegistryComponent);
  t.State("TargetAIComponent", &AI::TargetAIComponent);
  t.State("agent", &AI::agent);
  t.State("colliders", &AI::colliders);
  t.State("collisionState", &AI::collisionState);
  t.Field("AnimationComponent", &AI::AnimationComponent);
  t.Field("AnimatorComponent", &AI::AnimatorComponent);
  t.Field("useStateAnimator", &AI::useStateAnimator);
  t.Field("objectWithAnims", &AI::objectWithAnims);
  t.Field("robot", &AI::robot);
  t.Field("morvek", &AI::morvek);
  t.Field("brian", &AI::brian);
  t.Field("golfcar", &AI::golfcar);
  t.Field("newspaper", &AI::newspaper);
  t.Field("lifebarobj", &AI::lifebarobj);
  // Tuning.
  t.Field("randomSpawnChance", &AI::randomSpawnChance);
  t.Field("runSpeed", &AI::runSpeed);
  t.Field("walkSpeed", &AI::walkSpeed);
  t.Field("walkAnimSpeed", &AI::walkAnimSpeed);
  t.Field("runAnimSpeed", &AI::runAnimSpeed);
  t.Field("shootAnimSpeed", &AI::shootAnimSpeed);
  t.Field("idleYaw", &AI::idleYaw);
  t.Field("movingYaw", &AI::movingYaw);
  t.Field("factionNum", &AI::factionNum);
  t.Field("ignoreFriendlyFire", &AI::ignoreFriendlyFire);
  t.Field("huntPlayer", &AI::huntPlayer);
  t.Field("patrolOnce", &AI::patrolOnce);
  t.Field("walkOnPatrol", &AI::walkOnPatrol);
  t.Field("waypointGroup", &AI::waypointGroup);
  t.Field("firstWaypoint", &AI::firstWaypoint);
  t.Field("standWatch", &AI::standWatch);
  t.Field("followPlayer", &AI::followPlayer);
  t.Field("followOnUse", &AI::followOnUse);
  t.Field("leadPlayer", &AI::leadPlayer);
  t.Field("orderedMove", &AI::orderedMove);
  t.Field("pickNextDestDist", &AI::pickNextDestDist);
  t.Field("vocalVol", &AI::vocalVol);
  t.Field("tauntVol", &AI::tauntVol);
  t.Field("alertVol", &AI::alertVol);
  t.Field("stayFx1", &AI::stayFx1);
  t.Field("stayFx2", &AI::stayFx2);
  t.Field("followFx1", &AI::followFx1);
  t.Field("followFx2", &AI::followFx2);
  t.Field("moveToFx1", &AI::moveToFx1);
  t.Field("moveToFx2", &AI::moveToFx2);
  t.Field("jokeFx", &AI::jokeFx);
  t.Field("jokeFx2", &AI::jokeFx2);
  t.Field("jokeActivate", &AI::jokeActivate);
  t.Field("tauntSnds", &AI::tauntSnds);
  t.Field("tauntDelay", &AI::tauntDelay);
  t.Field("tauntChance", &AI::tauntChance);
  t.Field("alertSnds", &AI::alertSnds);
  t.Field("cancelAttackTaunt", &AI::cancelAttackTaunt);
  t.Field("footSteps", &AI::footSteps);
  t.Field("footStepVol", &AI::footStepVol);
  t.Field("walkStepTime", &AI::walkStepTime);
  t.Field("runStepTime", &AI::runStepTime);
  t.Field("shootRange", &AI::shootRange);
  t.Field("attackRange", &AI::attackRange);
  t.Field("listenRange", &AI::listenRange);
  t.Field("shotDuration", &AI::shotDuration);
  t.Field("delayShootTime", &AI::delayShootTime);
  t.Field("randShotDelay", &AI::randShotDelay);
  t.Field("shootAngle", &AI::shootAngle);
  t.Field("sneakRangeMod", &AI::sneakRangeMod);
  t.Field("eyeHeight", &AI::eyeHeight);
  t.State("searchMask", &AI::searchMask);
  // State.
  t.State("speedAmt", &AI::speedAmt);
  t.State("lastRunTime", &AI::lastRunTime);
  t.State("yawAmt", &AI::yawAmt);
  t.State("playerAttacked", &AI::playerAttacked);
  t.State("attackedTime", &AI::attackedTime);
  t.State("myTransform", &AI::myTransform);
  t.State("upVec", &AI::upVec);
  t.State("curWayPoint", &AI::curWayPoint);
  t.State("commandedTime", &AI::commandedTime);
  t.State("talkedTime", &AI::talkedTime);
  t.State("jokePlaying", &AI::jokePlaying);
  t.State("jokeCount", &AI::jokeCount);
  t.State("countBackwards", &AI::countBackwards);
  t.State("startPosition", &AI::startPosition);
  t.State("spawnTime", &AI::spawnTime);
  t.State("vocalFx", &AI::vocalFx);
  t.State("footstepsFx", &AI::footstepsFx);
  t.State("lastTauntTime", &AI::lastTauntTime);
  t.State("stepInterval", &AI::stepInterval);
  t.State("attackRangeAmt", &AI::attackRangeAmt);
  t.State("alertTaunt", &AI::alertTaunt);
  t.State("target", &AI::target);
  t.State("targetVisible", &AI::targetVisible);
  t.State("targetPos", &AI::targetPos);
  t.State("targetEyeHeight", &AI::targetEyeHeight);
  t.State("targetDistance", &AI::targetDistance);
  t.State("targetDirection", &AI::targetDirection);
  t.State("lastVisibleTargetPosition", &AI::lastVisibleTargetPosition);
  t.State("pursueTarget", &AI::pursueTarget);
  t.State("heardPlayer", &AI::heardPlayer);
  t.State("heardTarget", &AI::heardTarget);
  t.State("sightBlocked", &AI::sightBlocked);
  t.State("playerIsBehind", &AI::playerIsBehind);
  t.State("timeout", &AI::timeout);
  t.State("damaged", &AI::damaged);
  t.State("attackTime", &AI::attackTime);
  t.State("attackFinished", &AI::attackFinished);
  t.State("turning", &AI::turning);
  t.State("cancelRotate", &AI::cancelRotate);
  t.State("followed", &AI::followed);
  // A UiEvent binding passes at most one argument, so RotateTowards and GoToPosition, which take
  // more, cannot be bound that way.
  t.Method("SpawnNPC", &AI::SpawnNPC);
  t.Method("TravelToPoint", &AI::TravelToPoint);
  t.Method("SearchTarget", &AI::SearchTarget);
  t.Method("SetSpeed", &AI::SetSpeed);
  t.Method("RotateTowards", &AI::RotateTowards);
  t.Method("CommandNPC", &AI::CommandNPC);
  t.Method("GoToPosition", &AI::GoToPosition);
  t.Method("ChangeFaction", &AI::ChangeFaction);
  t.Method("CanSeeTarget", &AI::CanSeeTarget);
}

}  // namespace game
