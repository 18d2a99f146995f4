/*
 * Moves the player's body on foot, on ladders and in water by driving its Rigidbody. Each frame,
 * Update turns the buttons in InputControl into posture, sprint, jump and lean state, and eases
 * the camera height. Each physics step, FixedUpdate looks for ground, picks a speed and pushes the
 * body towards the wanted velocity. The two halves share member state: the frame half writes the
 * smoothed axes, canRun, crouched and prone that the physics half reads, and the physics half
 * writes the grounded, groundAngle and landStartTime that jumps depend on. Falls and lack of air
 * end in ApplyDamage on the FPSPlayer of the same object. The water and ladder flags are only read
 * here.
 */
#include "game/player/FPSRigidBodyWalker.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animation.h"
#include "engine/audio/AudioSource.h"
#include "engine/runtime/Game.h"
#include "engine/core/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Reflect.h"
#include "game/player/FPSPlayer.h"
#include "game/player/InputControl.h"

namespace game {
using engine::Physics;
using engine::QueryTriggerInteraction;
using engine::Vector3;

namespace {
// After a jump the probe ignores the ground this long, so the take-off is not a landing.
constexpr float kJumpGroundGrace = 0.2f;
// Extra reach of the ground probe below the capsule's bottom.
constexpr float kGroundReach = 0.12f;
constexpr float kLeanSpeed = 4.0f;
}  // namespace

// Finds the sibling components first, because SetCapsule writes to capsule_ and the body settings
// need body_. A missing sibling is tolerated: later code tests each pointer and skips the part
// that needs it.
void FPSRigidBodyWalker::Start() {
  input_ = GetComponent<InputControl>();
  player_ = GetComponent<FPSPlayer>();
  body_ = GetComponent<engine::Rigidbody>();
  capsule_ = GetComponent<engine::CapsuleCollider>();
  if (body_) {
    body_->freezeRotation = true;
    body_->useGravity = false;  // gravity is added per step, so crouching can switch it off
  } else {
    engine::Log::Warning("FPSRigidBodyWalker: no Rigidbody on " + gameObject()->path() + "; the player cannot move");
  }
  if (capsule_) capsuleRadius_ = capsule_->radius;
  SetCapsule(standingCapsuleheight);
  // The lean collider is only there for enemy rays: it must not touch anything, nor start
  // trigger events with volumes the capsule already reports (water, mines).
  if (leanCol)
    for (int layer = 0; layer < 32; ++layer) Physics::IgnoreLayerCollision(leanCol->gameObject()->layer(), layer);
  // PlayCameraClip looks up the jump and landing clips on this animation. Without a camera it
  // stays null and those clips are skipped.
  if (cameraObj) cameraAnim_ = cameraObj->GetComponentInChildren<engine::Animation>(true);
  staminaForSprintAmt = staminaForSprint;
  midPos = camHeightTarget_ = standingCamHeight;
  // A sane starting level; ProbeGround overwrites it on the first step without ground.
  fallStartLevel = transform()->position().y;
  ShowCrouchFaces();
}

// The order matters. UpdateStamina drains by the canRun that UpdateSprint has just set,
// UpdateCrouchAndProne sets the target UpdateCamHeight eases to, and PlaceLeanObject needs both
// the new leanPos and the new midPos. A time scale of zero skips everything, so button edges and
// timers stand still during a pause.
void FPSRigidBodyWalker::Update() {
  if (engine::Time::timeScale() <= 0) return;
  const float dt = engine::Time::deltaTime();
  const float now = engine::Time::time();
  SmoothInput(dt);
  UpdateSprint(now, dt);
  UpdateStamina(now, dt);
  UpdateCrouchAndProne();
  UpdateJump(now);
  UpdateLean(dt);
  UpdateCamHeight(dt);
  PlaceLeanObject();
  UpdateBreath(now);
  TrackDrop(now);
  // The body faces where the view looks, so "forward" means the same for both.
  const float yaw = ViewYaw();
  // DeltaAngle takes the short way round, so 359 against 1 degree counts as 2. Below 0.01 degrees
  // the transform is left unwritten. The new rotation has yaw only, which keeps the body upright
  // when the view tilts.
  if (std::fabs(engine::DeltaAngle(transform()->eulerAngles().y, yaw)) > 0.01f)
    transform()->SetRotation(engine::Euler(0, yaw, 0));
}

// Ground comes first so that Move decides about gravity with this step's grounded, and UpdateSpeed
// precedes Move because the push uses the new speed and factors. Without a Rigidbody nothing runs,
// the ground probe included.
void FPSRigidBodyWalker::FixedUpdate() {
  if (engine::Time::timeScale() <= 0 || !body_) return;
  const float dt = engine::Time::deltaTime();
  ProbeGround(engine::Time::time());
  UpdateSpeed(dt);
  Move(dt);
}

// ---------------------------------------------------------------- per frame

void FPSRigidBodyWalker::SmoothInput(float dt) {
  const float rawX = input_ ? input_->moveX : 0.0f;
  const float rawY = input_ ? input_->moveY : 0.0f;
  // The share of the remaining gap closed this frame. With InputLerpSpeed 10 and a frame of 0.02 s
  // it is 0.2, so an axis going from 0 to 1 reads 0.2, then 0.36. The clamp stops a long frame
  // from overshooting.
  const float k = engine::Clamp01(dt * InputLerpSpeed);
  inputX = engine::Lerp(inputX, rawX, k);
  inputY = engine::Lerp(inputY, rawY, k);
  // A lerp only creeps towards its goal. Snapping the last thousandth lets a released axis reach
  // exactly zero, which the test for walking backwards relies on.
  if (std::fabs(inputX - rawX) < 0.001f) inputX = rawX;
  if (std::fabs(inputY - rawY) < 0.001f) inputY = rawY;
}

// Ends a sprint from any state. The time is stamped only if a sprint was running, so repeated
// calls, such as crouching while already walking, do not restart the stamina wait measured from
// it.
void FPSRigidBodyWalker::StopSprint() {
  if (sprintActive) sprintStopTime = engine::Time::time();
  sprintActive = false;
  canRun = false;
}

// One button serves as toggle and as hold. A press starts the sprint; a release within the tap
// window leaves it running until the next press, while a later release ends it. Starting needs a
// fresh press, so a sprint broken off by firing or aiming does not resume while the button stays
// down.
void FPSRigidBodyWalker::UpdateSprint(float now, float /*dt*/) {
  moving = false;
  if (!input_) return;
  // Axis values up to 0.1 count as rest, which absorbs stick drift. The raw axes are used, so a
  // release is seen at once and not after the smoothing.
  const bool forward = input_->moveY > 0.1f;
  moving = forward || std::fabs(input_->moveY) > 0.1f || std::fabs(input_->moveX) > 0.1f;
  const bool wantsDirection = forwardSprintOnly ? forward : moving;
  const bool sprintDown = input_->sprintHold && !sprintHeldLast_;
  const bool sprintUp = !input_->sprintHold && sprintHeldLast_;
  sprintHeldLast_ = input_->sprintHold;

  // A press that stops a sprint does not set sprintPressStarted_, so its own release is ignored
  // below.
  if (sprintDown) {
    if (sprintActive) {
      StopSprint();  // a tap while running toggles it off
    } else if (allowSprinting && grounded && wantsDirection && !crouched && !prone &&
               !(limitedSprint && staminaDepleted)) {
      sprintActive = true;
      sprintPressStarted_ = true;
      sprintPressTime_ = now;
    }
  }
  // The window is scaled because the clock is game time: a sprintDelay of 0.4 at time scale 0.35
  // becomes 0.14 game seconds, still 0.4 real seconds for the player's finger.
  if (sprintUp && sprintPressStarted_) {
    // Held past the tap window: the sprint lasted as long as the button.
    if (now - sprintPressTime_ > sprintDelay * engine::Time::timeScale()) StopSprint();
    sprintPressStarted_ = false;
  }
  if (sprintActive) {
    const bool reloadEnds = input_->reloadPress && !sprintReload;
    if (input_->fireHold || input_->zoomHold || reloadEnds || crouched || prone || cancelSprint || !wantsDirection)
      StopSprint();
  }
  // Once set, cancelSprint keeps ending sprints until the zoom button is up.
  if (cancelSprint && !input_->zoomHold) cancelSprint = false;
  canRun = sprintActive;
}

// Stamina is counted in seconds of sprinting: a staminaForSprint of 5 allows five seconds. Running
// dry sets staminaDepleted, which blocks new sprints until the reserve is full again, so the
// player cannot sprint in short stutters on the first regained moments.
void FPSRigidBodyWalker::UpdateStamina(float now, float dt) {
  // The reserve is kept full while the limit is off, so switching the limit on starts from a full
  // one.
  if (!limitedSprint) {
    staminaForSprintAmt = staminaForSprint;
    staminaDepleted = false;
    return;
  }
  if (canRun) {
    staminaForSprintAmt -= dt;
    if (staminaForSprintAmt <= 0) {
      staminaForSprintAmt = 0;
      // StopSprint also stamps sprintStopTime, the start of the wait below.
      StopSprint();
      staminaDepleted = true;
      PlayAtCamera(catchBreath);
    }
    return;
  }
  // With sprintRegenWait an emptied reserve stays at zero for sprintRegenTime and then refills in
  // one go. A reserve only partly used never enters here and regains one second per second.
  if (staminaDepleted && sprintRegenWait) {
    if (now - sprintStopTime > sprintRegenTime) {
      staminaForSprintAmt = staminaForSprint;
      staminaDepleted = false;
    }
    return;
  }
  staminaForSprintAmt = std::min(staminaForSprint, staminaForSprintAmt + dt);
  if (staminaForSprintAmt >= staminaForSprint) staminaDepleted = false;
}

// Gives at most one jump per press. A press that cannot jump yet stays armed, so holding the
// button in the air jumps after landing, once antiBunnyHopFactor has passed.
void FPSRigidBodyWalker::UpdateJump(float now) {
  if (!input_) return;
  if (!input_->jumpHold) {
    jumpBtn_ = true;  // re-armed by the release
    return;
  }
  if (!jumpBtn_) return;
  // The press is spent whether or not there is headroom, so standing up never runs on into a jump.
  // From prone it takes one press to crouch, a second to stand and a third to jump.
  if (crouched || prone) {
    // Jump from a low stance stands the player up instead.
    jumpBtn_ = false;
    if (prone) {
      if (HasHeadroom(proneCapsuleHeight, crouchingCapsuleHeight)) {
        prone = false;
        crouched = true;
        SetCapsule(crouchingCapsuleHeight);
        camDampTime = 0.15f;
      }
    } else if (HasHeadroom(crouchingCapsuleHeight, standingCapsuleheight)) {
      crouched = false;
      SetCapsule(standingCapsuleheight);
      camDampTime = 0.2f;
    }
    ShowCrouchFaces();
    return;
  }
  // Wading counts as footing even when no ray finds the bottom, and a steep bed does not matter
  // there. With the head under water the jump is refused further down.
  const bool footing = grounded || (inWater && !belowWater);
  const bool slopeOk = groundAngle <= slopeLimit || inWater;
  if (!allowJumping || !footing || jumping || now - landStartTime <= antiBunnyHopFactor || belowWater ||
      !canWaterJump || !slopeOk || climbing || !body_)
    return;
  const float g = std::fabs(Physics::gravity().y);
  // v² = 2·h·g lifts the body exactly jumpSpeed metres.
  const float v = std::sqrt(2.0f * jumpSpeed * g);
  // A downward velocity is cancelled first, an upward one is kept. For jumpSpeed 1 and gravity
  // 9.81 v is 4.43; a body sinking at 1 gets 5.43 and still leaves at 4.43.
  const Vector3 vel = body_->velocity();
  body_->AddForce(Vector3(0, v - std::min(vel.y, 0.0f), 0), engine::ForceMode::VelocityChange);
  jumping = true;
  jumpBtn_ = false;
  // Opens the grace time in which ProbeGround casts no rays. Clearing grounded right away covers
  // the frames before the next physics step.
  jumpStartTime_ = now;
  grounded = false;
  if (auto* src = GetComponent<engine::AudioSource>(); src && jumpfx) src->PlayOneShot(jumpfx);
  PlayCameraClip("CameraJump");
}

// Reacts to the moment a button goes down, found by comparing with the last frame. Going lower
// always works, but rising needs headroom, and without it the press is lost. Each branch that sets
// crouched or prone clears the other, so the two are not true together, and rising from prone
// leads to a crouch, not straight to standing.
void FPSRigidBodyWalker::UpdateCrouchAndProne() {
  if (!input_) return;
  const bool crouchDown = input_->crouchHold && !crouchWasHeld_;
  const bool proneDown = input_->proneHold && !proneWasHeld_;
  crouchWasHeld_ = input_->crouchHold;
  proneWasHeld_ = input_->proneHold;
  if (crouchDown && allowCrouch) {
    if (prone) {
      if (HasHeadroom(proneCapsuleHeight, crouchingCapsuleHeight)) {
        prone = false;
        crouched = true;
        SetCapsule(crouchingCapsuleHeight);
        camDampTime = 0.15f;
      }
    } else if (!crouched) {
      crouched = true;
      StopSprint();
      SetCapsule(crouchingCapsuleHeight);
      // A shorter damp time makes the view drop faster than it rises: 0.1 going down, 0.15 from
      // prone to crouch, 0.2 to standing.
      camDampTime = 0.1f;
    } else if (HasHeadroom(crouchingCapsuleHeight, standingCapsuleheight)) {
      crouched = false;
      SetCapsule(standingCapsuleheight);
      camDampTime = 0.2f;
    }
  }
  if (proneDown && allowProne) {
    if (!prone) {
      prone = true;
      proneRisen = false;
      crouched = false;
      StopSprint();
      SetCapsule(proneCapsuleHeight);
      camDampTime = 0.1f;
    } else if (HasHeadroom(proneCapsuleHeight, crouchingCapsuleHeight)) {
      prone = false;
      proneRisen = true;
      crouched = true;
      SetCapsule(crouchingCapsuleHeight);
      camDampTime = 0.15f;
    }
  }
  // Uses the smoothed axes, so it stays true briefly after the keys are released.
  proneMove = prone && (std::fabs(inputX) > 0.1f || std::fabs(inputY) > 0.1f);
  // Derived anew each frame from the posture. A stance changed by UpdateJump, which runs later,
  // therefore reaches the camera on the next frame.
  camHeightTarget_ = prone ? proneCamHeight : crouched ? crouchingCamHeight : standingCamHeight;
  ShowCrouchFaces();
}

// Both lean buttons together cancel out to zero. A state that forbids leaning also sets the target
// to zero, so the player swings back upright instead of snapping.
void FPSRigidBodyWalker::UpdateLean(float dt) {
  float target = 0;
  if (allowLeaning && input_ && grounded && !canRun && !prone && !swimming && !climbing)
    target = (input_->leanRightHold ? 1.0f : 0.0f) - (input_->leanLeftHold ? 1.0f : 0.0f);
  leanAmt = engine::MoveTowards(leanAmt, target, dt * kLeanSpeed);
  leanPos = leanAmt * leanDistance;
}

// Keeps the lean object at the sideways lean offset and at camera height. As a child of the body
// it is written only when the place has changed.
void FPSRigidBodyWalker::PlaceLeanObject() {
  if (!leanObj) return;
  const Vector3 local(leanPos, midPos, 0);
  if (leanObj->parent() == transform()) {
    if (leanObj->localPosition() != local) leanObj->SetLocalPosition(local);
    return;
  }
  // Not under the body: placed in the body's frame all the same.
  leanObj->SetPosition(transform()->TransformPoint(local));
}

// Stamps dropTime on the frame holdingObject turns false. It compares with the last frame, so
// whoever clears the flag need not report the time.
void FPSRigidBodyWalker::TrackDrop(float now) {
  if (heldLast_ && !holdingObject) dropTime = now;
  heldLast_ = holdingObject;
}

// Looks the collider up on demand, so it also works when called before Start. Returns null if the
// object has none.
engine::CapsuleCollider* FPSRigidBodyWalker::capsule() const {
  if (!capsule_) capsule_ = GetComponent<engine::CapsuleCollider>();
  return capsule_.get();
}

// The height of the real collider, or 0 without one, whereas capsuleHeight_ holds the last height
// asked for even then.
float FPSRigidBodyWalker::capsuleHeight() const {
  const engine::CapsuleCollider* c = capsule();
  return c ? c->height : 0.0f;
}

// camHeightVelocity_ carries the speed of the motion from frame to frame; a change of target half
// way bends the movement instead of restarting it.
void FPSRigidBodyWalker::UpdateCamHeight(float dt) {
  midPos = engine::SmoothDamp(midPos, camHeightTarget_, camHeightVelocity_, camDampTime, dt);
}

// Both timers start on the first frame under water. With a breath of 15 s and an interval of 1 s
// the first damage comes just past 15 s and then about once a second; an interval longer than the
// breath would delay the first hit until that interval is over.
void FPSRigidBodyWalker::UpdateBreath(float now) {
  if (belowWater) {
    if (!holdingBreath) {
      holdingBreath = true;
      breathStartTime_ = now;
      lastDrownDamage_ = now;
    }
    if (now - breathStartTime_ > holdBreathDuration) {
      drowning = true;
      if (now - lastDrownDamage_ >= drownDamageInterval) {
        lastDrownDamage_ = now;
        if (player_) player_->ApplyDamage(drownDamage, nullptr, false);
      }
    }
    return;
  }
  // Tested before the flags are cleared, and only after drowning had begun: surfacing with breath
  // left skips the call.
  if (holdingBreath && drowning && player_) player_->Destroysound();  // the gasp on surfacing
  holdingBreath = false;
  drowning = false;
}

// ---------------------------------------------------------------- per physics step

void FPSRigidBodyWalker::ProbeGround(float now) {
  // Sets grounded, the slope and the surface, and detects the start and end of a fall. While the
  // take-off grace lasts no ray is cast and the body counts as airborne.
  const Vector3 pos = transform()->position();
  bool hitGround = false;
  engine::RaycastHit hit;
  if (!(jumping && now - jumpStartTime_ < kJumpGroundGrace)) {
    // Rays down from the middle and from a ring under the capsule's rim: a sphere cast
    // would start inside the player's own body, which makes it costly to filter out.
    const float r = capsuleRadius_;
    // The outer rays stand at 0.7 of the radius, inside the round bottom. They keep the player
    // grounded on an edge when the middle ray already misses.
    const float ring = r * 0.7f;
    const Vector3 centre = pos + Vector3(0, capsule_ ? capsule_->center.y : 0.0f, 0);
    // Half the straight part of the capsule. Adding rim, the depth of the round cap at that
    // offset, gives the distance to the capsule's surface. With height 2 and radius 0.5 the middle
    // ray needs 0.5 + 0.5 = 1; an outer one at 0.35 needs 0.5 + 0.357 = 0.857. The reach comes on
    // top of both.
    const float cylinder = std::max(0.0f, capsuleHeight_ * 0.5f - r);
    const Vector3 offsets[] = {{0, 0, 0}, {ring, 0, 0}, {-ring, 0, 0}, {0, 0, ring}, {0, 0, -ring}};
    for (const Vector3& o : offsets) {
      const float rim = std::sqrt(std::max(0.0f, r * r - engine::SqrMagnitude(o)));
      engine::RaycastHit h;
      if (!Physics::Raycast(centre + o, Vector3(0, -1, 0), h, cylinder + rim + kGroundReach, groundMask,
                            QueryTriggerInteraction::Ignore))
        continue;
      // The highest support wins: that is where the body will rest.
      if (!hitGround || h.point.y > hit.point.y) hit = h;
      hitGround = true;
    }
  }
  grounded = hitGround;
  // Normal, angle and surface change only on a hit, so in the air they still describe the last
  // ground. A tag outside the list also leaves the previous surface in place.
  if (hitGround) {
    groundNormal = hit.normal;
    groundAngle = engine::Angle(hit.normal, Vector3(0, 1, 0));
    if (hit.collider) {
      const std::string& tag = hit.collider->tag();
      if (tag == "Dirt" || tag == "Wood" || tag == "Metal" || tag == "Stone" || tag == "Water") surfaceType = tag;
    }
  }
  // The first step without ground, after a jump or off an edge. The fall is measured from here,
  // not from the top of a jump, so jumping on level ground counts as a fall of about zero.
  if (!grounded && !falling) {
    falling = true;
    fallStartLevel = pos.y;
    airStartTime_ = now;
  }
  if (!grounded) {
    fallingDistance = std::max(0.0f, fallStartLevel - pos.y);
    airTime = now - airStartTime_;
  } else {
    // The body comes to rest with its feet on the hit point: measure from there, so a
    // fall reads its true height whatever slack the probe has.
    if (falling) Land(now, hit.point.y + standingCapsuleheight * 0.5f);
    fallingDistance = 0;
  }
}

// restLevel is where the body's origin will settle, half a standing height above the floor. That
// holds for a crouched landing too, since SetCapsule keeps the feet at the same distance from the
// origin. With a standing height of 2, a floor at 3 and a start at 9, the height is 9 - 4 = 5. It
// is negative when the player lands above the starting point.
void FPSRigidBodyWalker::Land(float now, float restLevel) {
  const float height = fallStartLevel - restLevel;
  lastFallHeight = height;
  falling = false;
  jumping = false;
  airTime = 0;
  // UpdateJump measures its pause between jumps from this time.
  landStartTime = now;
  // Small drops stay quiet. Water drops the landing sound and the damage but keeps the camera
  // motion.
  if (height > 2) {
    if (!inWater) PlayAtCamera(LandingClip());
    PlayCameraClip("CameraLand");
  }
  if (height > fallDamageThreshold && !inWater) CalculateFallingDamage(height);
}

// Charges the whole height, not just the part beyond the threshold: multiplier 2 and a fall of 7
// give 14. The threshold is checked in Land, so a direct call bypasses it. Zero or less turns fall
// damage off.
void FPSRigidBodyWalker::CalculateFallingDamage(float height) {
  if (fallDamageMultiplier <= 0) return;
  if (player_) player_->ApplyDamage(fallDamageMultiplier * height, nullptr, false);
}

void FPSRigidBodyWalker::UpdateSpeed(float dt) {
  const float target = canRun ? sprintSpeed : swimming ? swimSpeed : walkSpeed * moveSpeedMult;
  const float rate = canRun ? 12.0f : 16.0f;
  if (speed < target - 0.1f || speed > target + 0.1f) speed = engine::MoveTowards(speed, target, rate * dt);
  const bool aiming = player_ && player_->zoomed;
  const float rawX = input_ ? input_->moveX : 0.0f;
  const float rawY = input_ ? input_->moveY : 0.0f;
  // Each factor drifts by 1 per second towards its percentage or back to 1, so a change to 0.5
  // takes half a second and posture changes do not jerk the speed.
  zoomSpeedAmt = engine::MoveTowards(zoomSpeedAmt, aiming ? zoomSpeedPercentage : 1.0f, dt);
  crouchSpeedAmt = engine::MoveTowards(crouchSpeedAmt, crouched ? crouchSpeedPercentage : 1.0f, dt);
  proneSpeedAmt = engine::MoveTowards(proneSpeedAmt, prone ? proneSpeedPercentage : 1.0f, dt);
  backSpeedAmt = engine::MoveTowards(backSpeedAmt, inputY < 0 ? backwardSpeedPercentage : 1.0f, dt);
  // Read from the raw axes: strafing with any forward or backward input does not count.
  const bool strafeOnly = rawX != 0 && rawY == 0;
  strafeSpeedAmt = engine::MoveTowards(strafeSpeedAmt, strafeOnly ? strafeSpeedPercentage : 1.0f, dt);
}

// Pushes the body by the difference between wanted and current velocity, so it neither piles up
// speed nor needs a separate brake: with no input the wanted velocity is zero and the same push
// stops it.
void FPSRigidBodyWalker::Move(float /*dt*/) {
  engine::Rigidbody* rb = body_.get();
  Vector3 move(inputX, 0, inputY);
  // Two full axes make a vector of length 1.41; a diagonalStrafeAmt of 0.7071 would bring it back
  // to 1. The factor applies only when both axes are past the middle.
  if (std::fabs(inputX) > 0.5f && std::fabs(inputY) > 0.5f) move *= diagonalStrafeAmt;
  // The factors multiply, so crouching at 0.5 while aiming at 0.6 moves at 0.3 of the speed.
  const float factors = zoomSpeedAmt * crouchSpeedAmt * proneSpeedAmt * backSpeedAmt * strafeSpeedAmt;
  const float mag = speed * factors;
  const Vector3 vel = rb->velocity();
  Vector3 desired;
  if (swimming && cameraObj) {
    // Swimming goes where the view looks, up and down included.
    desired = cameraObj->transform()->rotation() * move * mag;
    if (input_ && input_->jumpHold) desired.y += swimSpeed * 0.5f;
  } else {
    // Only the yaw is used, so looking at the floor does not slow the walk.
    desired = engine::Euler(0, ViewYaw(), 0) * move * mag;
  }
  // The limit holds per world axis and per step: with maxVelocityChange 5, going from rest to 6
  // gives 5 in this step and the rest in the next. Clearing y leaves jumps and falls to gravity.
  Vector3 change = desired - vel;
  change.x = engine::Clamp(change.x, -maxVelocityChange, maxVelocityChange);
  change.z = engine::Clamp(change.z, -maxVelocityChange, maxVelocityChange);
  change.y = 0;
  // On a ladder the vertical speed is set outright, so the player hangs still without input. Jump
  // climbs, crouch descends, and otherwise walking forward follows the view: with climbSpeed 4,
  // looking up 48 degrees gives 0.25 * 4 + 0.2 = 1.2, looking down as far gives -0.8. Climbing
  // wins if both it and swimming are set.
  if (climbing) {
    float vy = 0;
    if (input_ && input_->jumpHold)
      vy = 0.75f * climbSpeed;
    else if (input_ && input_->crouchHold)
      vy = -0.75f * climbSpeed;
    else if (inputY > 0.1f)
      vy = engine::Clamp(0.25f * climbSpeed * (ViewPitch() / 48.0f) + 0.2f, -climbSpeed, climbSpeed);
    vy = std::min(vy, verticalSpeedLimit);
    change.y = vy - vel.y;
  } else if (swimming) {
    // Looking straight up with jump held would add up to 1.5 times swimSpeed; the clamp brings it
    // back to swimSpeed.
    change.y = engine::Clamp(desired.y, -swimSpeed, swimSpeed) - vel.y;
  }
  rb->AddForce(change, engine::ForceMode::VelocityChange);
  if (climbing || swimming) return;             // gravity is off on ladders and while swimming
  if ((crouched || prone) && grounded) return;  // so a crouched player does not slide
  // Multiplying by the mass makes the fall equally fast for any body weight.
  rb->AddForce(Physics::gravity() * rb->mass, engine::ForceMode::Force);
}

// ---------------------------------------------------------------- helpers

void FPSRigidBodyWalker::SetCapsule(float height) {
  // The height is recorded even without a collider, as ProbeGround uses it for its ray lengths.
  // Example: standing 2, crouching 1 puts the centre at -0.5, and the bottom stays at -1.
  capsuleHeight_ = height;
  if (!capsule_) return;
  capsule_->height = height;
  // The feet stay where they are: the capsule shrinks from the top.
  capsule_->center = Vector3(0, -(standingCapsuleheight - height) * 0.5f, 0);
}

bool FPSRigidBodyWalker::HasHeadroom(float fromHeight, float toHeight) const {
  const Vector3 pos = transform()->position();
  const float bottom = pos.y - standingCapsuleheight * 0.5f;
  const float r = capsuleRadius_ * 0.9f;
  Vector3 p0(pos.x, bottom + fromHeight + r + 0.02f, pos.z);
  Vector3 p1(pos.x, bottom + toHeight - r, pos.z);
  // A rise smaller than the test sphere would turn the capsule upside down, so it becomes one
  // sphere, which reaches somewhat above the new height. From 0.5 to 1 with radius 0.5, p0 lies at
  // 0.97 and p1 at 0.55 above the feet.
  if (p1.y < p0.y) p1 = p0;
  return !Physics::CheckCapsule(p0, p1, r, groundMask, QueryTriggerInteraction::Ignore);
}

// Shared by Update and Move, so the body's facing and its walking direction agree. Without a
// camera the body's own yaw serves.
float FPSRigidBodyWalker::ViewYaw() const {
  const engine::Transform* t = cameraObj ? cameraObj->transform() : transform();
  return t->eulerAngles().y;
}

// Euler angles run from 0 to 360, so 350 becomes -10 and returns 10, a look upwards; 20 returns
// -20.
float FPSRigidBodyWalker::ViewPitch() const {
  if (!cameraObj) return 0;
  float x = cameraObj->transform()->eulerAngles().x;
  if (x > 180) x -= 360;
  return -x;  // positive looks up
}

// A camera without the named clip is passed over, so the clips are optional.
void FPSRigidBodyWalker::PlayCameraClip(const char* name) {
  if (cameraAnim_ && cameraAnim_->state(name)) cameraAnim_->CrossFade(name, 0.35f);
}

void FPSRigidBodyWalker::PlayAtCamera(const engine::AudioClipRef& clip) {
  if (!clip) return;
  const Vector3 at = cameraObj ? cameraObj->transform()->position() : transform()->position();
  engine::AudioSource::PlayClipAtPoint(clip, at, 1);
}

// Falls back to landfx when the surface is unknown or its own clip is not set. The result may
// still be empty, which PlayAtCamera accepts.
const engine::AudioClipRef& FPSRigidBodyWalker::LandingClip() const {
  if (surfaceType == "Dirt" && landDirt) return landDirt;
  if (surfaceType == "Wood" && landWood) return landWood;
  if (surfaceType == "Metal" && landMetal) return landMetal;
  if (surfaceType == "Water" && landWater) return landWater;
  if (surfaceType == "Stone" && landStone) return landStone;
  return landfx;
}

// Switches the two objects as opposites, and only on a change, since it runs every frame. Prone
// shows crouchfalse, because crouched is off then.
void FPSRigidBodyWalker::ShowCrouchFaces() {
  if (crouchtrue && crouchtrue->activeSelf() != crouched) crouchtrue->SetActive(crouched);
  if (crouchfalse && crouchfalse->activeSelf() == crouched) crouchfalse->SetActive(!crouched);
}

// Ties each member to the name the reflection system knows it by, so a renamed string no longer
// matches whatever uses the old one. Field entries are settings, scene references and clips; State
// entries are values that change during play.
TOVAK_REGISTER(FPSRigidBodyWalker, engine::Component) {
  t.ExecutionOrder(-50);
  t.Field("walkSpeed", &FPSRigidBodyWalker::walkSpeed);
  t.Field("sprintSpeed", &FPSRigidBodyWalker::sprintSpeed);
  t.Field("swimSpeed", &FPSRigidBodyWalker::swimSpeed);
  t.Field("jumpSpeed", &FPSRigidBodyWalker::jumpSpeed);
  t.Field("climbSpeed", &FPSRigidBodyWalker::climbSpeed);
  t.Field("moveSpeedMult", &FPSRigidBodyWalker::moveSpeedMult);
  t.Field("InputLerpSpeed", &FPSRigidBodyWalker::InputLerpSpeed);
  t.Field("backwardSpeedPercentage", &FPSRigidBodyWalker::backwardSpeedPercentage);
  t.Field("strafeSpeedPercentage", &FPSRigidBodyWalker::strafeSpeedPercentage);
  t.Field("diagonalStrafeAmt", &FPSRigidBodyWalker::diagonalStrafeAmt);
  t.Field("crouchSpeedPercentage", &FPSRigidBodyWalker::crouchSpeedPercentage);
  t.Field("proneSpeedPercentage", &FPSRigidBodyWalker::proneSpeedPercentage);
  t.Field("zoomSpeedPercentage", &FPSRigidBodyWalker::zoomSpeedPercentage);
  t.Field("maxVelocityChange", &FPSRigidBodyWalker::maxVelocityChange);
  t.Field("verticalSpeedLimit", &FPSRigidBodyWalker::verticalSpeedLimit);
  t.Field("antiBunnyHopFactor", &FPSRigidBodyWalker::antiBunnyHopFactor);
  t.Field("fallDamageThreshold", &FPSRigidBodyWalker::fallDamageThreshold);
  t.Field("fallDamageMultiplier", &FPSRigidBodyWalker::fallDamageMultiplier);
  t.Field("sprintDelay", &FPSRigidBodyWalker::sprintDelay);
  t.Field("staminaForSprint", &FPSRigidBodyWalker::staminaForSprint);
  t.Field("sprintRegenTime", &FPSRigidBodyWalker::sprintRegenTime);
  t.Field("sprintRegenWait", &FPSRigidBodyWalker::sprintRegenWait);
  t.Field("sprintReload", &FPSRigidBodyWalker::sprintReload);
  t.Field("holdBreathDuration", &FPSRigidBodyWalker::holdBreathDuration);
  t.Field("drownDamage", &FPSRigidBodyWalker::drownDamage);
  t.Field("drownDamageInterval", &FPSRigidBodyWalker::drownDamageInterval);
  t.Field("slopeLimit", &FPSRigidBodyWalker::slopeLimit);
  t.Field("standingCapsuleheight", &FPSRigidBodyWalker::standingCapsuleheight);
  t.Field("crouchingCapsuleHeight", &FPSRigidBodyWalker::crouchingCapsuleHeight);
  t.Field("proneCapsuleHeight", &FPSRigidBodyWalker::proneCapsuleHeight);
  t.Field("standingCamHeight", &FPSRigidBodyWalker::standingCamHeight);
  t.Field("crouchingCamHeight", &FPSRigidBodyWalker::crouchingCamHeight);
  t.Field("proneCamHeight", &FPSRigidBodyWalker::proneCamHeight);
  t.Field("allowSprinting", &FPSRigidBodyWalker::allowSprinting);
  t.Field("allowJumping", &FPSRigidBodyWalker::allowJumping);
  t.Field("allowCrouch", &FPSRigidBodyWalker::allowCrouch);
  t.Field("allowProne", &FPSRigidBodyWalker::allowProne);
  t.Field("allowLeaning", &FPSRigidBodyWalker::allowLeaning);
  t.Field("forwardSprintOnly", &FPSRigidBodyWalker::forwardSprintOnly);
  t.Field("limitedSprint", &FPSRigidBodyWalker::limitedSprint);
  t.Field("canWaterJump", &FPSRigidBodyWalker::canWaterJump);
  t.Field("leanDistance", &FPSRigidBodyWalker::leanDistance);
  t.Field("groundMask", &FPSRigidBodyWalker::groundMask);
  t.Field("cameraObj", &FPSRigidBodyWalker::cameraObj);
  t.Field("crouchtrue", &FPSRigidBodyWalker::crouchtrue);
  t.Field("crouchfalse", &FPSRigidBodyWalker::crouchfalse);
  t.Field("leanObj", &FPSRigidBodyWalker::leanObj);
  t.Field("leanCol", &FPSRigidBodyWalker::leanCol);
  t.Field("jumpfx", &FPSRigidBodyWalker::jumpfx);
  t.Field("landfx", &FPSRigidBodyWalker::landfx);
  t.Field("catchBreath", &FPSRigidBodyWalker::catchBreath);
  t.Field("landDirt", &FPSRigidBodyWalker::landDirt);
  t.Field("landWood", &FPSRigidBodyWalker::landWood);
  t.Field("landMetal", &FPSRigidBodyWalker::landMetal);
  t.Field("landStone", &FPSRigidBodyWalker::landStone);
  t.Field("landWater", &FPSRigidBodyWalker::landWater);
  t.Field("playerHeightMod", &FPSRigidBodyWalker::playerHeightMod);
  // Runtime state: input, speed and posture as the walker computes them.
  t.State("inputX", &FPSRigidBodyWalker::inputX);
  t.State("inputY", &FPSRigidBodyWalker::inputY);
  t.State("speed", &FPSRigidBodyWalker::speed);
  t.State("grounded", &FPSRigidBodyWalker::grounded);
  t.State("crouched", &FPSRigidBodyWalker::crouched);
  t.State("prone", &FPSRigidBodyWalker::prone);
  t.State("proneMove", &FPSRigidBodyWalker::proneMove);
  t.State("moving", &FPSRigidBodyWalker::moving);
  t.State("proneRisen", &FPSRigidBodyWalker::proneRisen);
  t.State("sprintActive", &FPSRigidBodyWalker::sprintActive);
  t.State("canRun", &FPSRigidBodyWalker::canRun);
  t.State("cancelSprint", &FPSRigidBodyWalker::cancelSprint);
  t.State("sprintStopTime", &FPSRigidBodyWalker::sprintStopTime);
  // Runtime state: held objects, ladders, water and breath.
  t.State("holdingObject", &FPSRigidBodyWalker::holdingObject);
  t.State("hideWeapon", &FPSRigidBodyWalker::hideWeapon);
  t.State("dropTime", &FPSRigidBodyWalker::dropTime);
  t.State("lowerGunForClimb", &FPSRigidBodyWalker::lowerGunForClimb);
  t.State("lowerGunForSwim", &FPSRigidBodyWalker::lowerGunForSwim);
  t.State("climbing", &FPSRigidBodyWalker::climbing);
  t.State("inWater", &FPSRigidBodyWalker::inWater);
  t.State("swimming", &FPSRigidBodyWalker::swimming);
  t.State("belowWater", &FPSRigidBodyWalker::belowWater);
  t.State("holdingBreath", &FPSRigidBodyWalker::holdingBreath);
  t.State("drowning", &FPSRigidBodyWalker::drowning);
  // Runtime state: jumps, falls, stamina, lean and the smoothed camera height.
  t.State("jumping", &FPSRigidBodyWalker::jumping);
  t.State("falling", &FPSRigidBodyWalker::falling);
  t.State("fallStartLevel", &FPSRigidBodyWalker::fallStartLevel);
  t.State("fallingDistance", &FPSRigidBodyWalker::fallingDistance);
  t.State("airTime", &FPSRigidBodyWalker::airTime);
  t.State("landStartTime", &FPSRigidBodyWalker::landStartTime);
  t.State("staminaForSprintAmt", &FPSRigidBodyWalker::staminaForSprintAmt);
  t.State("staminaDepleted", &FPSRigidBodyWalker::staminaDepleted);
  t.State("leanAmt", &FPSRigidBodyWalker::leanAmt);
  t.State("leanPos", &FPSRigidBodyWalker::leanPos);
  t.State("midPos", &FPSRigidBodyWalker::midPos);
  t.State("camDampTime", &FPSRigidBodyWalker::camDampTime);
  // Runtime state: speed factors and the ground under the player.
  t.State("zoomSpeedAmt", &FPSRigidBodyWalker::zoomSpeedAmt);
  t.State("crouchSpeedAmt", &FPSRigidBodyWalker::crouchSpeedAmt);
  t.State("proneSpeedAmt", &FPSRigidBodyWalker::proneSpeedAmt);
  t.State("backSpeedAmt", &FPSRigidBodyWalker::backSpeedAmt);
  t.State("strafeSpeedAmt", &FPSRigidBodyWalker::strafeSpeedAmt);
  t.State("surfaceType", &FPSRigidBodyWalker::surfaceType);
  t.State("groundNormal", &FPSRigidBodyWalker::groundNormal);
  t.State("groundAngle", &FPSRigidBodyWalker::groundAngle);
  t.State("lastFallHeight", &FPSRigidBodyWalker::lastFallHeight);
  // These two can also be reached by name, so they must cope with being called outside the usual
  // frame order.
  t.Method("CalculateFallingDamage", &FPSRigidBodyWalker::CalculateFallingDamage);
  t.Method("StopSprint", &FPSRigidBodyWalker::StopSprint);
}

}  // namespace game
