/*
 * Samples the input layer once a frame and keeps the result in public fields, so that readers
 * share one picture of the controls. Update either clears the fields under inputLock or runs
 * ReadButtons and then ReadAxes; that order matters because the movement axes are built from the
 * direction flags just read. Presses on the analogue triggers and the d-pad are found by comparing
 * with the previous frame's fields, so those fields double as memory between frames.
 */
#include "game/player/InputControl.h"

#include <cmath>

#include "engine/input/Input.h"
#include "engine/math/Math.h"
#include "engine/reflect/Reflect.h"

namespace game {
using engine::Input;

namespace {
// The virtual buttons and axes read every frame, named once.
const engine::InputKey kLeft("Left");
const engine::InputKey kRight("Right");
const engine::InputKey kForward("Forward");
const engine::InputKey kBack("Back");
const engine::InputKey kXboxRTrigger("Xbox R Trigger");
const engine::InputKey kXboxLTrigger("Xbox L Trigger");
const engine::InputKey kXboxDpadX("Xbox Dpad X");
const engine::InputKey kXboxDpadY("Xbox Dpad Y");
const engine::InputKey kMouseScrollWheel("Mouse Scroll Wheel");
const engine::InputKey kMouseScrollwheel("Mouse ScrollWheel");
const engine::InputKey kFire("Fire");
const engine::InputKey kZoom("Zoom");
const engine::InputKey kReload("Reload");
const engine::InputKey kFireMode("Fire Mode");
const engine::InputKey kJump("Jump");
const engine::InputKey kCrouch("Crouch");
const engine::InputKey kProne("Prone");
const engine::InputKey kSprint("Sprint");
const engine::InputKey kLeanLeft("Lean Left");
const engine::InputKey kLeanRight("Lean Right");
const engine::InputKey kUse("Use");
const engine::InputKey kToggleCamera("Toggle Camera");
const engine::InputKey kThrowGrenade("Throw Grenade");
const engine::InputKey kMeleeAttack("Melee Attack");
const engine::InputKey kToggleFlashlight("Toggle Flashlight");
const engine::InputKey kHolsterWeapon("Holster Weapon");
const engine::InputKey kDropWeapon("Drop Weapon");
const engine::InputKey kBulletTime("Bullet Time");
const engine::InputKey kToggleDeadzoneAiming("Toggle Deadzone Aiming");
const engine::InputKey kHelp("Help");
const engine::InputKey kMainMenu("Main Menu");
const engine::InputKey kPause("Pause");
const engine::InputKey kJoystickLookX("Joystick Look X");
const engine::InputKey kMouseX("Mouse X");
const engine::InputKey kJoystickLookY("Joystick Look Y");
const engine::InputKey kMouseY("Mouse Y");
const engine::InputKey kJoystickMoveX("Joystick Move X"), kHorizontal("Horizontal");
const engine::InputKey kJoystickMoveY("Joystick Move Y"), kVertical("Vertical");
// A pad trigger counts as a held button past half travel.
constexpr float kTriggerThreshold = 0.5f;
}  // namespace

// Subtracts the dead zone from the magnitude, rescales by what is left and puts the sign back, so
// the output starts from 0 at the edge instead of jumping. With a dead zone of 0.25, an input of
// -0.625 gives 0.375 / 0.75 = 0.5 and returns -0.5. Inputs beyond full deflection are held at 1 or
// -1.
float InputControl::ApplyDeadzone(float value, float dz) {
  // NaN would pass the comparison below, since NaN <= dz is false, and would reach the movement
  // axes.
  if (!std::isfinite(value)) return 0;
  const float mag = std::fabs(value);
  if (mag <= dz) return 0;
  // An input above 1 can still get here with a dead zone of 1 or more, where the divisor would be
  // zero or negative.
  if (dz >= 1) return 0;
  return engine::Sign(value) * engine::Clamp01((mag - dz) / (1 - dz));
}

void InputControl::Update() {
  // The lock is tested each frame, so the fields are cleared again for as long as it is set and
  // normal reading resumes on the first frame after it is released.
  if (inputLock) {
    Clear();
    return;
  }
  ReadButtons();
  ReadAxes();
}

void InputControl::ReadButtons() {
  leftHold = Input::GetButton(kLeft);
  rightHold = Input::GetButton(kRight);
  forwardHold = Input::GetButton(kForward);
  backHold = Input::GetButton(kBack);

  xboxRTrigger = Input::GetAxis(kXboxRTrigger);
  xboxLTrigger = Input::GetAxis(kXboxLTrigger);
  // Last frame's d-pad values must be copied before the next two lines overwrite them, or no push
  // would be detected.
  const float dpadX = xboxDpadX, dpadY = xboxDpadY;
  xboxDpadX = Input::GetAxis(kXboxDpadX);
  xboxDpadY = Input::GetAxis(kXboxDpadY);
  // True only on the frame that crosses the threshold: 0.2 to 0.8 is a push, 0.8 to 0.9 is not.
  // The axis must come back to 0.5 or below before it can push again.
  auto pushed = [](float now, float before) { return now > kTriggerThreshold && before <= kTriggerThreshold; };
  xboxDpadUpPress = pushed(xboxDpadY, dpadY);
  // Negating both values lets the same test serve the negative direction: -0.8 after -0.2 is seen
  // as 0.8 after 0.2.
  xboxDpadDownPress = pushed(-xboxDpadY, -dpadY);
  xboxDpadRightPress = pushed(xboxDpadX, dpadX);
  xboxDpadLeftPress = pushed(-xboxDpadX, -dpadX);
  mouseWheel = Input::GetAxis(kMouseScrollWheel);
  if (mouseWheel == 0) mouseWheel = Input::GetAxis(kMouseScrollwheel);  // desktop binding name

  const bool triggerFire = xboxRTrigger > kTriggerThreshold;
  const bool triggerAim = xboxLTrigger > kTriggerThreshold;
  // Taken before fireHold and zoomHold are rewritten, because the trigger presses below need last
  // frame's state.
  const bool wasFire = fireHold, wasZoom = zoomHold;
  fireHold = Input::GetButton(kFire) || triggerFire;
  // A trigger has no button-down event here, so its press is the frame on which the hold begins.
  // As wasFire covers both sources, pulling the trigger while the Fire button is already held does
  // not count as a second press.
  firePress = Input::GetButtonDown(kFire) || (fireHold && !wasFire && triggerFire);
  zoomHold = Input::GetButton(kZoom) || triggerAim;
  zoomPress = Input::GetButtonDown(kZoom) || (zoomHold && !wasZoom && triggerAim);
  reloadPress = Input::GetButtonDown(kReload);
  fireModePress = Input::GetButtonDown(kFireMode);
  jumpHold = Input::GetButton(kJump);
  jumpPress = Input::GetButtonDown(kJump);
  crouchHold = Input::GetButton(kCrouch);
  proneHold = Input::GetButton(kProne);
  sprintHold = Input::GetButton(kSprint);
  leanLeftHold = Input::GetButton(kLeanLeft);
  leanRightHold = Input::GetButton(kLeanRight);
  useHold = Input::GetButton(kUse);
  usePress = Input::GetButtonDown(kUse);
  usePressUp = Input::GetButtonUp(kUse);
  toggleCameraHold = Input::GetButton(kToggleCamera);
  toggleCameraDown = Input::GetButtonDown(kToggleCamera);
  grenadeHold = Input::GetButton(kThrowGrenade);
  meleePress = Input::GetButtonDown(kMeleeAttack);
  flashlightPress = Input::GetButtonDown(kToggleFlashlight);
  holsterPress = Input::GetButtonDown(kHolsterWeapon);
  dropPress = Input::GetButtonDown(kDropWeapon);
  bulletTimePress = Input::GetButtonDown(kBulletTime);
  deadzonePress = Input::GetButtonDown(kToggleDeadzoneAiming);
  helpPress = Input::GetButtonDown(kHelp);
  menuPress = Input::GetButtonDown(kMainMenu);
  pausePress = Input::GetButtonDown(kPause);
}

// Works out each movement axis on its own, so forward may come from a button while sideways comes
// from a stick. Relies on the direction flags ReadButtons has set this frame.
void InputControl::ReadAxes() {
  // The desktop's keyboard and pad axes ("Horizontal", "Vertical") stand in for the
  // on-screen joystick when it is idle.
  auto stick = [this](const engine::InputKey& name, const engine::InputKey& desktop) {
    // The dead zone is applied before the choice, so a joystick resting slightly off centre counts
    // as idle and does not block the desktop axis.
    const float v = ApplyDeadzone(Input::GetAxis(name), deadzone);
    return v != 0 ? v : ApplyDeadzone(Input::GetAxis(desktop), deadzone);
  };
  // Holding both opposite buttons gives 0 and still keeps the stick out, because the choice
  // depends on the buttons and not on their sum.
  if (leftHold || rightHold)
    moveX = (rightHold ? 1.0f : 0.0f) - (leftHold ? 1.0f : 0.0f);
  else
    moveX = stick(kJoystickMoveX, kHorizontal);
  // Forward and right together give (1, 1), which has a length of about 1.41; the pair is not
  // normalised here.
  if (forwardHold || backHold)
    moveY = (forwardHold ? 1.0f : 0.0f) - (backHold ? 1.0f : 0.0f);
  else
    moveY = stick(kJoystickMoveY, kVertical);
  // Each source is checked before the sum, so a NaN or infinity from one device leaves the other's
  // look movement intact. Look input gets no dead zone and no clamp.
  auto finite = [](float v) { return std::isfinite(v) ? v : 0.0f; };
  lookX = finite(Input::GetAxis(kJoystickLookX)) + finite(Input::GetAxis(kMouseX));
  lookY = finite(Input::GetAxis(kJoystickLookY)) + finite(Input::GetAxis(kMouseY));
}

// Writes the released state over the input fields, including usePressUp, so locking during a held
// use does not report a release. The settings deadzone and inputLock are left alone.
void InputControl::Clear() {
  leftHold = rightHold = forwardHold = backHold = false;
  moveX = moveY = lookX = lookY = 0;
  fireHold = firePress = zoomHold = zoomPress = reloadPress = fireModePress = false;
  jumpHold = jumpPress = crouchHold = proneHold = sprintHold = leanLeftHold = leanRightHold = false;
  useHold = usePress = usePressUp = toggleCameraHold = toggleCameraDown = grenadeHold = false;
  meleePress = flashlightPress = holsterPress = dropPress = bulletTimePress = deadzonePress = helpPress = false;
  // Pause and the debug menu stay reachable: a locked player can still stop the game.
  menuPress = Input::GetButtonDown(kMainMenu);
  pausePress = Input::GetButtonDown(kPause);
  // This also resets the memory used for edge detection: a d-pad direction still pushed when the
  // lock ends is reported as a new push.
  xboxRTrigger = xboxLTrigger = xboxDpadX = xboxDpadY = mouseWheel = 0;
  xboxDpadUpPress = xboxDpadDownPress = xboxDpadLeftPress = xboxDpadRightPress = false;
}

TOVAK_REGISTER(InputControl, engine::Component) {
  // Ordered well ahead of HeadBob (-35) and Ironsights (-20), so the fields are fresh when the
  // rest of the player's frame runs.
  t.ExecutionOrder(-100);
  // Useful from 0 to just below 1; at 1 or more the sticks give no movement, while the direction
  // buttons still work.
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
  // The d-pad axes are also what the next frame's push test compares against.
  t.State("xboxDpadX", &InputControl::xboxDpadX);
  t.State("xboxDpadY", &InputControl::xboxDpadY);
  t.State("xboxDpadUpPress", &InputControl::xboxDpadUpPress);
  t.State("xboxDpadDownPress", &InputControl::xboxDpadDownPress);
  t.State("xboxDpadLeftPress", &InputControl::xboxDpadLeftPress);
  t.State("xboxDpadRightPress", &InputControl::xboxDpadRightPress);
  t.State("mouseWheel", &InputControl::mouseWheel);
}

}  // namespace game
