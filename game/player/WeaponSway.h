#pragma once
// Weapon sway on the weapon holder: the weapon lags a little behind the turn of the view
// and settles back. The camera controller switches it off in the third-person view.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace game {

class InputControl;
class FPSPlayer;

class WeaponSway : public engine::Component {
 public:
  float swayAmount = 0.004f;  // metres per unit of look input
  float maxSway = 0.04f;
  float swaySmoothSpeed = 6;
  float zoomSwayMult = 0.3f;
  float swayAmtX = 0, swayAmtY = 0;  // current sway offsets

  void Start() override;
  void Update() override;

 private:
  engine::Ref<InputControl> input_;
  engine::Ref<FPSPlayer> player_;
  engine::Vector3 basePosition_{0, 0, 0};
};

}  // namespace game
