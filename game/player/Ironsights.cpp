/*
 * Drives the aiming look of the view from two facts, whether the player is zoomed and whether the
 * walker can run. Start finds its partners through the CameraControl on the same object and the
 * mouse look on the parent; Update then sets look sensitivity, the smoothed sideways amount, the
 * field of view and the weapon pivot's position. Each of these parts is skipped when its component
 * is absent.
 */
#include "game/player/Ironsights.h"

#include <cmath>

#include "engine/runtime/Game.h"
#include "engine/core/Transform.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Camera.h"
#include "game/player/CameraControl.h"
#include "game/player/FPSPlayer.h"
#include "game/player/FPSRigidBodyWalker.h"
#include "game/player/SmoothMouseLook.h"
#include "game/weapons/WeaponBehavior.h"

namespace game {
using engine::Vector3;

void Ironsights::Start() {
  if (auto* cc = GetComponent<CameraControl>(); cc && cc->playerObj) {
    player_ = cc->playerObj->GetComponent<FPSPlayer>();
    walker_ = cc->playerObj->GetComponent<FPSRigidBodyWalker>();
  }
  if (engine::Transform* p = transform()->parent()) look_ = p->gameObject()->GetComponent<SmoothMouseLook>();
  camera_ = GetComponent<engine::Camera>();
  // The pivot's placed position is kept as the origin, so the pose positions are offsets from it.
  if (weaponPivot) basePosition_ = weaponPivot->transform()->localPosition();
}

void Ironsights::Update() {
  const float dt = engine::Time::deltaTime();
  // The field of view uses unscaled time and so changes at the same pace when game time is slowed;
  // the sideways amount and weapon pose follow game time.
  const float realDt = engine::Time::unscaledDeltaTime();
  const bool nowZoomed = player_ && player_->zoomed;
  const bool running = walker_ && walker_->canRun;
  // Acts only when the aiming state changes, so a sensitivityAmt set elsewhere is not overwritten
  // every frame. This must come before zoomed is updated below.
  if (look_ && nowZoomed != zoomed) {
    // Slower look through the sights; the working value comes back when they come down.
    look_->sensitivityAmt = nowZoomed ? look_->sensitivity * zoomSensitivity : look_->sensitivity;
  }
  zoomed = nowZoomed;
  if (look_) {
    // The clamp limits the target to 0.05 either way, however fast the view turns: a delta of 4
    // gives 0.02, a delta of 30 gives 0.05.
    const float target = engine::Clamp(look_->horizontalDelta, -10.0f, 10.0f) * 0.005f;
    side = engine::Lerp(side, target, dt * 8);
  }
  if (camera_) {
    // Aiming wins over running, here and in the pose below.
    const float fov = zoomed ? zoomFov : running ? sprintFov : defaultFov;
    camera_->fieldOfView = engine::Lerp(camera_->fieldOfView, fov, realDt * fovSmoothSpeed);
  }
  if (weaponPivot) {
    const Vector3 pose = zoomed ? zoomPosition : running ? sprintPosition : unzoomPosition;
    // The switch and climb drops add up: with switchDrop at 0.35, both at 1 lower the pivot by
    // 0.7. A negative jumpAmt lowers it further.
    const Vector3 target =
        basePosition_ + pose + Vector3(0, jumpAmt - switchMove * switchDrop - climbMove * switchDrop, 0);
    engine::Transform* t = weaponPivot->transform();
    t->SetLocalPosition(engine::Lerp(t->localPosition(), target, dt * poseSmoothSpeed));
  }
}

TOVAK_REGISTER(Ironsights, engine::Component) {
  // Placed after HeadBob (-35) in the update order.
  t.ExecutionOrder(-20);
  t.Field("zoomMode", &Ironsights::zoomMode);
  t.Field("reloading", &Ironsights::reloading);
  t.Field("jumpAmt", &Ironsights::jumpAmt);
  t.Field("switchMove", &Ironsights::switchMove);
  t.Field("climbMove", &Ironsights::climbMove);
  t.Field("rollReturnSpeed", &Ironsights::rollReturnSpeed);
  t.Field("rollReturnSpeedSwim", &Ironsights::rollReturnSpeedSwim);
  t.Field("sprintStrafeRoll", &Ironsights::sprintStrafeRoll);
  t.Field("walkStrafeRoll", &Ironsights::walkStrafeRoll);
  t.Field("lookRoll", &Ironsights::lookRoll);
  t.Field("btLookRoll", &Ironsights::btLookRoll);
  t.Field("swimLookRoll", &Ironsights::swimLookRoll);
  t.Field("defaultFov", &Ironsights::defaultFov);
  t.Field("zoomFov", &Ironsights::zoomFov);
  t.Field("sprintFov", &Ironsights::sprintFov);
  t.Field("fovSmoothSpeed", &Ironsights::fovSmoothSpeed);
  t.Field("zoomSensitivity", &Ironsights::zoomSensitivity);
  t.Field("weaponPivot", &Ironsights::weaponPivot);
  t.Field("unzoomPosition", &Ironsights::unzoomPosition);
  t.Field("zoomPosition", &Ironsights::zoomPosition);
  t.Field("sprintPosition", &Ironsights::sprintPosition);
  t.Field("poseSmoothSpeed", &Ironsights::poseSmoothSpeed);
  t.Field("switchDrop", &Ironsights::switchDrop);
  // Runtime state: the smoothed sideways look and the aiming state last seen.
  t.State("side", &Ironsights::side);
  t.State("zoomed", &Ironsights::zoomed);
  // Runtime state: the held weapon, set by the weapon holder.
  t.State("gun", &Ironsights::gun);
  t.State("gunObj", &Ironsights::gunObj);
  t.State("WeaponBehaviorComponent", &Ironsights::WeaponBehaviorComponent);
}

}  // namespace game
