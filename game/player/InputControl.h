#pragma once
// Turns the named virtual buttons and axes of the controls (touch layer, keys, pads,
// scenarios) into the flags and axes the player reads, once per frame, before anyone
// else reads them.
#include "engine/core/Component.h"

namespace game {

class InputControl : public engine::Component {
 public:
  // Digital movement ("Left", "Right", "Forward", "Back").
  bool leftHold = false, rightHold = false, forwardHold = false, backHold = false;
  // Movement axes: the digital buttons when any is held, else the joystick with the dead
  // zone cut out and the rest rescaled to 0..1.
  float moveX = 0, moveY = 0;
  float deadzone = 0.25f;
  // Look deltas of this frame: joystick plus mouse.
  float lookX = 0, lookY = 0;

  bool fireHold = false, firePress = false;
  bool zoomHold = false, zoomPress = false;
  bool reloadPress = false, fireModePress = false;
  bool jumpHold = false, jumpPress = false;
  bool crouchHold = false, proneHold = false, sprintHold = false, leanLeftHold = false, leanRightHold = false;
  bool useHold = false, usePress = false, usePressUp = false;
  bool toggleCameraHold = false, toggleCameraDown = false;
  bool grenadeHold = false;
  bool meleePress = false, flashlightPress = false, holsterPress = false, dropPress = false, bulletTimePress = false,
       deadzonePress = false, helpPress = false, menuPress = false, pausePress = false;
  // Pad triggers fire and aim; the d-pad and the wheel select weapons.
  float xboxRTrigger = 0, xboxLTrigger = 0, xboxDpadX = 0, xboxDpadY = 0, mouseWheel = 0;
  // The d-pad's directions, on the frame each is pushed past half travel.
  bool xboxDpadUpPress = false, xboxDpadDownPress = false, xboxDpadLeftPress = false, xboxDpadRightPress = false;
  // While set every flag and axis reads as released (death, restart, scripted scenes).
  bool inputLock = false;

  void Update() override;

  // The dead zone cut out of one joystick axis: |v| <= deadzone gives 0, the rest is
  // rescaled so full deflection still reads 1.
  static float ApplyDeadzone(float value, float deadzone);

 private:
  void ReadButtons();
  void ReadAxes();
  void Clear();
};

}  // namespace game
