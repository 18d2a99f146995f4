#pragma once
// The aiming state of the view rig: the weapon pivot's position for the pose (aimed,
// sprinting, landing dip, weapon switch), the field of view and look sensitivity while
// aiming, the sideways look amount that rolls the camera, and the roll tuning the camera
// controller reads.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace engine {
class Camera;
class GameObject;
class Transform;
}  // namespace engine

namespace game {

class FPSPlayer;
class FPSRigidBodyWalker;
class SmoothMouseLook;
class WeaponBehavior;

class Ironsights : public engine::Component {
 public:
  // 0: aim while the button is held; 1: a press toggles the sights; 2: both (tap toggles,
  // hold aims while held). The player's tap window follows from it.
  int zoomMode = 2;
  bool reloading = false;
  float side = 0;        // sideways look amount (smoothed turn rate), rolls the camera
  float jumpAmt = 0;     // landing dip handed over by the camera controller
  float switchMove = 0;  // how far the weapon is lowered for a switch (0 up, 1 down)
  float climbMove = 0;
  // Roll tuning read by the camera controller.
  float rollReturnSpeed = 4, rollReturnSpeedSwim = 2, sprintStrafeRoll = 2, walkStrafeRoll = 1, lookRoll = 1,
        btLookRoll = 1, swimLookRoll = 1;
  // Field of view, degrees.
  float defaultFov = 60, zoomFov = 45, sprintFov = 66;
  float fovSmoothSpeed = 8;
  float zoomSensitivity = 0.5f;  // look sensitivity factor while aiming
  // Weapon pivot positions (local to the camera) per pose.
  engine::Ref<engine::GameObject> weaponPivot;
  engine::Vector3 unzoomPosition{0, 0, 0}, zoomPosition{-0.05f, 0.03f, 0.02f}, sprintPosition{0.06f, -0.04f, 0};
  float poseSmoothSpeed = 10;
  float switchDrop = 0.35f;  // metres the pivot drops at switchMove 1
  bool zoomed = false;       // the aiming state as this component last saw it
  // The held weapon, set by the weapon holder on each selection.
  engine::Ref<engine::Transform> gun;
  engine::Ref<engine::GameObject> gunObj;
  engine::Ref<WeaponBehavior> WeaponBehaviorComponent;

  void Start() override;
  void Update() override;

 private:
  engine::Ref<FPSPlayer> player_;
  engine::Ref<FPSRigidBodyWalker> walker_;
  engine::Ref<SmoothMouseLook> look_;
  engine::Ref<engine::Camera> camera_;
  engine::Vector3 basePosition_{0, 0, 0};
};

}  // namespace game
