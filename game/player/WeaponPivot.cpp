/*
 * Swings the weapon by look input while dead-zone aiming is on and eases it back otherwise. Start
 * finds the look among the parents and, through its playerObj, the input and the player; without a
 * look, Update does nothing.
 */
#include "game/player/WeaponPivot.h"

#include "engine/runtime/Game.h"
#include "engine/core/Transform.h"
#include "engine/reflect/Reflect.h"
#include "game/player/FPSPlayer.h"
#include "game/player/InputControl.h"
#include "game/player/SmoothMouseLook.h"

namespace game {

void WeaponPivot::Start() {
  look_ = GetComponentInParent<SmoothMouseLook>();
  if (look_ && look_->playerObj) {
    input_ = look_->playerObj->GetComponent<InputControl>();
    player_ = look_->playerObj->GetComponent<FPSPlayer>();
  }
}

void WeaponPivot::Update() {
  if (!look_) return;
  if (input_ && input_->deadzonePress) deadzoneLooking = !deadzoneLooking;
  const bool on = deadzoneLooking || (deadzoneZooming && player_ && player_->zoomed);
  // Tells SmoothMouseLook to stop adding the input to its angles.
  look_->dzAiming = on;
  const float dt = engine::Time::deltaTime();
  if (on && input_) {
    // The same scale as the view's turn, so the weapon swings at the speed the view would have
    // turned.
    const float k = look_->sensitivityAmt * engine::Time::timeScale();
    // Clamping the stored angle means no excess builds up: 19 + 3 stays at 20, and reversing the
    // input moves the weapon at once.
    dzAngles.x = engine::Clamp(dzAngles.x + input_->lookX * k, -horizontalDZ, horizontalDZ);
    dzAngles.y = engine::Clamp(dzAngles.y + input_->lookY * k, -verticalDZ, verticalDZ);
  } else {
    dzAngles = engine::Lerp(dzAngles, engine::Vector2(0, 0), dt * returnSpeed);
  }
  transform()->SetLocalEulerAngles(engine::Vector3(-dzAngles.y, dzAngles.x, 0));
}

TOVAK_REGISTER(WeaponPivot, engine::Component) {
  t.ExecutionOrder(-10);
  t.Field("deadzoneZooming", &WeaponPivot::deadzoneZooming);
  t.Field("deadzoneLooking", &WeaponPivot::deadzoneLooking);
  t.Field("horizontalDZ", &WeaponPivot::horizontalDZ);
  t.Field("verticalDZ", &WeaponPivot::verticalDZ);
  t.Field("returnSpeed", &WeaponPivot::returnSpeed);
  // Runtime state: the current swing.
  t.State("dzAngles", &WeaponPivot::dzAngles);
}

}  // namespace game
