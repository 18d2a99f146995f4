/*
 * Shifts the weapon holder against the look input and eases it back to rest. Start stores the rest
 * position and finds the input and player through the parent CameraControl; Update adds the
 * smoothed offset to that position.
 */
#include "game/player/WeaponSway.h"

#include "engine/runtime/Game.h"
#include "engine/core/Transform.h"
#include "engine/reflect/Reflect.h"
#include "game/player/CameraControl.h"
#include "game/player/FPSPlayer.h"
#include "game/player/InputControl.h"

namespace game {

void WeaponSway::Start() {
  basePosition_ = transform()->localPosition();
  if (auto* cc = GetComponentInParent<CameraControl>(); cc && cc->playerObj) {
    input_ = cc->playerObj->GetComponent<InputControl>();
    player_ = cc->playerObj->GetComponent<FPSPlayer>();
  }
}

void WeaponSway::Update() {
  const float dt = engine::Time::deltaTime();
  float tx = 0, ty = 0;
  if (input_) {
    const float mult = player_ && player_->zoomed ? zoomSwayMult : 1.0f;
    // An input of 5 gives -5 * 0.004 = -0.02; 20 would give -0.08 and is held at -0.04, or gives
    // -0.024 when zoomed.
    tx = engine::Clamp(-input_->lookX * swayAmount * mult, -maxSway, maxSway);
    ty = engine::Clamp(-input_->lookY * swayAmount * mult, -maxSway, maxSway);
  }
  // Without input the targets are 0, so the offset fades out.
  swayAmtX = engine::Lerp(swayAmtX, tx, dt * swaySmoothSpeed);
  swayAmtY = engine::Lerp(swayAmtY, ty, dt * swaySmoothSpeed);
  // Starting from the stored position each time keeps the offsets from adding up over frames.
  transform()->SetLocalPosition(basePosition_ + engine::Vector3(swayAmtX, swayAmtY, 0));
}

TOVAK_REGISTER(WeaponSway, engine::Component) {
  t.Field("swayAmount", &WeaponSway::swayAmount);
  t.Field("maxSway", &WeaponSway::maxSway);
  t.Field("swaySmoothSpeed", &WeaponSway::swaySmoothSpeed);
  t.Field("zoomSwayMult", &WeaponSway::zoomSwayMult);
  // Runtime state: the current sway offsets.
  t.State("swayAmtX", &WeaponSway::swayAmtX);
  t.State("swayAmtY", &WeaponSway::swayAmtY);
}

}  // namespace game
