#pragma once
// Head bob of the first-person view: writes the camera controller's sideways and vertical
// offsets (dampOriginX, dampOriginY) from the movement's eye height and a bob that follows
// the walking pace, stronger while sprinting, weaker crouched or aiming, none in the air.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace game {

class CameraControl;
class FPSPlayer;
class FPSRigidBodyWalker;

class HeadBob : public engine::Component {
 public:
  float bobSpeed = 1.6f;  // bob cycles per metre walked
  float bobAmountX = 0.025f, bobAmountY = 0.035f;
  float sprintBobMult = 1.5f, crouchBobMult = 0.6f, zoomBobMult = 0.3f;
  float bobSmoothSpeed = 8;
  float bobPhase = 0;
  float bobFade = 0;  // 0 at rest, 1 in full stride

  void Start() override;
  void Update() override;

 private:
  engine::Ref<CameraControl> camera_;
  engine::Ref<FPSRigidBodyWalker> walker_;
  engine::Ref<FPSPlayer> player_;
};

}  // namespace game
