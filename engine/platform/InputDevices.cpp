/*
 * Turns SDL events and polled gamepad axes into the virtual buttons and axes of the game's
 * InputState, and into pointer calls on the UI's EventSystem. SetBindings resolves control names
 * to integer ids once, so event handling only indexes arrays by id. Handle records what is held
 * and sums mouse and wheel travel as events arrive; BeginFrame then turns that state into axis
 * values and clears the sums, so it belongs after the frame's events. Both depend on feeding():
 * without focus or while suspended, events are still consumed but reach neither the buttons and
 * axes nor the UI.
 */
#include "engine/platform/InputDevices.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/runtime/Game.h"
#include "engine/core/Log.h"
#include "engine/ui/EventSystem.h"

namespace engine {
namespace {

// All controls share one id range, which lets held_ and controlButtons_ be plain arrays. Keyboard
// scancodes keep their SDL values; mouse, wheel and pad ids follow. With SDL's 512 scancodes, the
// left mouse button is 513, a notch up 520 and pad button A 528.
constexpr int kMouseBase = SDL_NUM_SCANCODES;         // + SDL button number (1..5)
constexpr int kWheelUp = kMouseBase + 8;
constexpr int kWheelDown = kMouseBase + 9;
constexpr int kPadBase = kMouseBase + 16;             // + SDL_GameControllerButton
// SDL reports triggers as axes, so they get ids of their own just after the real pad buttons.
// Keeping them inside the pad range lets the loop for a removed pad release them as well.
constexpr int kPadLeftTrigger = kPadBase + SDL_CONTROLLER_BUTTON_MAX;
constexpr int kPadRightTrigger = kPadLeftTrigger + 1;
constexpr int kControlCount = kPadRightTrigger + 1;

struct Named {
  const char* name;
  int id;
};

// Both name tables are read in both directions, by ControlId and by ControlName, so the spelling
// here is also the one written into saved bindings.
const Named kMouseButtons[] = {{"Mouse Left", kMouseBase + SDL_BUTTON_LEFT},     {"Mouse Right", kMouseBase + SDL_BUTTON_RIGHT},
                               {"Mouse Middle", kMouseBase + SDL_BUTTON_MIDDLE}, {"Mouse X1", kMouseBase + SDL_BUTTON_X1},
                               {"Mouse X2", kMouseBase + SDL_BUTTON_X2},         {"Wheel Up", kWheelUp},
                               {"Wheel Down", kWheelDown}};

const Named kPadButtons[] = {
    {"Pad A", kPadBase + SDL_CONTROLLER_BUTTON_A},
    {"Pad B", kPadBase + SDL_CONTROLLER_BUTTON_B},
    {"Pad X", kPadBase + SDL_CONTROLLER_BUTTON_X},
    {"Pad Y", kPadBase + SDL_CONTROLLER_BUTTON_Y},
    {"Pad Back", kPadBase + SDL_CONTROLLER_BUTTON_BACK},
    {"Pad Guide", kPadBase + SDL_CONTROLLER_BUTTON_GUIDE},
    {"Pad Start", kPadBase + SDL_CONTROLLER_BUTTON_START},
    {"Pad Left Stick", kPadBase + SDL_CONTROLLER_BUTTON_LEFTSTICK},
    {"Pad Right Stick", kPadBase + SDL_CONTROLLER_BUTTON_RIGHTSTICK},
    {"Pad Left Shoulder", kPadBase + SDL_CONTROLLER_BUTTON_LEFTSHOULDER},
    {"Pad Right Shoulder", kPadBase + SDL_CONTROLLER_BUTTON_RIGHTSHOULDER},
    {"Pad Up", kPadBase + SDL_CONTROLLER_BUTTON_DPAD_UP},
    {"Pad Down", kPadBase + SDL_CONTROLLER_BUTTON_DPAD_DOWN},
    {"Pad Left", kPadBase + SDL_CONTROLLER_BUTTON_DPAD_LEFT},
    {"Pad Right", kPadBase + SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
    {"Pad Left Trigger", kPadLeftTrigger},
    {"Pad Right Trigger", kPadRightTrigger},
};

// These ids are SDL axis numbers, not control ids, and must not be used to index held_. A trigger
// appears in both worlds: "Left Trigger" is the axis, "Pad Left Trigger" the button.
const Named kPadAxes[] = {{"Left X", SDL_CONTROLLER_AXIS_LEFTX},
                          {"Left Y", SDL_CONTROLLER_AXIS_LEFTY},
                          {"Right X", SDL_CONTROLLER_AXIS_RIGHTX},
                          {"Right Y", SDL_CONTROLLER_AXIS_RIGHTY},
                          {"Left Trigger", SDL_CONTROLLER_AXIS_TRIGGERLEFT},
                          {"Right Trigger", SDL_CONTROLLER_AXIS_TRIGGERRIGHT}};

// Ignores case. The lengths are compared first because strncasecmp alone would accept a mere
// prefix, and because the view need not end in a null character.
bool SameName(std::string_view a, const char* b) {
  return a.size() == std::strlen(b) && SDL_strncasecmp(a.data(), b, a.size()) == 0;
}

int PadAxisId(std::string_view name) {
  for (const Named& n : kPadAxes)
    if (SameName(name, n.name)) return n.id;
  return -1;
}

}  // namespace

// The per-control arrays get their full size here, before SetBindings fills them; later calls
// empty the inner lists but keep the outer size.
InputDevices::InputDevices(Game& game) : game_(game), controlButtons_(kControlCount), held_(kControlCount, 0) {
  SetBindings(InputBindings::Defaults());
}

// Relative mouse mode is SDL state that would outlast this object, so it is switched off if it was
// on.
InputDevices::~InputDevices() {
  for (void* p : pads_) SDL_GameControllerClose(static_cast<SDL_GameController*>(p));
  if (relative_) SDL_SetRelativeMouseMode(SDL_FALSE);
}

// Tries the mouse and pad tables first and leaves the rest to SDL's key names. Scancode 0 means
// unknown to SDL and comes back as -1, so callers need only test for a negative id.
int InputDevices::ControlId(std::string_view name) {
  for (const Named& n : kMouseButtons)
    if (SameName(name, n.name)) return n.id;
  for (const Named& n : kPadButtons)
    if (SameName(name, n.name)) return n.id;
  if (name.empty() || name.size() > 64) return -1;
  // SDL needs a null-terminated string, which a string_view does not promise.
  const std::string key(name);
  const SDL_Scancode sc = SDL_GetScancodeFromName(key.c_str());
  return sc == SDL_SCANCODE_UNKNOWN ? -1 : static_cast<int>(sc);
}

std::string InputDevices::ControlName(int id) {
  for (const Named& n : kMouseButtons)
    if (n.id == id) return n.name;
  for (const Named& n : kPadButtons)
    if (n.id == id) return n.name;
  if (id <= SDL_SCANCODE_UNKNOWN || id >= SDL_NUM_SCANCODES) return {};
  const char* name = SDL_GetScancodeName(static_cast<SDL_Scancode>(id));
  // The name must lead back to the same id. Where two scancodes share a name, only the one
  // ControlId finds is reported, so a stored name cannot come to mean another key.
  return name && *name && ControlId(name) == id ? std::string(name) : std::string();
}

// Looks at the event alone and changes no held state, so it can be used while the game is not
// being fed.
std::string InputDevices::PressedControl(const SDL_Event& e, bool* repeat) {
  if (repeat) *repeat = false;
  switch (e.type) {
    case SDL_KEYDOWN:
      if (repeat) *repeat = e.key.repeat != 0;
      return ControlName(e.key.keysym.scancode);
    case SDL_MOUSEBUTTONDOWN:
      // SDL can synthesise mouse events from touches; those are not presses of a real mouse
      // button.
      return e.button.which == SDL_TOUCH_MOUSEID ? std::string() : ControlName(kMouseBase + e.button.button);
    case SDL_MOUSEWHEEL:
      if (e.wheel.which == SDL_TOUCH_MOUSEID || e.wheel.preciseY == 0) return {};
      // A flipped wheel reports the opposite sign. A preciseY of 1 is a notch up normally and a
      // notch down when flipped, which matches the sign change in Handle.
      return ControlName((e.wheel.preciseY > 0) == (e.wheel.direction != SDL_MOUSEWHEEL_FLIPPED) ? kWheelUp : kWheelDown);
    case SDL_CONTROLLERBUTTONDOWN:
      return e.cbutton.button < SDL_CONTROLLER_BUTTON_MAX ? ControlName(kPadBase + e.cbutton.button) : std::string();
    case SDL_CONTROLLERAXISMOTION:
      // The same threshold at which Handle presses a trigger: raw values from 16384 up pass.
      // Further motion beyond it yields the name again, with repeat still false. Sticks give no
      // name, as they have no button id.
      if (static_cast<float>(e.caxis.value) / 32767.0f <= 0.5f) return {};
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT) return ControlName(kPadLeftTrigger);
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) return ControlName(kPadRightTrigger);
      return {};
    default: return {};
  }
}

