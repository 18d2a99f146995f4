#include "game/player/InputControl.h"

#include <cmath>

#include "engine/input/Input.h"
#include "engine/math/Math.h"
#include "engine/reflect/Reflect.h"

namespace game {
using engine::Input;

namespace {
// A pad trigger counts as a held button past half travel.
constexpr float kTriggerThreshold = 0.5f;
}  // namespace

float InputControl::ApplyDeadzone(float value, float dz) {
  if (!std::isfinite(value)) return 0;
  const float mag = std::fabs(value);
  if (mag <= dz) return 0;
  if (dz >= 1) return 0;
  return engine::Sign(value) * engine::Clamp01((mag - dz) / (1 - dz));
}

void InputControl::Update() {
  if (inputLock) {
    Clear();
    return;
  }
  ReadButtons();
  ReadAxes();
}

void InputControl::ReadButtons() {
  leftHold = Input::GetButton("Left");
  rightHold = Input::GetButton("Right");
  forwardHold = Input::GetButton("Forward");
  backHold = Input::GetButton("Back");

  xboxRTrigger = Input::GetAxis("Xbox R Trigger");
  xboxLTrigger = Input::GetAxis("Xbox L Trigger");
  xboxDpadX = Input::GetAxis("Xbox Dpad X");
  xboxDpadY = Input::GetAxis("Xbox Dpad Y");
  mouseWheel = Input::GetAxis("Mouse Scroll Wheel");
  if (mouseWheel == 0) mouseWheel = Input::GetAxis("Mouse ScrollWheel");  // desktop binding name

  const bool triggerFire = xboxRTrigger > kTriggerThreshold;
  const bool triggerAim = xboxLTrigger > kTriggerThreshold;
  const bool wasFire = fireHold, wasZoom = zoomHold;
  fireHold = Input::GetButton("Fire") || triggerFire;
  firePress = Input::GetButtonDown("Fire") || (fireHold && !wasFire && triggerFire);
  zoomHold = Input::GetButton("Zoom") || triggerAim;
  zoomPress = Input::GetButtonDown("Zoom") || (zoomHold && !wasZoom && triggerAim);
  reloadPress = Input::GetButtonDown("Reload");
  fireModePress = Input::GetButtonDown("Fire Mode");
  jumpHold = Input::GetButton("Jump");
  jumpPress = Input::GetButtonDown("Jump");
  crouchHold = Input::GetButton("Crouch");
  proneHold = Input::GetButton("Prone");
  sprintHold = Input::GetButton("Sprint");
  leanLeftHold = Input::GetButton("Lean Left");
  leanRightHold = Input::GetButton("Lean Right");
  useHold = Input::GetButton("Use");
  usePress = Input::GetButtonDown("Use");
  usePressUp = Input::GetButtonUp("Use");
  toggleCameraHold = Input::GetButton("Toggle Camera");
  toggleCameraDown = Input::GetButtonDown("Toggle Camera");
  grenadeHold = Input::GetButton("Throw Grenade");
  meleePress = Input::GetButtonDown("Melee Attack");
  flashlightPress = Input::GetButtonDown("Toggle Flashlight");
  holsterPress = Input::GetButtonDown("Holster Weapon");
  dropPress = Input::GetButtonDown("Drop Weapon");
  bulletTimePress = Input::GetButtonDown("Bullet Time");
  deadzonePress = Input::GetButtonDown("Toggle Deadzone Aiming");
  helpPress = Input::GetButtonDown("Help");
  menuPress = Input::GetButtonDown("Main Menu");
  pausePress = Input::GetButtonDown("Pause");
}

void InputControl::ReadAxes() {
  // The desktop's keyboard and pad axes ("Horizontal", "Vertical") stand in for the
  // on-screen joystick when it is idle.
  auto stick = [this](const char* name, const char* desktop) {
    const float v = ApplyDeadzone(Input::GetAxis(name), deadzone);
    return v != 0 ? v : ApplyDeadzone(Input::GetAxis(desktop), deadzone);
  };
  if (leftHold || rightHold)
    moveX = (rightHold ? 1.0f : 0.0f) - (leftHold ? 1.0f : 0.0f);
  else
    moveX = stick("Joystick Move X", "Horizontal");
  if (forwardHold || backHold)
    moveY = (forwardHold ? 1.0f : 0.0f) - (backHold ? 1.0f : 0.0f);
  else
    moveY = stick("Joystick Move Y", "Vertical");
  auto finite = [](float v) { return std::isfinite(v) ? v : 0.0f; };
  lookX = finite(Input::GetAxis("Joystick Look X")) + finite(Input::GetAxis("Mouse X"));
  lookY = finite(Input::GetAxis("Joystick Look Y")) + finite(Input::GetAxis("Mouse Y"));
}

void InputControl::Clear() {
  leftHold = rightHold = forwardHold = backHold = false;
  moveX = moveY = lookX = lookY = 0;
  fireHold = firePress = zoomHold = zoomPress = reloadPress = fireModePress = false;
  jumpHold = jumpPress = crouchHold = proneHold = sprintHold = leanLeftHold = leanRightHold = false;
  useHold = usePress = usePressUp = toggleCameraHold = toggleCameraDown = grenadeHold = false;
  meleePress = flashlightPress = holsterPress = dropPress = bulletTimePress = deadzonePress = helpPress = false;
  // Pause and the debug menu stay reachable: a locked player can still stop the game.
  menuPress = Input::GetButtonDown("Main Menu");
  pausePress = Input::GetButtonDown("Pause");
  xboxRTrigger = xboxLTrigger = xboxDpadX = xboxDpadY = mouseWheel = 0;
}

TOVAK_REGISTER(InputControl, engine::Component) {
  t.ExecutionOrder(-100);
  t.Field("deadzone", &InputControl::deadzone);
  t.Field("inputLock", &InputControl::inputLock);
  // Runtime state: this frame's buttons and axes.
  t.State("leftHold", &InputControl::leftHold);
  t.State("rightHold", &InputControl::rightHold);
  t.State("forwardHold", &InputControl::forwardHold);
  t.State("backHold", &InputControl::backHold);
  t.State("moveX", &InputControl::moveX);
  t.State("moveY", &InputControl::moveY);
  t.State("lookX", &InputControl::lookX);
  t.State("lookY", &InputControl::lookY);
  t.State("fireHold", &InputControl::fireHold);
  t.State("firePress", &InputControl::firePress);
  t.State("zoomHold", &InputControl::zoomHold);
  t.State("zoomPress", &InputControl::zoomPress);
  t.State("reloadPress", &InputControl::reloadPress);
  t.State("fireModePress", &InputControl::fireModePress);
  t.State("jumpHold", &InputControl::jumpHold);
  t.State("jumpPress", &InputControl::jumpPress);
  t.State("crouchHold", &InputControl::crouchHold);
  t.State("proneHold", &InputControl::proneHold);
  t.State("sprintHold", &InputControl::sprintHold);
  t.State("leanLeftHold", &InputControl::leanLeftHold);
  t.State("leanRightHold", &InputControl::leanRightHold);
  t.State("useHold", &InputControl::useHold);
  t.State("usePress", &InputControl::usePress);
  t.State("usePressUp", &InputControl::usePressUp);
  t.State("toggleCameraHold", &InputControl::toggleCameraHold);
  t.State("toggleCameraDown", &InputControl::toggleCameraDown);
  t.State("grenadeHold", &InputControl::grenadeHold);
  t.State("meleePress", &InputControl::meleePress);
  t.State("flashlightPress", &InputControl::flashlightPress);
  t.State("holsterPress", &InputControl::holsterPress);
  t.State("dropPress", &InputControl::dropPress);
  t.State("bulletTimePress", &InputControl::bulletTimePress);
  t.State("deadzonePress", &InputControl::deadzonePress);
  t.State("helpPress", &InputControl::helpPress);
  t.State("menuPress", &InputControl::menuPress);
  t.State("pausePress", &InputControl::pausePress);
  t.State("xboxRTrigger", &InputControl::xboxRTrigger);
  t.State("xboxLTrigger", &InputControl::xboxLTrigger);
  t.State("xboxDpadX", &InputControl::xboxDpadX);
  t.State("xboxDpadY", &InputControl::xboxDpadY);
  t.State("mouseWheel", &InputControl::mouseWheel);
}

}  // namespace game
