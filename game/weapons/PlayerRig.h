#pragma once
// What a weapon reads from and writes to the player's components: vitals, movement,
// input, aiming, look, camera and pivot. Each is found by its registered name when the
// weapon caches its neighbours; a missing component reads as the value a standing,
// healthy, first-person player would give, and the input falls back to the virtual
// buttons themselves.
#include "engine/core/Ref.h"
#include "game/weapons/Linked.h"

namespace engine {
class CapsuleCollider;
class GameObject;
}  // namespace engine

namespace game {

// The input flags of one frame.
struct InputFlags {
  bool fireHold = false, firePress = false, reloadPress = false, fireModePress = false, xboxDpadUpPress = false,
       meleePress = false, grenadeHold = false, flashlightPress = false, zoomPress = false;
};

class PlayerRig {
 public:
  // Finds the player's components: on the player object first, then anywhere in the scene.
  void Bind(engine::GameObject* player);
  // Points one link at a given component (tests use stand-ins).
  void BindFpsPlayer(engine::Component* c);
  void BindWalker(engine::Component* c);
  void BindInput(engine::Component* c);
  void BindIronsights(engine::Component* c);
  void BindCameraControl(engine::Component* c);
  void BindMouseLook(engine::Component* c);
  void BindPivot(engine::Component* c);

  InputFlags ReadInput() const;

  engine::Ref<engine::GameObject> player;
  engine::Ref<engine::CapsuleCollider> capsule;

  // FPSPlayer
  engine::Ref<engine::Component> fpsPlayer;
  LinkedField hitPoints, zoomed, canBackstab, showAmmo, Score, ScoreMorvek;
  // FPSRigidBodyWalker
  engine::Ref<engine::Component> walker;
  LinkedField inputX, inputY, hideWeapon, lowerGunForClimb, lowerGunForSwim, sprintActive, sprintReload,
      cancelSprint, moving, prone, proneRisen, crouched, grounded, jumping, fallingDistance, forwardSprintOnly,
      midPos, standingCamHeight, holdingBreath, holdingObject, canRun, playerHeightMod;
  // InputControl
  engine::Ref<engine::Component> input;
  LinkedField fireHold, firePress, reloadPress, fireModePress, xboxDpadUpPress, meleePress, grenadeHold,
      flashlightPress, zoomPress;
  // Ironsights
  engine::Ref<engine::Component> ironsights;
  LinkedField reloading, side, climbMove;
  // CameraControl
  engine::Ref<engine::Component> cameraControl;
  LinkedField thirdPersonActive, rotating, zoomDistance, playerObj, weaponObj;
  // SmoothMouseLook
  engine::Ref<engine::Component> mouseLook;
  LinkedField lookInputY, dzAiming, recoilX, recoilY;
  // WeaponPivot
  engine::Ref<engine::Component> pivot;
  LinkedField deadzoneZooming;
};

}  // namespace game
