/*
 * Links a weapon to the player's components by name and turns player input into one set of flags.
 * Bind looks up one component per role and hands it to the matching method, which stores the
 * component and ties its fields to it by name. ReadInput relies on those links, so Bind, or
 * BindInput alone, has to run first if an input component is to be used; without one the virtual
 * buttons are read.
 */
#include "game/weapons/PlayerRig.h"

#include "engine/runtime/Game.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/physics/CapsuleCollider.h"

namespace game {

namespace {
// A component on the player wins over one of the same name elsewhere in the scene. With no current
// game the search ends at the player and gives null.
engine::Component* Locate(engine::GameObject* player, const std::string& type) {
  if (engine::Component* c = FindNamed(player, type)) return c;
  if (engine::Game* g = engine::Game::CurrentOrNull()) return FindNamedInScene(*g, type);
  return nullptr;
}
}  // namespace

void PlayerRig::Bind(engine::GameObject* p) {
  const LinkedTypes& n = LinkedTypes::names();
  player = p;
  // The capsule is taken from the player object alone; unlike the named components it has no
  // scene-wide search to fall back on.
  capsule = p ? p->GetComponent<engine::CapsuleCollider>() : nullptr;
  BindFpsPlayer(Locate(p, n.fpsPlayer));
  BindWalker(Locate(p, n.walker));
  BindInput(Locate(p, n.input));
  BindIronsights(Locate(p, n.ironsights));
  BindCameraControl(Locate(p, n.cameraControl));
  BindMouseLook(Locate(p, n.mouseLook));
  BindPivot(Locate(p, n.pivot));
}

void PlayerRig::BindFpsPlayer(engine::Component* c) {
  // The stored component and its fields are set from the same pointer, so the link and its fields
  // cannot point at different objects. The other Bind methods keep the same rule.
  fpsPlayer = c;
  hitPoints.Bind(c, "hitPoints");
  zoomed.Bind(c, "zoomed");
  canBackstab.Bind(c, "canBackstab");
  showAmmo.Bind(c, "showAmmo");
  Score.Bind(c, "Score");
  ScoreMorvek.Bind(c, "ScoreMorvek");
}

void PlayerRig::BindWalker(engine::Component* c) {
  walker = c;
  inputX.Bind(c, "inputX");
  inputY.Bind(c, "inputY");
  hideWeapon.Bind(c, "hideWeapon");
  lowerGunForClimb.Bind(c, "lowerGunForClimb");
  lowerGunForSwim.Bind(c, "lowerGunForSwim");
  sprintActive.Bind(c, "sprintActive");
  sprintReload.Bind(c, "sprintReload");
  cancelSprint.Bind(c, "cancelSprint");
  moving.Bind(c, "moving");
  prone.Bind(c, "prone");
  proneRisen.Bind(c, "proneRisen");
  crouched.Bind(c, "crouched");
  grounded.Bind(c, "grounded");
  jumping.Bind(c, "jumping");
  fallingDistance.Bind(c, "fallingDistance");
  forwardSprintOnly.Bind(c, "forwardSprintOnly");
  midPos.Bind(c, "midPos");
  standingCamHeight.Bind(c, "standingCamHeight");
  holdingBreath.Bind(c, "holdingBreath");
  holdingObject.Bind(c, "holdingObject");
  canRun.Bind(c, "canRun");
  playerHeightMod.Bind(c, "playerHeightMod");
}

void PlayerRig::BindInput(engine::Component* c) {
  input = c;
  fireHold.Bind(c, "fireHold");
  firePress.Bind(c, "firePress");
  reloadPress.Bind(c, "reloadPress");
  fireModePress.Bind(c, "fireModePress");
  xboxDpadUpPress.Bind(c, "xboxDpadUpPress");
  meleePress.Bind(c, "meleePress");
  grenadeHold.Bind(c, "grenadeHold");
  flashlightPress.Bind(c, "flashlightPress");
  zoomPress.Bind(c, "zoomPress");
}

void PlayerRig::BindIronsights(engine::Component* c) {
  ironsights = c;
  reloading.Bind(c, "reloading");
  side.Bind(c, "side");
  climbMove.Bind(c, "climbMove");
}

void PlayerRig::BindCameraControl(engine::Component* c) {
  cameraControl = c;
  thirdPersonActive.Bind(c, "thirdPersonActive");
  rotating.Bind(c, "rotating");
  zoomDistance.Bind(c, "zoomDistance");
  playerObj.Bind(c, "playerObj");
  weaponObj.Bind(c, "weaponObj");
}

void PlayerRig::BindMouseLook(engine::Component* c) {
  mouseLook = c;
  // The component's own name for this field is "inputY", which the walker uses too; the member is
  // called lookInputY to keep the two apart.
  lookInputY.Bind(c, "inputY");
  dzAiming.Bind(c, "dzAiming");
  recoilX.Bind(c, "recoilX");
  recoilY.Bind(c, "recoilY");
}

void PlayerRig::BindPivot(engine::Component* c) {
  pivot = c;
  deadzoneZooming.Bind(c, "deadzoneZooming");
}

InputFlags PlayerRig::ReadInput() const {
  InputFlags f;
  // The two sources do not mix: once a component is linked, the virtual buttons are left unread,
  // even for a flag whose field falls back to false.
  if (input) {
    f.fireHold = fireHold.Get(false);
    f.firePress = firePress.Get(false);
    f.reloadPress = reloadPress.Get(false);
    f.fireModePress = fireModePress.Get(false);
    f.xboxDpadUpPress = xboxDpadUpPress.Get(false);
    f.meleePress = meleePress.Get(false);
    f.grenadeHold = grenadeHold.Get(false);
    f.flashlightPress = flashlightPress.Get(false);
    f.zoomPress = zoomPress.Get(false);
    return f;
  }
  // No input component: the virtual buttons of the same names (and the desktop bindings').
  using engine::Input;
  // GetButton reports a held button, GetButtonDown the press itself. xboxDpadUpPress has no button
  // here and keeps its default, false.
  f.fireHold = Input::GetButton("Fire");
  f.firePress = Input::GetButtonDown("Fire");
  f.reloadPress = Input::GetButtonDown("Reload");
  f.fireModePress = Input::GetButtonDown("Fire Mode");
  // Either button name counts as a melee press.
  f.meleePress = Input::GetButtonDown("Melee Attack") || Input::GetButtonDown("Melee");
  f.grenadeHold = Input::GetButton("Throw Grenade");
  f.flashlightPress = Input::GetButtonDown("Toggle Flashlight");
  f.zoomPress = Input::GetButtonDown("Zoom");
  return f;
}

}  // namespace game
