#pragma once
// The main camera's controller: places the camera's pivot at the player's head, smoothed,
// with the lean and head-bob offsets; rolls the camera with strafing, leaning and turning
// and brings it back level; computes the landing dip for the weapon; and switches between
// the first-person view and a third-person view that orbits the player.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "game/combat/Layers.h"

namespace engine {
class Animation;
class GameObject;
}  // namespace engine

namespace game {

class FPSPlayer;
class FPSRigidBodyWalker;
class InputControl;
class Ironsights;
class SmoothMouseLook;
class WeaponSway;

class CameraControl : public engine::Component {
 public:
  engine::Ref<engine::GameObject> playerObj, weaponObj, gun;
  float CameraYawAmt = 0, CameraPitchAmt = 0, CameraRollAmt = 0;
  engine::Vector3 bobAngles{0, 0, 0};
  float returnSpeedAmt = 4;
  bool landState = false;
  float landStartTime = 0, landElapsedTime = 0;
  float landTime = 0.35f;
  float landAmt = 20;
  float landValue = 0;
  float gunDown = 0;
  float dampOriginX = 0, dampOriginY = 0;
  bool allowThirdPerson = true;
  float camSmoothSpeed = 0.075f;
  float lerpSpeedAmt = 0;
  float movingTime = 0;
  engine::Vector3 targetPos{0, 0, 0}, tempLerpPos{0, 0, 0}, camPos{0, 0, 0};
  float rollAmt = 0, lookRollAmt = 0;
  float horizontalRotateSpeed = 5, verticalRotateSpeed = 5;
  engine::Vector2 offset{0.45f, 0.9f}, offsetAmt{0, 0};
  float minZoom = 1.45f, maxZoom = 10;
  float vertical = 0, horizontal = 0;
  float verticalMin = -25, verticalMax = 85;
  bool thirdPersonActive = false, tpState = false, tpSwitching = false;
  float tpPressTime = 0;
  bool tpPressState = true;
  bool rotating = false, idleRotating = false, rotated = false, angleState = false;
  float zoomDistance = 0;
  float sphereSizeTpCol = 0.3f;
  float rayTestPadding = -0.5f;
  float smoothedDistance = 0, targetDistance = 0, currentDistance = 0, distanceVelocity = 0;
  engine::Quaternion camRotation{1, 0, 0, 0};
  engine::Vector3 direction{0, 0, -1};
  float fpZoomHeadHeight = 1.27f;
  float tpModeSwitchZoomDist = 0.65f;
  bool viewUnderwater = false;
  int clipMask = kWorldMask;
  // Idle orbit of the third-person camera: after this long without action, at this speed.
  float idleRotateDelay = 6;
  float idleRotateSpeed = 10;  // degrees per second

  void Start() override;
  void Update() override;

  static float ClampAngle(float angle, float min, float max);
  float ClampAngleMethod(float angle, float min, float max) const { return ClampAngle(angle, min, max); }
  // Distance correction of the third-person camera toward `origin` when something of
  // clipMask stands between: hit distance − zoomDistance + rayTestPadding, else 0.
  float AdjustLineOfSight(engine::Vector3 origin, engine::Vector3 dir) const;

 private:
  void CameraToggle(float now);
  void FollowTarget(float now, float dt);
  void FirstPerson(float now);
  void Roll(float dt);
  void LandingDip(float now, float dt);
  void ThirdPerson(float now, float dt);
  void IdleOrbit(float now, float dt);
  void AddBuiltInClips();
  bool CameraClipPlaying() const;
  bool PlayerActs() const;

  engine::Ref<FPSPlayer> player_;
  engine::Ref<FPSRigidBodyWalker> walker_;
  engine::Ref<InputControl> input_;
  engine::Ref<Ironsights> ironsights_;
  engine::Ref<SmoothMouseLook> look_;
  engine::Ref<WeaponSway> sway_;
  engine::Ref<engine::Animation> anim_;
  float currentDistanceVelocity_ = 0;
  engine::Vector3 followVelocity_{0, 0, 0};
  float lastActionTime_ = 0;
};

}  // namespace game
