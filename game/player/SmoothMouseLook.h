#pragma once
// Turns the camera's pivot from the accumulated look input: pitch limits, the recoil
// offsets the weapons push in, smoothing, no roll. Owns the cursor state too: locked and
// hidden while the game runs, free and visible while it is paused.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace game {

class InputControl;

class SmoothMouseLook : public engine::Component {
 public:
  engine::Ref<InputControl> InputComponent;
  engine::Ref<engine::GameObject> playerObj;
  float sensitivity = 4;
  float sensitivityAmt = 4;
  float minimumX = -360, maximumX = 360;
  float minimumY = -85, maximumY = 85;
  float rotationX = 0, rotationY = 0;
  engine::Quaternion xQuaternion{1, 0, 0, 0};
  engine::Quaternion yQuaternion{1, 0, 0, 0};
  float inputY = 0;
  float horizontalDelta = 0;
  float smoothSpeed = 0.35f;
  float playerMovedTime = 0;
  engine::Quaternion originalRotation{1, 0, 0, 0};
  engine::Ref<engine::Transform> myTransform;
  float recoilX = 0, recoilY = 0;
  bool dzAiming = false;
  bool invertVerticalLook = false;
  bool thirdPerson = false;
  bool tpIdleCamRotate = false;

  void Start() override;
  void Update() override;

  // The remainder of angle by 360 keeping its sign, then clamped to [min, max].
  static float ClampAngle(float angle, float min, float max);
  float ClampAngleMethod(float angle, float min, float max) const { return ClampAngle(angle, min, max); }

 private:
  void AccumulateInput(float timeScale);
  void TurnPivot(float timeScale);
};

}  // namespace game
