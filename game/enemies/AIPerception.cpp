// What an enemy knows: sight, hearing, the lean and the behind test.
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/runtime/Game.h"
#include "game/enemies/AI.h"
#include "game/player/FPSRigidBodyWalker.h"
#include "game/player/PlayerContext.h"
#include "game/weapons/PlayerWeapons.h"
#include "game/weapons/WeaponBehavior.h"

namespace game {
using engine::Time;
using engine::Transform;
using engine::Vector3;

namespace {
constexpr float kSpawnBlindTime = 1;        // perception rests this long after a spawn
constexpr float kDropQuietTime = 2.5f;      // a dropped object covers the sound of shots this long
constexpr float kShotHeardFor = 2;          // a shot is heard this long after it was fired
constexpr float kAlertFor = 6;              // hearing or a hit keeps the enemy alert this long
constexpr float kLeanNearDistance = 2;      // closer than this the lean object is not pursued
constexpr float kLeanThreshold = 0.1f;      // lean amount that shows the lean object
constexpr float kBehindDot = -0.45f;        // about 116.7 degrees off the facing
constexpr float kPlayerCastRadius = 0.35f;  // of the agent's radius, against the player
constexpr float kLeanCastRadius = 0.1f;     // of the agent's radius, against the lean object
constexpr float kDefaultAgentRadius = 0.5f;
constexpr float kPartsLookupInterval = 1;
}  // namespace

void AI::FindPerceptionParts() {
  if (!agent) agent = GetComponent<engine::NavMeshAgent>();
  if (playerTransform && FPSWalker && PlayerWeaponsComponent) return;
  // A scene scan: at most once a second while a part is missing (a level without a player).
  const float now = Time::time();
  if (now - partsLookupTime_ < kPartsLookupInterval) return;
  partsLookupTime_ = now;
  const PlayerContext rig = PlayerContext::Find(game());
  if (!playerObj) playerObj = rig.player;
  if (!playerTransform && rig.player) playerTransform = rig.player->transform();
  if (!FPSWalker) FPSWalker = rig.movement;
  if (!PlayerWeaponsComponent) PlayerWeaponsComponent = rig.holder;
}

float AI::PlayerCapsuleHeight() const {
  const FPSRigidBodyWalker* w = FPSWalker.get();
  return w ? w->capsuleHeight() : 0.0f;
}

void AI::TargetPlayer() {
  FindPerceptionParts();
  target = playerTransform;
  targetEyeHeight = 0.25f * PlayerCapsuleHeight();
}

Transform* AI::PlayerLeanObject() const {
  const FPSRigidBodyWalker* w = FPSWalker.get();
  return w ? w->leanObj.get() : nullptr;
}

Vector3 AI::EyePosition() const { return transform()->position() + upVec * eyeHeight; }

bool AI::TargetIsEnemy() const {
  const AI* other = TargetAIComponent.get();
  return other && target.get() == other->transform();
}

void AI::CanSeeTarget() {
  const float now = Time::time();
  if (now - spawnTime < kSpawnBlindTime) return;
  // The behind test below is the only one that may set it: never left over from a poll before.
  playerIsBehind = false;
  FindPerceptionParts();

  const Transform* tgt = target.get();
  const bool deadEnemy = TargetIsEnemy() && !TargetAIComponent->isActiveAndEnabled();
  if (golfcar || deadEnemy || (tgt && !tgt->gameObject()->activeInHierarchy())) {
    target.Reset();
    TargetAIComponent.Reset();
    targetVisible = false;
    heardTarget = false;
    return;
  }
  if ((factionNum != 1 || playerAttacked) && FPSWalker && FPSWalker->capsule() && playerTransform)
    if (SensePlayer(now)) return;
  LookAtTarget(now);
}

bool AI::SensePlayer(float now) {
  FPSRigidBodyWalker& walker = *FPSWalker;
  Transform* lean = PlayerLeanObject();
  const Vector3 playerPoint = playerTransform->position() + Vector3(0, 0.25f * walker.capsuleHeight(), 0);
  const float d = engine::Distance(EyePosition(), playerPoint);

  if (huntPlayer) TargetPlayer();
  if (!heardPlayer && !huntPlayer) {
    const Transform* tgt = target.get();
    const bool playerSide = !tgt || tgt == playerTransform.get() || (lean && tgt == lean);
    WeaponBehavior* weapon = PlayerWeaponsComponent ? PlayerWeaponsComponent->CurrentWeapon() : nullptr;
    if (now - walker.dropTime > kDropQuietTime && d < listenRange && playerSide && weapon) {
      WeaponBehaviorComponent = weapon;
      if (now - weapon->shootStartTime < kShotHeardFor && !weapon->firing.silentShots) {
        if (lean && tgt == lean) {
          targetEyeHeight = 0;
          pursueTarget = true;
        } else {
          TargetPlayer();
        }
        timeout = now + kAlertFor;
        heardPlayer = true;
        return true;
      }
    }
  }
  if (d < attackRangeAmt && lean) {
    const float leanAmount = std::fabs(walker.leanAmt);
    const bool alert = now - attackedTime < kAlertFor || heardPlayer;
    if (d > kLeanNearDistance && leanAmount > kLeanThreshold && target.get() == playerTransform.get() && alert) {
      target = lean;
      targetEyeHeight = 0;
    }
    if ((d < kLeanNearDistance || leanAmount < kLeanThreshold) && target.get() == lean) TargetPlayer();
  }
  return false;
}

void AI::LookAtTarget(float now) {
  Transform* tgt = target.get();
  Transform* lean = PlayerLeanObject();
  const bool isPlayer = tgt && tgt == playerTransform.get();
  const bool isLean = tgt && lean && tgt == lean;
  const bool isEnemy = TargetIsEnemy() && TargetAIComponent->isActiveAndEnabled();
  if (!isPlayer && !isLean && !isEnemy) {
    targetVisible = false;
    return;
  }
  const Vector3 eyes = EyePosition();
  targetPos = tgt->position() + tgt->up() * targetEyeHeight;
  targetDistance = engine::Distance(eyes, targetPos);
  // Normalized gives zero for a target on the eyes, where a division would give NaN.
  targetDirection = engine::Normalized(targetPos - eyes);
  if (targetDistance > attackRangeAmt) {
    sightBlocked = true;
    targetVisible = false;
    return;
  }

  const float agentRadius = agent ? agent->radius : kDefaultAgentRadius;
  if (isPlayer)
    hits = engine::Physics::SphereCastAll(eyes, kPlayerCastRadius * agentRadius, targetDirection, targetDistance,
                                          searchMask);
  else if (isLean)
    hits = engine::Physics::SphereCastAll(eyes, kLeanCastRadius * agentRadius, targetDirection, targetDistance,
                                          searchMask);
  else
    hits = engine::Physics::RaycastAll(eyes, targetDirection, targetDistance, searchMask);
  sightBlocked = false;

  const FPSRigidBodyWalker* walker = FPSWalker.get();
  const bool sprinting = walker && (walker->sprintActive || walker->canRun);
  if (!huntPlayer && now > timeout && now - attackedTime >= kAlertFor && isPlayer && !heardPlayer && !sprinting) {
    if (engine::Dot(targetDirection, transform()->forward()) < kBehindDot) {
      sightBlocked = true;
      playerIsBehind = true;
      targetVisible = false;
      return;
    }
  }

  const bool friendlyUnhurt = factionNum == 1 && !playerAttacked;
  bool blocked = false;
  for (const engine::RaycastHit& h : hits) {
    if (IsOwnPart(h)) continue;
    if (friendlyUnhurt && IsPlayerBody(h.collider)) {
      blocked = true;  // a friend does not see through the player
      continue;
    }
    if (IsTargetPart(h)) {
      attackHit = h;
      break;
    }
    blocked = true;
  }
  if (!blocked) {
    targetVisible = true;
    pursueTarget = isLean;
    return;
  }
  sightBlocked = true;
  if (isEnemy && !huntPlayer && TargetAIComponent->attackTime > now &&
      engine::Distance(transform()->position(), tgt->position()) < listenRange) {
    timeout = now + kAlertFor;
    heardTarget = true;
  }
  targetVisible = false;
}

bool AI::IsOwnPart(const engine::RaycastHit& h) const {
  return h.collider && h.collider->transform()->IsChildOf(*transform());
}

bool AI::IsPlayerBody(const engine::Collider* c) const {
  if (!c) return false;
  const FPSRigidBodyWalker* w = FPSWalker.get();
  if (!w) return false;
  return c == w->capsule() || c == w->leanCol.get();
}

bool AI::IsTargetPart(const engine::RaycastHit& h) const {
  const Transform* tgt = target.get();
  if (!tgt || !h.collider) return false;
  if (h.collider->transform()->IsChildOf(*tgt)) return true;
  // The player is one body whether the capsule or the lean collider is struck.
  const Transform* lean = PlayerLeanObject();
  const bool playerSide = tgt == playerTransform.get() || (lean && tgt == lean);
  return playerSide && IsPlayerBody(h.collider);
}

}  // namespace game