std::vector<std::string> InputDevices::UnknownControls(const InputBindings& b) {
  std::vector<std::string> out;
  for (const auto& [name, controls] : b.buttons)
    for (const std::string& c : controls)
      if (ControlId(c) < 0) out.push_back(Str("button \"", name, "\": \"", c, "\""));
  for (const auto& [name, sources] : b.axes)
    for (const AxisSource& s : sources) {
      if (s.kind == AxisSource::Kind::Keys) {
        for (const std::string* k : {&s.negative, &s.positive})
          if (ControlId(*k) < 0) out.push_back(Str("axis \"", name, "\": key \"", *k, "\""));
      } else if (s.kind == AxisSource::Kind::Pad) {
        if (PadAxisId(s.control) < 0) out.push_back(Str("axis \"", name, "\": gamepad axis \"", s.control, "\""));
      } else if (!SameName(s.control, "X") && !SameName(s.control, "Y") && !SameName(s.control, "Wheel")) {
        out.push_back(Str("axis \"", name, "\": mouse axis \"", s.control, "\""));
      }
    }
  return out;
}

// Rebuilds both directions of the button map: controls per button, to decide whether a button is
// held, and buttons per control, to find what an event affects. Everything is released first,
// while the old bindings are still in place; a key that stays down through the change counts as up
// until it is pressed again.
void InputDevices::SetBindings(const InputBindings& bindings) {
  for (const std::string& bad : UnknownControls(bindings))
    Log::Warning(Str("input bindings: no such control for ", bad, "; that binding is left out"));
  game_.input().ReleaseAll();
  std::fill(held_.begin(), held_.end(), 0);
  buttonNames_.clear();
  buttonControls_.clear();
  for (auto& list : controlButtons_) list.clear();
  for (const auto& [name, controls] : bindings.buttons) {
    // One index serves both buttonNames_ and buttonControls_, so the two must grow together. A
    // button whose controls are all unknown still takes its place, with an empty list.
    const std::size_t index = buttonNames_.size();
    buttonNames_.push_back(name);
    buttonControls_.emplace_back();
    for (const std::string& c : controls) {
      const int id = ControlId(c);
      if (id < 0) continue;
      buttonControls_.back().push_back(id);
      controlButtons_[id].push_back(index);
    }
  }
  axes_.clear();
  for (const auto& [name, sources] : bindings.axes) {
    Axis a;
    a.name = name;
    for (const AxisSource& s : sources) {
      const bool keys = s.kind == AxisSource::Kind::Keys;
      const int neg = keys ? ControlId(s.negative) : -1, pos = keys ? ControlId(s.positive) : -1;
      const int pad = s.kind == AxisSource::Kind::Pad ? PadAxisId(s.control) : -1;
      // BeginFrame indexes held_ with both keys, so a pair with one unknown key is dropped whole.
      if (keys && (neg < 0 || pos < 0)) continue;
      if (s.kind == AxisSource::Kind::Pad && pad < 0) continue;
      // The four lists run in parallel: entry i of each belongs to source i, so they must be
      // pushed together.
      a.sources.push_back(s);
      a.negative.push_back(neg);
      a.positive.push_back(pos);
      a.pad.push_back(pad);
    }
    axes_.push_back(std::move(a));
  }
  deadZone_ = bindings.deadZone;
}

