/*
 * Turns the walker's input, speed and stance into a looping offset and hands it to the
 * CameraControl on the same object. Start finds the walker and player through that controller's
 * playerObj; Update then advances one phase, fades the swing in or out and overwrites both camera
 * offsets.
 */
#include "game/player/HeadBob.h"

#include <cmath>

#include "engine/runtime/Game.h"
#include "engine/math/Math.h"
#include "engine/reflect/Reflect.h"
#include "game/player/CameraControl.h"
#include "game/player/FPSPlayer.h"
#include "game/player/FPSRigidBodyWalker.h"

namespace game {

void HeadBob::Start() {
  camera_ = GetComponent<CameraControl>();
  if (camera_ && camera_->playerObj) {
    walker_ = camera_->playerObj->GetComponent<FPSRigidBodyWalker>();
    player_ = camera_->playerObj->GetComponent<FPSPlayer>();
  }
}

void HeadBob::Update() {
  if (!camera_ || !walker_) return;
  const float dt = engine::Time::deltaTime();
  const FPSRigidBodyWalker& w = *walker_;
  const float stride = std::sqrt(w.inputX * w.inputX + w.inputY * w.inputY);
  const bool striding = w.grounded && !w.swimming && stride > 0.1f;
  // With the default 8 the fade moves 2 per second, so a full stride builds up or dies away in
  // half a second.
  bobFade = engine::MoveTowards(bobFade, striding ? engine::Clamp01(stride) : 0.0f, dt * bobSmoothSpeed * 0.25f);
  float mult = w.canRun ? sprintBobMult : 1.0f;
  if (w.crouched || w.prone) mult *= crouchBobMult;
  if (player_ && player_->zoomed) mult *= zoomBobMult;
  // The phase follows the distance walked, so the bob keeps step with the feet.
  bobPhase = std::fmod(bobPhase + w.speed * stride * dt * bobSpeed * engine::kPi, 2 * engine::kPi);
  const float x = std::sin(bobPhase) * bobAmountX * mult * bobFade;
  // With positive amounts the eye dips below midPos and does not rise above it, twice per sideways
  // swing: phase 0 gives the full dip, a quarter turn none.
  const float y = -std::fabs(std::cos(bobPhase)) * bobAmountY * mult * bobFade;
  camera_->dampOriginX = x;
  camera_->dampOriginY = w.midPos + y;
}

TOVAK_REGISTER(HeadBob, engine::Component) {
  t.ExecutionOrder(-35);
  t.Field("bobSpeed", &HeadBob::bobSpeed);
  t.Field("bobAmountX", &HeadBob::bobAmountX);
  t.Field("bobAmountY", &HeadBob::bobAmountY);
  t.Field("sprintBobMult", &HeadBob::sprintBobMult);
  t.Field("crouchBobMult", &HeadBob::crouchBobMult);
  t.Field("zoomBobMult", &HeadBob::zoomBobMult);
  t.Field("bobSmoothSpeed", &HeadBob::bobSmoothSpeed);
  // Runtime state: the stride as it runs.
  t.State("bobPhase", &HeadBob::bobPhase);
  t.State("bobFade", &HeadBob::bobFade);
}

}  // namespace game
