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
  const float dpadX = xboxDpadX, dpadY = xboxDpadY;
  xboxDpadX = Input::GetAxis("Xbox Dpad X");
  xboxDpadY = Input::GetAxis("Xbox Dpad Y");
  auto pushed = [](float now, float before) { return now > kTriggerThreshold && before <= kTriggerThreshold; };
  xboxDpadUpPress = pushed(xboxDpadY, dpadY);
  xboxDpadDownPress = pushed(-xboxDpadY, -dpadY);
  xboxDpadRightPress = pushed(xboxDpadX, dpadX);
  xboxDpadLeftPress = pushed(-xboxDpadX, -dpadX);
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
  xboxDpadUpPress = xboxDpadDownPress = xboxDpadLeftPress = xboxDpadRightPress = false;
}

TOVAK_REGISTER(InputControl, engine::Component) {
  t.ExecutionOrder(-100);
  t.Field("leftHold", &InputControl::leftHold);
  t.Field("rightHold", &InputControl::rightHold);
  t.Field("forwardHold", &InputControl::forwardHold);
  t.Field("backHold", &InputControl::backHold);
  t.Field("moveX", &InputControl::moveX);
  t.Field("moveY", &InputControl::moveY);
  t.Field("deadzone", &InputControl::deadzone);
  t.Field("lookX", &InputControl::lookX);
  t.Field("lookY", &InputControl::lookY);
  t.Field("fireHold", &InputControl::fireHold);
  t.Field("firePress", &InputControl::firePress);
  t.Field("zoomHold", &InputControl::zoomHold);
  t.Field("zoomPress", &InputControl::zoomPress);
  t.Field("reloadPress", &InputControl::reloadPress);
  t.Field("fireModePress", &InputControl::fireModePress);
  t.Field("jumpHold", &InputControl::jumpHold);
  t.Field("jumpPress", &InputControl::jumpPress);
  t.Field("crouchHold", &InputControl::crouchHold);
  t.Field("proneHold", &InputControl::proneHold);
  t.Field("sprintHold", &InputControl::sprintHold);
  t.Field("leanLeftHold", &InputControl::leanLeftHold);
  t.Field("leanRightHold", &InputControl::leanRightHold);
  t.Field("useHold", &InputControl::useHold);
  t.Field("usePress", &InputControl::usePress);
  t.Field("usePressUp", &InputControl::usePressUp);
  t.Field("toggleCameraHold", &InputControl::toggleCameraHold);
  t.Field("toggleCameraDown", &InputControl::toggleCameraDown);
  t.Field("grenadeHold", &InputControl::grenadeHold);
  t.Field("meleePress", &InputControl::meleePress);
  t.Field("flashlightPress", &InputControl::flashlightPress);
  t.Field("holsterPress", &InputControl::holsterPress);
  t.Field("dropPress", &InputControl::dropPress);
  t.Field("bulletTimePress", &InputControl::bulletTimePress);
  t.Field("deadzonePress", &InputControl::deadzonePress);
  t.Field("helpPress", &InputControl::helpPress);
  t.Field("menuPress", &InputControl::menuPress);
  t.Field("pausePress", &InputControl::pausePress);
  t.Field("xboxRTrigger", &InputControl::xboxRTrigger);
  t.Field("xboxLTrigger", &InputControl::xboxLTrigger);
  t.Field("xboxDpadX", &InputControl::xboxDpadX);
  t.Field("xboxDpadY", &InputControl::xboxDpadY);
  t.Field("xboxDpadUpPress", &InputControl::xboxDpadUpPress);
  t.Field("xboxDpadDownPress", &InputControl::xboxDpadDownPress);
  t.Field("xboxDpadLeftPress", &InputControl::xboxDpadLeftPress);
  t.Field("xboxDpadRightPress", &InputControl::xboxDpadRightPress);
  t.Field("mouseWheel", &InputControl::mouseWheel);
  t.Field("inputLock", &InputControl::inputLock);
}

}  // namespace game