// Sizes are raised to at least 1 so that ToScreen cannot divide by zero when a window reports no
// area.
void InputDevices::SetWindow(SDL_Window* window, int windowWidth, int windowHeight, int pixelWidth, int pixelHeight) {
  window_ = window;
  windowW_ = std::max(windowWidth, 1);
  windowH_ = std::max(windowHeight, 1);
  pixelW_ = std::max(pixelWidth, 1);
  pixelH_ = std::max(pixelHeight, 1);
}

bool InputDevices::ButtonHeld(std::size_t button) const {
  for (int id : buttonControls_[button])
    if (held_[id]) return true;
  return false;
}

void InputDevices::Refresh(std::size_t button) { game_.input().SetButton(buttonNames_[button], ButtonHeld(button)); }

// Repeated reports of the same state stop here. The new state is stored before the refresh because
// ButtonHeld reads it. A button is worked out from all its controls: with "Fire" on Mouse Left and
// Pad Right Trigger, letting go of the mouse keeps it down while the trigger is held.
void InputDevices::SetControl(int id, bool down) {
  if (id < 0 || id >= kControlCount || held_[id] == down) return;
  held_[id] = down;
  for (std::size_t b : controlButtons_[id]) Refresh(b);
}

// Leaves held_ alone, since the wheel sends no release event that could clear it again.
void InputDevices::Momentary(int id) {
  // A wheel notch: one frame's press of its buttons, then back to what the other controls hold.
  for (std::size_t b : controlButtons_[id]) {
    game_.input().Tap(buttonNames_[b]);
    if (ButtonHeld(b)) game_.input().SetButton(buttonNames_[b], true);
  }
}

