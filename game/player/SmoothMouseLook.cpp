/*
 * Turns look input into yaw and pitch angles and applies them to the pivot's rotation. Start
 * records the upright start orientation; Update then handles the cursor, lets AccumulateInput
 * update the angles and quaternions, and lets TurnPivot apply them. Other components steer it
 * through public fields: WeaponPivot sets dzAiming, and the recoil offsets are added on top of the
 * input angles.
 */
#include "game/player/SmoothMouseLook.h"

#include <cmath>

#include "engine/runtime/Game.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Reflect.h"
#include "game/player/CameraControl.h"
#include "game/player/InputControl.h"

namespace game {
using engine::Quaternion;
using engine::Vector3;

float SmoothMouseLook::ClampAngle(float angle, float min, float max) {
  if (!std::isfinite(angle)) return engine::Clamp(0.0f, min, max);
  // fmod comes first, so 370 becomes 10 and -370 becomes -10 before the limits apply; 100 with
  // limits of -85 and 85 gives 85.
  return engine::Clamp(std::fmod(angle, 360.0f), min, max);
}

void SmoothMouseLook::Start() {
  if (!playerObj)
    if (auto* cam = GetComponentInChildren<CameraControl>(true)) playerObj = cam->playerObj;
  if (playerObj && !InputComponent) InputComponent = playerObj->GetComponent<InputControl>();
  if (auto* rb = GetComponent<engine::Rigidbody>()) rb->freezeRotation = true;
  myTransform = transform();
  // The pivot's parent gives the start orientation; once the rig's template root is gone
  // the pivot stands alone and its own world pose (which kept the root's) serves.
  const engine::Transform* basis = transform()->parent() ? transform()->parent() : transform();
  const Vector3 e = basis->eulerAngles();
  // Roll is left out so that the view starts level even on a tilted basis.
  originalRotation = engine::Euler(e.x, e.y, 0);
  // sensitivityAmt is the working value that the look and the weapon pivot multiply by; a later
  // change to sensitivity alone has no effect.
  sensitivityAmt = sensitivity;
  game().input().cursorVisible = false;
}

void SmoothMouseLook::Update() {
  const float timeScale = engine::Time::timeScale();
  auto& input = game().input();
  // Returning here keeps the angles still during a pause and also guards the division by the time
  // scale in TurnPivot.
  if (timeScale <= 0 || engine::Time::smoothDeltaTime() <= 0) {
    input.lockState = engine::CursorLockMode::None;
    input.cursorVisible = true;
    return;
  }
  input.lockState = engine::CursorLockMode::Locked;
  input.cursorVisible = false;
  // Runs in third person too, so the angles and quaternions stay current although the pivot is not
  // turned here.
  AccumulateInput(timeScale);
  if (thirdPerson) return;  // the camera controller turns the view
  TurnPivot(timeScale);
}

void SmoothMouseLook::AccumulateInput(float timeScale) {
  const float lookX = InputComponent ? InputComponent->lookX : 0.0f;
  const float lookY = InputComponent ? InputComponent->lookY : 0.0f;
  const float oldYaw = rotationX;
  // During dead-zone aiming the same input swings the weapon in WeaponPivot, so it must not turn
  // the view as well.
  if (!dzAiming) {
    rotationX += lookX * sensitivityAmt * timeScale;
    if (invertVerticalLook)
      rotationY -= lookY * sensitivityAmt * timeScale;
    else
      rotationY += lookY * sensitivityAmt * timeScale;
  }
  // A recoil offset that the input would carry past the limit is folded into the angle.
  if (maximumY - lookY * sensitivityAmt * timeScale < recoilY) {
    // Moving the offset into the angle keeps their sum: 60 + 4 becomes 64 + 0, so the fold itself
    // causes no jump.
    rotationY += recoilY;
    recoilY = 0;
  }
  if (maximumX - lookX * sensitivityAmt * timeScale < recoilX) {
    rotationX += recoilX;
    recoilX = 0;
  }
  rotationX = ClampAngle(rotationX, minimumX, maximumX);
  // The limits shift by the recoil so that the sum stays in range: with recoilY at 5, rotationY is
  // held to -90..80 and the sum to -85..85.
  rotationY = ClampAngle(rotationY, minimumY - recoilY, maximumY - recoilY);
  inputY = rotationY + recoilY;
  xQuaternion = engine::AngleAxis(rotationX + recoilX, Vector3(0, 1, 0));
  yQuaternion = engine::AngleAxis(rotationY + recoilY, Vector3(-1, 0, 0));
  // The yaw can wrap in ClampAngle, so a plain difference would jump: from 359 to 362, stored as
  // 2, the turn is 3 and not -357.
  horizontalDelta = engine::DeltaAngle(oldYaw, rotationX);
}

void SmoothMouseLook::TurnPivot(float timeScale) {
  engine::Transform* t = myTransform ? myTransform.get() : transform();
  // Yaw is applied before pitch in the local frame, so the pitch axis follows the yaw.
  const Quaternion target = originalRotation * xQuaternion * yQuaternion;
  // For 0.1 seconds after playerMovedTime the pivot takes the target directly, without smoothing.
  if (engine::Time::time() > playerMovedTime + 0.1f) {
    // Divided by the time scale so the smoothing keeps its real-time pace in bullet time.
    const float k = smoothSpeed * engine::Time::smoothDeltaTime() * 60.0f / timeScale;
    // At 60 frames per second k is 0.35 * (1/60) * 60 / 1 = 0.35; at half time scale the halved
    // delta and the division cancel out to 0.35 again.
    t->SetRotation(engine::Slerp(t->rotation(), target, k));
  } else {
    t->SetRotation(target);
  }
  const Vector3 e = t->eulerAngles();
  // Interpolating between two orientations can bring in roll, so it is removed after either
  // branch.
  t->SetRotation(engine::Euler(e.x, e.y, 0));
}

TOVAK_REGISTER(SmoothMouseLook, engine::Component) {
  t.ExecutionOrder(-60);
  t.Field("sensitivity", &SmoothMouseLook::sensitivity);
  t.Field("sensitivityAmt", &SmoothMouseLook::sensitivityAmt);
  t.Field("minimumX", &SmoothMouseLook::minimumX);
  t.Field("maximumX", &SmoothMouseLook::maximumX);
  t.Field("minimumY", &SmoothMouseLook::minimumY);
  t.Field("maximumY", &SmoothMouseLook::maximumY);
  t.Field("rotationX", &SmoothMouseLook::rotationX);
  t.Field("rotationY", &SmoothMouseLook::rotationY);
  t.Field("smoothSpeed", &SmoothMouseLook::smoothSpeed);
  t.Field("playerMovedTime", &SmoothMouseLook::playerMovedTime);
  t.Field("recoilX", &SmoothMouseLook::recoilX);
  t.Field("recoilY", &SmoothMouseLook::recoilY);
  t.Field("dzAiming", &SmoothMouseLook::dzAiming);
  t.Field("invertVerticalLook", &SmoothMouseLook::invertVerticalLook);
  t.Field("thirdPerson", &SmoothMouseLook::thirdPerson);
  t.Field("tpIdleCamRotate", &SmoothMouseLook::tpIdleCamRotate);
  // Runtime state: what the look finds for itself and computes each frame.
  t.State("InputComponent", &SmoothMouseLook::InputComponent);
  t.State("playerObj", &SmoothMouseLook::playerObj);
  t.State("myTransform", &SmoothMouseLook::myTransform);
  t.State("originalRotation", &SmoothMouseLook::originalRotation);
  t.State("xQuaternion", &SmoothMouseLook::xQuaternion);
  t.State("yQuaternion", &SmoothMouseLook::yQuaternion);
  t.State("inputY", &SmoothMouseLook::inputY);
  t.State("horizontalDelta", &SmoothMouseLook::horizontalDelta);
  t.Method("ClampAngle", &SmoothMouseLook::ClampAngleMethod);
}

}  // namespace game
