#pragma once
// The player's movement on a capsule rigid body: walking, sprinting with stamina,
// jumping, crouching and prone with headroom checks, falls with fall damage, the landing
// surface, and the ladder and water hooks other volumes switch on. Input, crouch and jump
// are handled every frame; the body is moved every physics step.
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "game/combat/Layers.h"

namespace engine {
class Animation;
class CapsuleCollider;
class Collider;
class GameObject;
class Rigidbody;
}  // namespace engine

namespace game {

class FPSPlayer;
class InputControl;

class FPSRigidBodyWalker : public engine::Component {
 public:
  // ---- Tuning ----
  float walkSpeed = 4, sprintSpeed = 9, swimSpeed = 4, jumpSpeed = 4, climbSpeed = 4;
  float moveSpeedMult = 1;
  float InputLerpSpeed = 12;
  float backwardSpeedPercentage = 0.6f, strafeSpeedPercentage = 0.8f, diagonalStrafeAmt = 0.7071f;
  float crouchSpeedPercentage = 0.55f, proneSpeedPercentage = 0.45f, zoomSpeedPercentage = 0.6f;
  float maxVelocityChange = 5, verticalSpeedLimit = 9;
  float antiBunnyHopFactor = 0.35f;
  float fallDamageThreshold = 5.5f, fallDamageMultiplier = 2;
  float sprintDelay = 0.4f, staminaForSprint = 5, sprintRegenTime = 3;
  bool sprintRegenWait = false;
  bool sprintReload = false;  // reloading does not end a sprint
  float holdBreathDuration = 15, drownDamage = 7;
  float drownDamageInterval = 1.75f;
  float slopeLimit = 40;
  float standingCapsuleheight = 2.0f, crouchingCapsuleHeight = 1.25f, proneCapsuleHeight = 0.8f;
  float standingCamHeight = 0.89f, crouchingCamHeight = 0.45f, proneCamHeight = -0.2f;
  bool allowSprinting = true, allowJumping = true, allowCrouch = true, allowProne = true, allowLeaning = true,
       forwardSprintOnly = true, limitedSprint = true, canWaterJump = true;
  float leanDistance = 0.4f;
  // Layers the ground probes and headroom checks see: all but the player's own (11, 20)
  // and water (18).
  int groundMask = kWorldMask;

  // ---- Scene references ----
  engine::Ref<engine::GameObject> cameraObj;  // the camera pivot the look turns
  engine::Ref<engine::GameObject> crouchtrue, crouchfalse;
  // The lean object sticks out sideways by leanPos at camera height while the player leans;
  // enemies see and shoot at it and at its collider (layer 20, which carries LeanColliderDamage).
  engine::Ref<engine::Transform> leanObj;
  engine::Ref<engine::Collider> leanCol;
  engine::AudioClipRef jumpfx, landfx, catchBreath;
  engine::AudioClipRef landDirt, landWood, landMetal, landStone, landWater;

  // ---- State read by others ----
  float inputX = 0, inputY = 0;
  float speed = 0;
  bool grounded = false, crouched = false, prone = false, proneMove = false;
  bool sprintActive = false, canRun = false, cancelSprint = false;
  float sprintStopTime = -10;
  bool moving = false;      // the move input is past its dead zone this frame
  bool proneRisen = false;  // rose from prone; cleared when lying down again
  bool holdingObject = false, hideWeapon = false;
  float dropTime = -10;  // when the body last let go of a carried object
  // Set by ladder and water volumes when the held weapon must be lowered there.
  bool lowerGunForClimb = false, lowerGunForSwim = false;
  bool climbing = false, inWater = false, swimming = false, belowWater = false;
  bool holdingBreath = false, drowning = false;
  float playerHeightMod = 0;
  bool jumping = false, falling = false;
  float fallStartLevel = 0, fallingDistance = 0, airTime = 0, landStartTime = -10;
  float staminaForSprintAmt = 5;
  bool staminaDepleted = false;
  float leanAmt = 0, leanPos = 0;
  float midPos = 0.89f;  // camera height above the body's origin, smoothed
  float camDampTime = 0.1f;
  float zoomSpeedAmt = 1, crouchSpeedAmt = 1, proneSpeedAmt = 1, backSpeedAmt = 1, strafeSpeedAmt = 1;
  std::string surfaceType = "Stone";
  engine::Vector3 groundNormal{0, 1, 0};
  float groundAngle = 0;
  float lastFallHeight = 0;

  void Start() override;
  void Update() override;
  void FixedUpdate() override;

  // Deals fallDamageMultiplier × height to the player (no attacker, not melee).
  void CalculateFallingDamage(float height);
  // Ends a sprint now (others use cancelSprint; this is the immediate form).
  void StopSprint();

  // The player's capsule (found on first use, so it can be asked before Start) and its
  // current height, which crouching and prone change; 0 without a capsule.
  engine::CapsuleCollider* capsule() const;
  float capsuleHeight() const;

 private:
  void SmoothInput(float dt);
  void UpdateSprint(float now, float dt);
  void UpdateStamina(float now, float dt);
  void UpdateJump(float now);
  void UpdateCrouchAndProne();
  void UpdateLean(float dt);
  void PlaceLeanObject();
  void TrackDrop(float now);
  void UpdateCamHeight(float dt);
  void UpdateBreath(float now);
  void ProbeGround(float now);
  void Land(float now, float restLevel);
  void UpdateSpeed(float dt);
  void Move(float dt);
  void SetCapsule(float height);
  bool HasHeadroom(float fromHeight, float toHeight) const;
  float ViewPitch() const;
  float ViewYaw() const;
  void PlayCameraClip(const char* name);
  void PlayAtCamera(const engine::AudioClipRef& clip);
  const engine::AudioClipRef& LandingClip() const;
  void ShowCrouchFaces();

  engine::Ref<InputControl> input_;
  engine::Ref<FPSPlayer> player_;
  engine::Ref<engine::Rigidbody> body_;
  mutable engine::Ref<engine::CapsuleCollider> capsule_;
  engine::Ref<engine::Animation> cameraAnim_;
  float sprintPressTime_ = -10;
  bool sprintPressStarted_ = false;  // the current press started the sprint
  bool jumpBtn_ = true;              // re-armed: released since the last jump
  float jumpStartTime_ = -10;
  bool crouchWasHeld_ = false, proneWasHeld_ = false;
  bool sprintHeldLast_ = false;
  float airStartTime_ = 0;
  float breathStartTime_ = 0, lastDrownDamage_ = 0;
  float camHeightTarget_ = 0.89f;
  float camHeightVelocity_ = 0;
  float capsuleRadius_ = 0.4f;
  float capsuleHeight_ = 2.0f;
  bool heldLast_ = false;  // holdingObject as of the last frame
};

}  // namespace game