// Scales window units to pixels and moves the origin from the top left to the bottom left. In an
// 800x600 window with 1600x1200 pixels, (100, 50) becomes (200, 1100).
Vector2 InputDevices::ToScreen(float x, float y) const {
  const float sx = static_cast<float>(pixelW_) / static_cast<float>(windowW_);
  const float sy = static_cast<float>(pixelH_) / static_cast<float>(windowH_);
  return {x * sx, static_cast<float>(pixelH_) - y * sy};
}

void InputDevices::OnPointer(const SDL_Event& e) {
  if (game_.input().lockState == CursorLockMode::Locked) return;
  EventSystem* events = game_.Find<EventSystem>();
  if (!events) return;
  switch (e.type) {
    case SDL_MOUSEMOTION: events->PointerMove(ToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y))); break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT)
        events->PointerDown(ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT)
        events->PointerUp(ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Touch coordinates are fractions of the window.
      const Vector2 p(e.tfinger.x * static_cast<float>(pixelW_), (1.0f - e.tfinger.y) * static_cast<float>(pixelH_));
      // The first finger down becomes the pointer and keeps it until lifted; other fingers are
      // ignored meanwhile. A negative finger_ means that none is tracked.
      if (e.type == SDL_FINGERDOWN && finger_ < 0) {
        finger_ = e.tfinger.fingerId;
        // A touch has no hover before it, so the pointer is moved to the spot before it goes down
        // there.
        events->PointerMove(p);
        events->PointerDown(p);
      } else if (e.tfinger.fingerId == finger_) {
        if (e.type == SDL_FINGERMOTION) {
          events->PointerMove(p);
        } else {
          events->PointerUp(p);
          finger_ = -1;
        }
      }
      break;
    }
    default: break;
  }
}

