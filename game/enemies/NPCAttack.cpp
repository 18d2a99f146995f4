/*
 * Fires an enemy's shots in bursts. A shot fired through Fire opens a burst by clearing
 * doneShooting; Update then keeps calling Fire until the count is reached or the target is gone,
 * and resets the burst. Each shot takes its aim point from the AI, casts a ray from eye height and
 * gives the first hit that is not the shooter's own to Strike, which builds the Hit and passes it
 * on. shootStartTime both spaces the shots and times the muzzle flash in LateUpdate.
 */
#include "game/enemies/NPCAttack.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/MeshRenderer.h"
#include "engine/runtime/Game.h"
#include "game/combat/Hit.h"
#include "game/combat/HitRouting.h"
#include "game/combat/Layers.h"
#include "game/enemies/AI.h"
#include "game/enemies/LeanColliderDamage.h"
#include "game/level/LevelProgressBar.h"
#include "game/player/FPSRigidBodyWalker.h"
#include "game/player/PlayerContext.h"

namespace game {
using engine::Physics;
using engine::Random;
using engine::Time;
using engine::Vector3;

namespace {
constexpr float kNoSpreadDistance = 2.5f;  // closer than this every shot goes where it is aimed
constexpr float kShotVolume = 0.8f;        // heard at this volume whatever the source's own
constexpr float kFlashShare = 0.33f;       // of fireRate the muzzle flash lasts
}  // namespace

void NPCAttack::OnEnable() {
  myTransform = transform();
  muzzleFlashTransform = muzzleFlash ? muzzleFlash->transform() : nullptr;
  // An AI on the same object replaces the assigned one; without it the assigned reference stays.
  if (AI* own = GetComponent<AI>()) AIComponent = own;
  const PlayerContext rig = PlayerContext::Find(game());
  playerObj = rig.player;
  FPSWalker = rig.movement;
  aSource = GetComponent<engine::AudioSource>();
  shootStartTime = -2 * fireRate;  // the first shot is never held back
}

// The player counts through its transform or its lean object. Another NPC counts only while its AI
// is active and enabled, so a burst ends when that AI is switched off.
bool NPCAttack::HasTarget() const {
  const AI* ai = AIComponent.get();
  if (!ai || !ai->target) return false;
  const engine::Transform* tgt = ai->target.get();
  if (tgt == ai->playerTransform.get() || (playerObj && tgt == playerObj->transform())) return true;
  if (const engine::Transform* lean = ai->PlayerLeanObject(); lean && tgt == lean) return true;
  const AI* other = ai->TargetAIComponent.get();
  return other && tgt == other->transform() && other->isActiveAndEnabled();
}

void NPCAttack::Update() {
  const float now = Time::time();
  // Cleared before Fire is called below, so a shot that is due goes out in this same frame.
  if (now - shootStartTime > fireRate) shooting = false;
  if (doneShooting) return;
  // The shot that opened the burst is already counted. With burstShots 3 and randomShots 3 the
  // draw is 0, 1 or 2, giving 3 to 5 shots; with both at 0 the opening shot is the whole burst.
  if (shotsFired < burstShots + randShotsAmt && HasTarget()) {
    // The extra count is drawn on the burst's first frame; that frame's test above still
    // used the previous burst's value.
    if (!randBurstState) {
      randShotsAmt = randomShots > 0 ? Random::Range(0, randomShots) : 0;
      randBurstState = true;
    }
    Fire();
    return;
  }
  // A lost target ends the burst just as a full count does. Update then stays idle until Fire is
  // called from elsewhere.
  shotsFired = 0;
  doneShooting = true;
  randBurstState = false;
}

void NPCAttack::Fire() {
  // A dead enemy's attack is switched off: late calls from its sequences fire nothing.
  if (!isActiveAndEnabled()) return;
  const float now = Time::time();
  // A call that finds the flag still set after the interval only clears it; the shot waits for the
  // next call.
  if (shooting) {
    if (now - shootStartTime > fireRate) shooting = false;
    return;
  }
  FireOneShot();
  shootStartTime = now;
  shooting = true;
  doneShooting = false;
}

// Needs AIComponent, which FireOneShot checks. Each axis is spread on its own, so an inaccuracy of
// 0.5 can put the point up to about 0.87 off. A player neither crouched nor prone is aimed at
// higher by targetEyeHeight; for an NPC target the registry stores a point that already includes
// eye height.
Vector3 NPCAttack::AimPoint() const {
  const AI& ai = *AIComponent;
  const Vector3 p = ai.lastVisibleTargetPosition;
  if (engine::Distance(p, transform()->position()) <= kNoSpreadDistance) return p;
  const Vector3 spread(Random::Range(-inaccuracy, inaccuracy), Random::Range(-inaccuracy, inaccuracy),
                       Random::Range(-inaccuracy, inaccuracy));
  if (ai.TargetAIComponent) return p + spread;
  const FPSRigidBodyWalker* walker = FPSWalker.get();
  if (walker && (walker->crouched || walker->prone)) return p + spread;
  const Vector3 up = playerObj ? playerObj->transform()->up() : Vector3(0, 1, 0);
  return p + spread + up * ai.targetEyeHeight;
}

void NPCAttack::FireOneShot() {
  if (!isActiveAndEnabled() || !AIComponent) return;
  const AI& ai = *AIComponent;
  targetPos = AimPoint();
  rayOrigin = transform()->position() + Vector3(0, ai.eyeHeight, 0);
  // The ray ends at the aim point, so nothing behind it is struck.
  const float length = engine::Distance(rayOrigin, targetPos);
  targetDir = engine::Normalized(targetPos - rayOrigin);  // zero, not NaN, for an aim on the eyes
  hitObject = false;
  if (length > 0 && engine::SqrMagnitude(targetDir) > 0)
    hits = Physics::RaycastAll(rayOrigin, targetDir, length, ai.searchMask);
  else
    hits.clear();
  for (const engine::RaycastHit& h : hits) {
    // The ray starts at the shooter's own eyes, so its own colliders are passed over.
    if (!h.collider || h.collider->transform()->IsChildOf(*transform())) continue;
    hitObject = true;
    Strike(h);
    break;
  }
  if (ai.robot || ai.morvek) PlayShotSound();
  // Counted even when the ray struck nothing; otherwise a burst of misses would never reach its
  // count.
  ++shotsFired;
  mFlashState = true;
}

void NPCAttack::Strike(const engine::RaycastHit& h) {
  // At a fixed step of 0.02 s a force of 20 becomes 20 / 2 = 10; half the step doubles it.
  if (engine::Rigidbody* body = h.rigidbody)
    body->AddForceAtPosition(targetDir * force / (Time::fixedDeltaTime() * 100), h.point);
  // A damage of 10 gives an amount between 10 and 20, drawn anew for each strike.
  damageAmt = Random::Range(damage, 2 * damage);
  engine::GameObject& struck = *h.collider->gameObject();
  const int layer = struck.layer();
  const bool playerLayer = layer == kPlayerLayer || layer == kPlayerViewLayer;
  if (!playerLayer && struck.CompareTag("kid"))
    if (LevelProgressBar* bar = game().FindObjectOfType<LevelProgressBar>()) bar->AddValuekid(0.1);
  Hit hit;
  hit.amount = damageAmt;
  hit.point = h.point;
  hit.normal = h.normal;
  hit.direction = Vector3(0, 0, 0);
  hit.attackerPosition = transform()->position();
  hit.attacker = transform();
  hit.body = h.rigidbody;
  hit.kind = HitKind::EnemyShot;
  hit.force = force;
  hit.melee = isMeleeAttack;
  ApplyHit(struck, hit);
  // The lean collider's component gets the same amount directly and passes it to the player's
  // vitals.
  if (playerLayer)
    if (auto* lean = struck.GetComponent<LeanColliderDamage>()) lean->ApplyDamage(damageAmt);
}

void NPCAttack::PlayShotSound() {
  engine::AudioSource* src = aSource.get();
  if (!src) return;
  src->clip = firesnd;
  src->pitch = Random::Range(fireFxRandPitch, 1.0f);
  // Dividing by the source's volume cancels it out: at 0.5 the scale is 1.6, and 1.6 * 0.5 = 0.8.
  // The test for zero avoids a division by zero and leaves a muted source silent.
  if (firesnd && src->volume > 0) src->PlayOneShot(firesnd, kShotVolume / src->volume);
}

void NPCAttack::LateUpdate() {
  engine::MeshRenderer* flash = muzzleFlash.get();
  if (!flash) return;
  // With fireRate 0.097 the flash lasts about 0.032 s. LateUpdate follows Update, so a shot fired
  // there shows its flash in its own frame, even when frames are longer than that. mFlashState
  // means a flash is still waiting to be shown.
  if (Time::time() - shootStartTime < kFlashShare * fireRate) {
    if (mFlashState) {
      flash->SetEnabled(true);
      mFlashState = false;
    }
  } else if (!mFlashState && flash->enabled()) {
    flash->SetEnabled(false);
  }
}

TOVAK_REGISTER(NPCAttack, engine::Component) {
  t.Field("AIComponent", &NPCAttack::AIComponent);
  t.State("FPSWalker", &NPCAttack::FPSWalker);
  t.State("playerObj", &NPCAttack::playerObj);
  t.State("myTransform", &NPCAttack::myTransform);
  t.State("targetPos", &NPCAttack::targetPos);
  t.Field("inaccuracy", &NPCAttack::inaccuracy);
  t.Field("fireRate", &NPCAttack::fireRate);
  t.Field("burstShots", &NPCAttack::burstShots);
  t.Field("randomShots", &NPCAttack::randomShots);
  t.Field("force", &NPCAttack::force);
  t.Field("damage", &NPCAttack::damage);
  t.Field("isMeleeAttack", &NPCAttack::isMeleeAttack);
  t.State("damageAmt", &NPCAttack::damageAmt);
  t.State("doneShooting", &NPCAttack::doneShooting);
  t.State("shotsFired", &NPCAttack::shotsFired);
  t.State("randBurstState", &NPCAttack::randBurstState);
  t.State("randShotsAmt", &NPCAttack::randShotsAmt);
  t.State("shooting", &NPCAttack::shooting);
  t.State("mFlashState", &NPCAttack::mFlashState);
  t.State("rayOrigin", &NPCAttack::rayOrigin);
  t.State("targetDir", &NPCAttack::targetDir);
  t.State("hitObject", &NPCAttack::hitObject);
  t.Field("muzzleFlash", &NPCAttack::muzzleFlash);
  t.State("muzzleFlashTransform", &NPCAttack::muzzleFlashTransform);
  t.Field("firesnd", &NPCAttack::firesnd);
  t.Field("fireFxRandPitch", &NPCAttack::fireFxRandPitch);
  t.State("aSource", &NPCAttack::aSource);
  t.State("shootStartTime", &NPCAttack::shootStartTime);
  t.Method("Fire", &NPCAttack::Fire);
  t.Method("FireOneShot", &NPCAttack::FireOneShot);
}

}  // namespace game
