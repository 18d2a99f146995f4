/*
 * Each frame Update reads the camera toggle, smooths a follow point on the player and then runs
 * either the first-person steps or ThirdPerson. FollowTarget has to come before both, since it
 * computes the camPos they build on. thirdPersonActive picks the branch, while tpState tells
 * whether the third-person setup has been done, so each branch runs its changeover once, on the
 * first frame after a switch. The view angles pass between this class and SmoothMouseLook through
 * rotationX and rotationY, which keeps the heading continuous across a switch.
 */
#include "game/player/CameraControl.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animation.h"
#include "engine/anim/AnimationClip.h"
#include "engine/runtime/Game.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/Reflect.h"
#include "game/player/FPSPlayer.h"
#include "game/player/FPSRigidBodyWalker.h"
#include "game/player/HeadBob.h"
#include "game/player/InputControl.h"
#include "game/player/Ironsights.h"
#include "game/player/SmoothMouseLook.h"
#include "game/player/WeaponSway.h"

namespace game {
using engine::Quaternion;
using engine::Time;
using engine::Transform;
using engine::Vector3;

namespace {
// Press shorter than this on the camera toggle is a tap; longer holds orbit the camera.
constexpr float kToggleTap = 0.2f;
// A scripted move makes the follow snap for this long.
constexpr float kMovedSnapTime = 0.75f;
}  // namespace

float CameraControl::ClampAngle(float angle, float min, float max) {
  return SmoothMouseLook::ClampAngle(angle, min, max);
}

float CameraControl::AdjustLineOfSight(Vector3 origin, Vector3 dir) const {
  const Vector3 d = engine::Normalized(dir);
  // Without a zoom distance or a direction there is nothing to cast along, so no correction is
  // made.
  if (zoomDistance <= 0 || engine::SqrMagnitude(d) == 0) return 0;
  engine::RaycastHit hit;
  // The result is an offset to add to the zoom distance, not a distance itself. With zoomDistance
  // 5, a hit at 3 and padding -0.5 it is 3 - 5 - 0.5 = -2.5, which brings the camera to 2.5 from
  // the origin once the smoothing settles.
  if (engine::Physics::SphereCast(origin, sphereSizeTpCol, d, hit, zoomDistance, clipMask,
                                  engine::QueryTriggerInteraction::Ignore))
    return hit.distance - zoomDistance + rayTestPadding;
  return 0;
}

void CameraControl::Start() {
  if (playerObj) {
    player_ = playerObj->GetComponent<FPSPlayer>();
    walker_ = playerObj->GetComponent<FPSRigidBodyWalker>();
    input_ = playerObj->GetComponent<InputControl>();
    // Both points start at the player, so the follow does not sweep in from the world origin.
    tempLerpPos = targetPos = playerObj->transform()->position();
  }
  ironsights_ = GetComponent<Ironsights>();
  // The mouse look sits on the parent, the pivot; a camera without a parent runs without it, and
  // later uses of look_ test for that.
  if (Transform* p = transform()->parent()) look_ = p->gameObject()->GetComponent<SmoothMouseLook>();
  if (weaponObj) sway_ = weaponObj->GetComponentInChildren<WeaponSway>(true);
  anim_ = GetComponent<engine::Animation>();
  AddBuiltInClips();
  offsetAmt = offset;
  zoomDistance = 0;
  // The dip armed by the level start counts from the level's first frame.
  landStartTime = Time::time();
  lastActionTime_ = Time::time();
}

// The jump and landing nods of the camera, when the scene brings no clips of its own.
void CameraControl::AddBuiltInClips() {
  if (!anim_) return;
  auto add = [this](const char* name, std::vector<engine::Keyframe> keys) {
    // A clip of the same name that the scene supplies wins over the built-in one.
    if (anim_->state(name)) return;
    engine::AnimationClip clip(name, 0, engine::WrapMode::Once);
    // The clip writes CameraPitchAmt, which Roll turns into camera pitch. Both curves end at 0, so
    // a finished nod adds no more.
    clip.SetFieldCurve("", "CameraControl", "CameraPitchAmt", engine::AnimationCurve(std::move(keys)));
    anim_->AddClip(std::move(clip));
  };
  add("CameraJump", {{0, 0, 0, 0}, {0.12f, -0.8f, 0, 0}, {0.3f, 0.5f, 0, 0}, {0.45f, 0, 0, 0}});
  add("CameraLand", {{0, 0, 0, 0}, {0.08f, 1.4f, 0, 0}, {0.35f, 0, 0, 0}});
}

void CameraControl::Update() {
  const float ts = Time::timeScale();
  const float dt = Time::deltaTime();
  const float now = Time::time();
  // A paused or zero-length frame is skipped whole: ThirdPerson divides by the time scale, and the
  // smoothing needs a positive time step.
  if (!(ts > 0 && dt > 0 && Time::smoothDeltaTime() > 0 && now > 0) || !playerObj) return;
  CameraToggle(now);
  FollowTarget(now, dt);
  if (!thirdPersonActive) {
    FirstPerson(now);
    Roll(dt);
    LandingDip(now, dt);
  } else {
    ThirdPerson(now, dt);
  }
}

// Tells a tap from a hold. A press in first person switches to third person at once and counts as
// used. In third person a press at 10.0 released at 10.1 starts the return to first person; one
// held past 10.2 orbits instead, and its release only ends the orbit. tpPressState is true once
// the press has been used up.
void CameraControl::CameraToggle(float now) {
  if (!allowThirdPerson || !input_) return;
  if (input_->toggleCameraDown) {
    tpPressTime = now;
    tpPressState = false;
    if (!thirdPersonActive) {
      thirdPersonActive = true;
      tpPressState = true;
    }
  }
  if (input_->toggleCameraHold) {
    if (now - tpPressTime > kToggleTap) rotating = true;
    return;
  }
  // This part runs on every frame without the key held, so it needs both the time limit and
  // tpPressState to act just once per tap.
  if (now - tpPressTime < kToggleTap && !tpPressState) {
    if (thirdPersonActive)
      tpSwitching = true;
    else
      thirdPersonActive = true;
  }
  rotating = false;
  if (idleRotating) rotated = false;
  tpPressState = true;
}

bool CameraControl::CameraClipPlaying() const { return anim_ && anim_->isPlaying(); }

void CameraControl::FollowTarget(float now, float dt) {
  // Clears what an ended or interrupted clip left behind; otherwise Roll would go on adding it
  // every frame.
  if (!CameraClipPlaying()) CameraYawAmt = CameraPitchAmt = CameraRollAmt = 0;
  const Transform* p = playerObj->transform();
  targetPos = p->position();
  if (!thirdPersonActive && walker_) targetPos += p->right() * walker_->leanPos;
  // A smoothing time of 0 makes the follow point jump along with the player, instead of gliding
  // across the level after a scripted move. While movingTime is still 0, the first 0.75 seconds of
  // game time snap too. Afterwards the smoothing time grows by one per second, so it reaches the
  // default 0.075 in 0.075 seconds.
  if (now < movingTime + kMovedSnapTime) {
    lerpSpeedAmt = 0;
  } else {
    // A player standing alone in the scene (its template root dissolved) is followed with
    // the normal smoothing; one still inside a rig is followed almost rigidly.
    const bool standsAlone = !p->parent() && player_ && player_->removeTemplateRoot;
    lerpSpeedAmt = engine::MoveTowards(lerpSpeedAmt, standsAlone ? camSmoothSpeed : 0.01f, dt);
  }
  tempLerpPos = engine::SmoothDamp(tempLerpPos, targetPos, followVelocity_, lerpSpeedAmt, Time::smoothDeltaTime());
  if (thirdPersonActive) {
    camPos = tempLerpPos;
    return;
  }
  // Without a head-bob component the camera still sits at the movement's eye height.
  if (!GetComponent<HeadBob>() && walker_) dampOriginY = walker_->midPos;
  // The sideways offset follows the player's right axis, but the height is added along the world's
  // up axis.
  camPos = tempLerpPos + p->right() * dampOriginX + Vector3(0, dampOriginY, 0);
}

void CameraControl::FirstPerson(float now) {
  Transform* pivot = transform()->parent();
  // Runs once after third person ends. The orbit's angles are written to pivot and camera and then
  // handed to the mouse look, so the first-person view starts where the orbit was facing.
  if (tpState) {
    if (look_) {
      look_->playerMovedTime = now;
      look_->SetEnabled(false);
    }
    const Quaternion r = engine::Euler(-vertical, horizontal, 0);
    if (pivot) pivot->SetRotation(r);
    transform()->SetRotation(r);
    if (look_) {
      look_->SetEnabled(true);
      look_->rotationX = horizontal;
      look_->rotationY = vertical;
      // The vertical angle taken over already includes recoilY, so leaving the recoil in place
      // would count it twice.
      look_->horizontalDelta = look_->recoilX = look_->recoilY = 0;
      look_->originalRotation = look_->xQuaternion = look_->yQuaternion = engine::IdentityQuaternion();
    }
    if (sway_) {
      sway_->SetEnabled(true);
      sway_->swayAmtX = sway_->swayAmtY = 0;
    }
    tpState = false;
  }
  // The pivot moves first: moving the parent after the camera would carry the camera away from
  // camPos.
  if (pivot) pivot->SetPosition(camPos);
  transform()->SetPosition(camPos);
  if (look_) look_->thirdPerson = false;
}

void CameraControl::Roll(float dt) {
  const Ironsights* iron = ironsights_.get();
  // A camera without an aiming component rolls with the aiming component's defaults.
  const float rollReturnSpeed = iron ? iron->rollReturnSpeed : 4,
              rollReturnSpeedSwim = iron ? iron->rollReturnSpeedSwim : 2;
  const float sprintStrafeRoll = iron ? iron->sprintStrafeRoll : 2, walkStrafeRoll = iron ? iron->walkStrafeRoll : 1;
  const float lookRoll = iron ? iron->lookRoll : 1, btLookRoll = iron ? iron->btLookRoll : 1;
  const float swimLookRoll = iron ? iron->swimLookRoll : 1;
  const float ts = Time::timeScale();
  if (Time::timeSinceLevelLoad() < 1)
    returnSpeedAmt = 32;  // level the view quickly at the start
  else
    returnSpeedAmt = viewUnderwater ? rollReturnSpeedSwim : rollReturnSpeed;
  // The turning roll depends on the time scale. At 0.5, with a factor of 1, it is -500 when the
  // player can run and -250 otherwise. At full speed the running case gives 0, so only strafing
  // and leaning roll the view there.
  if (walker_ && walker_->canRun) {
    rollAmt = sprintStrafeRoll;
    lookRollAmt = (1 - ts) * -1000 * btLookRoll;
  } else {
    rollAmt = walkStrafeRoll;
    if (viewUnderwater)
      lookRollAmt = swimLookRoll * -100;
    else if (ts < 1)
      lookRollAmt = (1 - ts) * -500 * btLookRoll;
    else
      lookRollAmt = lookRoll * -100;
  }
  Transform* cam = transform();
  // Each frame pulls the camera part of the way back to level, and the terms below push it out
  // again by amounts scaled with the same dt * returnSpeedAmt. The two balance: steady strafing
  // with inputX 1 and rollAmt 1 settles near 1 degree of roll, and returnSpeedAmt only changes how
  // fast it gets there. Dropping either side would let the roll build up or vanish.
  cam->SetLocalRotation(engine::Slerp(cam->localRotation(), engine::IdentityQuaternion(), dt * returnSpeedAmt));
  const Vector3 e = cam->localEulerAngles();
  const float lean = walker_ ? walker_->leanAmt : 0.0f;
  const float inputX = walker_ ? walker_->inputX : 0.0f;
  const float side = ironsights_ ? ironsights_->side : 0.0f;
  const float x = e.x - bobAngles.x + CameraPitchAmt * 75 * dt;
  const float y = e.y + bobAngles.y + CameraYawAmt * 75 * dt;
  const float z = e.z - bobAngles.z + CameraRollAmt * 75 * dt - 3 * lean * dt * returnSpeedAmt -
                  inputX * rollAmt * dt * returnSpeedAmt - side * lookRollAmt * dt * returnSpeedAmt;
  cam->SetLocalEulerAngles(Vector3(x, y, z));
}

void CameraControl::LandingDip(float now, float dt) {
  // Measured before landStartTime may be renewed below, so a dip begins on the frame after the
  // landing is noticed.
  landElapsedTime = now - landStartTime;
  const float falling = walker_ ? walker_->fallingDistance : 0.0f;
  const bool jumping = walker_ && walker_->jumping;
  // landState means the dip of this landing has been started, which keeps standing still from
  // restarting it. It is cleared in the air, and only after the previous dip has run out, so a
  // quick hop during a dip does not start another.
  if (falling < 1.25f && !jumping) {
    if (!landState) {
      landStartTime = now;
      landState = true;
    }
  } else if (landElapsedTime >= landTime) {
    landState = false;
  }
  // With the defaults the value falls by 20 per second for 0.175 seconds, to about -3.5, and then
  // climbs back. Uneven frame times can leave a small remainder, which the reset to 0 after
  // landTime removes.
  if (landElapsedTime < landTime) {
    // Down during the first half of the dip, back up during the second.
    if (landElapsedTime < landTime * 0.5f)
      landValue -= landAmt * dt;
    else
      landValue += landAmt * dt;
  } else {
    landValue = 0;
  }
  const bool aiming = player_ && player_->zoomed;
  // A dip of -3.5 lowers the weapon by about 0.036, and by half of that while aiming.
  gunDown = landValue / (aiming ? 192.0f : 96.0f);
  if (ironsights_) ironsights_->jumpAmt = now - movingTime > kMovedSnapTime ? gunDown : 0.0f;
}

// Moving, firing, throwing and aiming count as action; turning the view does not.
bool CameraControl::PlayerActs() const {
  if (!input_) return false;
  return input_->moveX != 0 || input_->moveY != 0 || input_->fireHold || input_->grenadeHold || input_->zoomHold ||
         (player_ && player_->zoomed);
}

void CameraControl::IdleOrbit(float now, float dt) {
  if (PlayerActs()) lastActionTime_ = now;
  const bool wasIdle = idleRotating;
  // Holding the toggle to orbit by hand suspends the idle orbit. With the default delay and a last
  // action at 20 seconds, it begins just after 26.
  idleRotating = !rotating && now - lastActionTime_ > idleRotateDelay;
  if (look_) look_->tpIdleCamRotate = idleRotating;
  if (idleRotating && look_) {
    // The orbit turns the mouse look's own angle, which ThirdPerson reads back into horizontal
    // later in the same frame.
    look_->rotationX = ClampAngle(look_->rotationX + idleRotateSpeed * dt, look_->minimumX, look_->maximumX);
    rotated = true;
  }
  if (wasIdle && !idleRotating) angleState = true;
}

void CameraControl::ThirdPerson(float now, float dt) {
  Transform* cam = transform();
  // A camera without a parent acts as its own pivot and takes the free-orbit branch at the end.
  Transform* pivot = cam->parent() ? cam->parent() : cam;
  const float sdt = Time::smoothDeltaTime();
  const float ts = Time::timeScale();
  // Entry into third person, run once. Heading and rotation come from the pivot, so the view
  // starts where the player was looking. For a player who cannot run, the distance starts at 0.65
  // - 0.2 = 0.45 and eases out to half of maxZoom, 5 by default.
  if (!tpState) {
    if (look_) {
      look_->playerMovedTime = now;
      look_->rotationX = pivot->eulerAngles().y;
    }
    camRotation = pivot->rotation();
    currentDistance = 0;
    smoothedDistance = tpModeSwitchZoomDist - (walker_ && walker_->canRun ? 1.0f : 0.2f);
    zoomDistance = maxZoom * 0.5f;
    if (sway_) sway_->SetEnabled(false);
    tpState = true;
  }
  IdleOrbit(now, dt);
  if (look_) {
    look_->thirdPerson = true;
    horizontal = look_->rotationX;
    vertical = ClampAngle(look_->rotationY + look_->recoilY, verticalMin, verticalMax);
  }
  horizontal = ClampAngle(horizontal, -360, 360);
  smoothedDistance = engine::Lerp(smoothedDistance, zoomDistance, sdt * 9);
  const Vector3 up = playerObj->transform()->up();
  const Vector3 origin = camPos + up * (offsetAmt.y * 1.25f);
  // Dividing by the time scale cancels the slow motion already contained in the delta time: at 60
  // frames per second the blend stays 0.35 a frame at any time scale.
  camRotation = engine::Slerp(camRotation, engine::Euler(-vertical, horizontal, 0), sdt * 0.35f * 60 / ts);
  // The side offset is divided by the distance because the direction is multiplied by it again
  // below: 0.45 at distance 5 gives 0.09, and 0.09 × 5 is 0.45 once more. The shoulder offset thus
  // stays the same at every zoom while nothing blocks the view. At distance 0 the last direction
  // is kept, which avoids a division by zero.
  if (smoothedDistance != 0)
    direction = camRotation * (Vector3(0, 0, -1) - Vector3(1, 0, 0) * (offsetAmt.x / smoothedDistance));
  if (tpSwitching) {
    offsetAmt.x = engine::Lerp(offsetAmt.x, 0.0f, sdt * 6);
    offsetAmt.y = engine::Lerp(offsetAmt.y, fpZoomHeadHeight, sdt * 6);
    zoomDistance = tpModeSwitchZoomDist;
    currentDistance = engine::SmoothDamp(currentDistance, 0, currentDistanceVelocity_, 0.075f, sdt);
    // The easing only creeps toward its target, so arriving within 0.2 of it, below 0.85 by
    // default, counts as done. tpState stays true here, which makes FirstPerson run its changeover
    // on the next frame.
    if (smoothedDistance < tpModeSwitchZoomDist + 0.2f) {
      smoothedDistance = targetDistance = currentDistance = zoomDistance = 0;
      thirdPersonActive = false;
      tpSwitching = false;
    }
  } else {
    targetDistance = AdjustLineOfSight(origin, direction);
    // Limits how far the smoothing may lag when an obstacle appears: for a target of -2.5 the
    // value is at most -2 in that very frame. Moving back out has no such shortcut and is eased.
    currentDistance = std::min(targetDistance + 0.5f,
                               engine::SmoothDamp(currentDistance, targetDistance, distanceVelocity, 0.15f, sdt));
    offsetAmt = engine::Lerp(offsetAmt, offset, sdt * 6);
    const float wheel = input_ ? input_->mouseWheel : 0.0f;
    zoomDistance = engine::Clamp(zoomDistance - 5 * wheel, minZoom, maxZoom);
  }
  const Vector3 at = camPos + direction * (currentDistance + smoothedDistance) + up * offsetAmt.y;
  if (rotating || idleRotating || pivot == cam) {
    // The camera orbits on its own; the player keeps facing where he faced.
    cam->SetPosition(at);
    cam->SetRotation(camRotation);
  } else {
    // The pivot (and with it the player's heading) follows the camera.
    pivot->SetPosition(at);
    pivot->SetRotation(camRotation);
    // Removes the local offset and turn left by a free orbit, so the camera sits exactly on the
    // pivot again.
    cam->SetLocalPosition(Vector3(0, 0, 0));
    cam->SetLocalRotation(engine::IdentityQuaternion());
  }
  // A weapon parented to the camera turns with it already; any other has to copy the rotation.
  if (weaponObj && weaponObj->transform()->parent() != cam) weaponObj->transform()->SetRotation(cam->rotation());
}

TOVAK_REGISTER(CameraControl, engine::Component) {
  t.ExecutionOrder(-30);
  t.Field("playerObj", &CameraControl::playerObj);
  t.Field("weaponObj", &CameraControl::weaponObj);
  t.Field("gun", &CameraControl::gun);
  t.Field("bobAngles", &CameraControl::bobAngles);
  t.Field("returnSpeedAmt", &CameraControl::returnSpeedAmt);
  t.Field("landTime", &CameraControl::landTime);
  t.Field("landAmt", &CameraControl::landAmt);
  t.Field("dampOriginX", &CameraControl::dampOriginX);
  t.Field("allowThirdPerson", &CameraControl::allowThirdPerson);
  t.Field("camSmoothSpeed", &CameraControl::camSmoothSpeed);
  t.Field("movingTime", &CameraControl::movingTime);
  t.Field("horizontalRotateSpeed", &CameraControl::horizontalRotateSpeed);
  t.Field("verticalRotateSpeed", &CameraControl::verticalRotateSpeed);
  t.Field("offset", &CameraControl::offset);
  t.Field("minZoom", &CameraControl::minZoom);
  t.Field("maxZoom", &CameraControl::maxZoom);
  t.Field("verticalMin", &CameraControl::verticalMin);
  t.Field("verticalMax", &CameraControl::verticalMax);
  t.Field("sphereSizeTpCol", &CameraControl::sphereSizeTpCol);
  t.Field("rayTestPadding", &CameraControl::rayTestPadding);
  t.Field("distanceVelocity", &CameraControl::distanceVelocity);
  t.Field("fpZoomHeadHeight", &CameraControl::fpZoomHeadHeight);
  t.Field("tpModeSwitchZoomDist", &CameraControl::tpModeSwitchZoomDist);
  t.Field("viewUnderwater", &CameraControl::viewUnderwater);
  t.Field("clipMask", &CameraControl::clipMask);
  t.Field("idleRotateDelay", &CameraControl::idleRotateDelay);
  t.Field("idleRotateSpeed", &CameraControl::idleRotateSpeed);
  // Runtime state: camera motion, landing dip and smoothing as computed each frame.
  t.State("CameraYawAmt", &CameraControl::CameraYawAmt);
  t.State("CameraPitchAmt", &CameraControl::CameraPitchAmt);
  t.State("CameraRollAmt", &CameraControl::CameraRollAmt);
  t.State("landState", &CameraControl::landState);
  t.State("landStartTime", &CameraControl::landStartTime);
  t.State("landElapsedTime", &CameraControl::landElapsedTime);
  t.State("landValue", &CameraControl::landValue);
  t.State("gunDown", &CameraControl::gunDown);
  t.State("dampOriginY", &CameraControl::dampOriginY);
  t.State("lerpSpeedAmt", &CameraControl::lerpSpeedAmt);
  t.State("targetPos", &CameraControl::targetPos);
  t.State("tempLerpPos", &CameraControl::tempLerpPos);
  t.State("camPos", &CameraControl::camPos);
  t.State("rollAmt", &CameraControl::rollAmt);
  t.State("lookRollAmt", &CameraControl::lookRollAmt);
  t.State("offsetAmt", &CameraControl::offsetAmt);
  t.State("vertical", &CameraControl::vertical);
  t.State("horizontal", &CameraControl::horizontal);
  // Runtime state: third-person mode, orbit and distance.
  t.State("thirdPersonActive", &CameraControl::thirdPersonActive);
  t.State("tpState", &CameraControl::tpState);
  t.State("tpSwitching", &CameraControl::tpSwitching);
  t.State("tpPressTime", &CameraControl::tpPressTime);
  t.State("tpPressState", &CameraControl::tpPressState);
  t.State("rotating", &CameraControl::rotating);
  t.State("idleRotating", &CameraControl::idleRotating);
  t.State("rotated", &CameraControl::rotated);
  t.State("angleState", &CameraControl::angleState);
  t.State("zoomDistance", &CameraControl::zoomDistance);
  t.State("smoothedDistance", &CameraControl::smoothedDistance);
  t.State("targetDistance", &CameraControl::targetDistance);
  t.State("currentDistance", &CameraControl::currentDistance);
  t.State("camRotation", &CameraControl::camRotation);
  t.State("direction", &CameraControl::direction);
  // The member wrapper is registered because the static ClampAngle does not have a member-function
  // pointer type.
  t.Method("ClampAngle", &CameraControl::ClampAngleMethod);
  t.Method("AdjustLineOfSight", &CameraControl::AdjustLineOfSight);
}

}  // namespace game