bool InputDevices::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // Auto-repeat is dropped, as the key is already held. Key releases can be skipped while not
      // feeding because ReleaseHeld has cleared everything by then.
      if (feeding() && !e.key.repeat) SetControl(e.key.keysym.scancode, e.type == SDL_KEYDOWN);
      return true;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return true;  // the finger events carry it
      // The position is kept current even while the game is not fed; only the motion sum and the
      // UI pointer wait for feeding().
      game_.input().SetMousePosition(ToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
      // Several motion events can arrive in one frame, so they are summed until BeginFrame uses
      // them.
      if (feeding()) motion_ += Vector2(static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel));
      if (feeding()) OnPointer(e);
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID) return true;
      game_.input().SetMousePosition(ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
      if (!feeding()) return true;
      // The virtual button is updated before the UI hears of the click, so UI code that reads the
      // input state sees the new value.
      SetControl(kMouseBase + e.button.button, e.type == SDL_MOUSEBUTTONDOWN);
      OnPointer(e);
      return true;
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID || !feeding()) return true;
      // Undoes the flipped direction, so a positive dy means up for the bindings, the wheel axis
      // and UI scrolling alike.
      const float dy = e.wheel.preciseY * (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f);
      wheel_ += dy;
      if (dy > 0) Momentary(kWheelUp);
      if (dy < 0) Momentary(kWheelDown);
      if (game_.input().lockState != CursorLockMode::Locked)
        if (EventSystem* events = game_.Find<EventSystem>())
          events->Scroll(game_.input().mousePosition(), Vector2(e.wheel.preciseX, dy));
      return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      if (feeding()) OnPointer(e);
      return true;
    case SDL_CONTROLLERDEVICEADDED:
      // In this event "which" is a device index, while in the removal event it is an instance id.
      // That is why removal compares instance ids to find the pad.
      if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
        pads_.push_back(pad);
        Log::Info(Str("gamepad connected: ", SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "unnamed"));
      }
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      for (auto it = pads_.begin(); it != pads_.end(); ++it) {
        auto* pad = static_cast<SDL_GameController*>(*it);
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == e.cdevice.which) {
          SDL_GameControllerClose(pad);
          pads_.erase(it);
          Log::Info("gamepad disconnected");
          break;
        }
      }
      // A pad that leaves while a button is down must not leave it stuck.
      for (int id = kPadBase; id < kControlCount; ++id) SetControl(id, false);
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      // The bound keeps an unexpected button number from running into the trigger ids that follow.
      if (feeding() && e.cbutton.button < SDL_CONTROLLER_BUTTON_MAX)
        SetControl(kPadBase + e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
      return true;
    case SDL_CONTROLLERAXISMOTION:
      if (feeding() && (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT)) {
        // Triggers act as buttons too, with some hysteresis so a resting finger does not chatter.
        const int id = e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ? kPadLeftTrigger : kPadRightTrigger;
        const float v = static_cast<float>(e.caxis.value) / 32767.0f;
        // Between the two limits the state stays as it was: 0.6 presses, easing back to 0.4 keeps
        // it held, and 0.25 releases it.
        if (v > 0.5f) SetControl(id, true);
        else if (v < 0.3f) SetControl(id, false);
      }
      return true;
    default: return false;
  }
}

// With several pads connected, the one pushed furthest decides the value; on a tie the pad
// connected earlier wins.
float InputDevices::PadAxis(int axis) const {
  float best = 0;
  for (void* p : pads_) {
    const float raw = static_cast<float>(SDL_GameControllerGetAxis(static_cast<SDL_GameController*>(p), static_cast<SDL_GameControllerAxis>(axis)));
    // The raw range is -32768..32767, so full negative travel would come out slightly below -1
    // without the clamp.
    const float v = std::clamp(raw / 32767.0f, -1.0f, 1.0f);
    if (std::fabs(v) > std::fabs(best)) best = v;
  }
  // Past the dead zone the value starts again from 0, so small motions are possible.
  const float mag = std::fabs(best);
  // With a dead zone of 0.2, a deflection of 0.6 gives 0.4 / 0.8 = 0.5 and full travel still gives
  // 1. A dead zone of 1 always returns here, before the division by zero.
  if (mag <= deadZone_) return 0;
  return std::copysign((mag - deadZone_) / (1 - deadZone_), best);
}

// Brings SDL's cursor state in line with what the game asks for. It runs every frame and on focus
// or suspend changes, and does nothing until SetWindow has supplied a window.
void InputDevices::ApplyCursor() {
  if (!window_) return;
  const InputState& in = game_.input();
  const bool wantRelative = feeding() && in.lockState == CursorLockMode::Locked;
  // After one refusal relative mode is not asked for again, which would otherwise repeat the
  // attempt and the log line each frame. Switching it off remains possible.
  if (wantRelative != relative_ && !(wantRelative && relativeFailed_)) {
    if (SDL_SetRelativeMouseMode(wantRelative ? SDL_TRUE : SDL_FALSE) == 0) {
      relative_ = wantRelative;
    } else if (wantRelative) {
      relativeFailed_ = true;
      Log::Info(Str("relative mouse mode is not available here (", SDL_GetError(), "); the cursor stays free"));
    }
  }
  SDL_SetWindowGrab(window_, feeding() && in.lockState == CursorLockMode::Confined ? SDL_TRUE : SDL_FALSE);
  // Suspending shows the cursor even if the game hides it, since a panel needs it. cursorShown_
  // starts at -1, which equals neither state, so the first call always sets it.
  const int show = (in.cursorVisible || suspended_) && !relative_ ? 1 : 0;
  if (show != cursorShown_) {
    SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
    cursorShown_ = show;
  }
}

void InputDevices::BeginFrame() {
  ApplyCursor();
  InputState& in = game_.input();
  for (Axis& a : axes_) {
    float digital = 0, analog = 0;
    for (std::size_t i = 0; i < a.sources.size(); ++i) {
      const AxisSource& s = a.sources[i];
      float v = 0;
      switch (s.kind) {
        case AxisSource::Kind::Keys:
          // Holding both keys of a pair cancels out to 0.
          v = (held_[a.positive[i]] ? 1.0f : 0.0f) - (held_[a.negative[i]] ? 1.0f : 0.0f);
          break;
        case AxisSource::Kind::Pad: v = PadAxis(a.pad[i]); break;
        case AxisSource::Kind::Mouse:
          // Screen y grows downwards; "Mouse Y" is positive for a move up.
          v = SameName(s.control, "X") ? motion_.x : SameName(s.control, "Y") ? -motion_.y : wheel_;
          break;
      }
      v *= s.invert ? -s.scale : s.scale;
      (s.kind == AxisSource::Kind::Mouse ? analog : digital) += v;
    }
    // Key D (+1) with a stick at 0.5 makes 1.5, clamped to 1. Mouse travel is added after the
    // clamp, so 30 units at scale 0.1 contribute a full 3.
    const float value = feeding() ? std::clamp(digital, -1.0f, 1.0f) + analog : 0.0f;
    // A 0 is written once, when the axis comes back to rest, and then no more, which leaves the
    // axis free for other feeders.
    if (value != 0 || a.last != 0) in.SetAxis(a.name, value);
    a.last = value;
  }
  // Cleared only after the loop, so several axes can read the same motion, and none of it counts
  // again next frame.
  motion_ = Vector2(0, 0);
  wheel_ = 0;
}

void InputDevices::ReleaseHeld() {
  std::fill(held_.begin(), held_.end(), 0);
  game_.input().ReleaseAll();
  // With last at 0, the next BeginFrame writes no closing 0 of its own to the axis.
  for (Axis& a : axes_) a.last = 0;
  motion_ = Vector2(0, 0);
  wheel_ = 0;
  // A finger still on the screen is forgotten; its later moves and lift no longer match, and a new
  // touch can take over the pointer.
  finger_ = -1;
}

void InputDevices::SetFocused(bool focused) {
  if (focused == focused_) return;
  focused_ = focused;
  if (!focused) ReleaseHeld();
  // Applied at once, not at the next frame, so the cursor is freed as soon as focus goes. It must
  // follow the change of focused_, which feeding() reads.
  ApplyCursor();
}

// Works beside focus rather than replacing it: the game is fed again only when both allow it.
// Resuming restores no held keys; they need a new press.
void InputDevices::SetSuspended(bool suspended) {
  if (suspended == suspended_) return;
  suspended_ = suspended;
  if (suspended) ReleaseHeld();
  ApplyCursor();
}

}  // namespace engine
