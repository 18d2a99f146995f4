#pragma once
// Keyboard, mouse, touch and gamepads (SDL game controllers) into the game: bound controls
// drive the virtual buttons and axes of the game's InputState; the mouse (and the first
// finger on a touch screen) also drives the UI's pointer while the cursor is not locked.
// The cursor follows the game's lockState and cursorVisible: Locked means relative mouse
// motion (the cursor is hidden and held in the window).
//
// Buttons: a control going down presses every virtual button bound to it (a press and
// release within one frame still shows for one frame); a button is released when none of
// its controls is held. Axes: each frame, keys (-1/+1) and gamepad sticks (past the dead
// zone) add up and are clamped to -1..1; mouse motion and the wheel since the last frame
// add unclamped, times their scale. An axis the devices leave at 0 is not rewritten, so
// other feeders (on-screen controls, scenarios) can set it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"
#include "engine/platform/InputBindings.h"

union SDL_Event;
struct SDL_Window;

namespace engine {

class Game;

class InputDevices {
 public:
  explicit InputDevices(Game& game);
  ~InputDevices();
  InputDevices(const InputDevices&) = delete;
  InputDevices& operator=(const InputDevices&) = delete;

  // Controls whose names are unknown are logged (naming the button or axis) and left out.
  void SetBindings(const InputBindings& bindings);
  // The window the cursor state applies to and its size in window units and in pixels.
  void SetWindow(SDL_Window* window, int windowWidth, int windowHeight, int pixelWidth, int pixelHeight);
  // True when the event was a device event (consumed here).
  bool Handle(const SDL_Event& e);
  // Once a frame, before Game::Frame: axes, cursor state.
  void BeginFrame();
  // Without focus nothing is fed and everything held is released.
  void SetFocused(bool focused);
  bool focused() const { return focused_; }
  // While suspended (a panel of the front end has the keys) the game is fed as without
  // focus, and the cursor is free whatever the game's lockState.
  void SetSuspended(bool suspended);
  bool suspended() const { return suspended_; }
  int padCount() const { return static_cast<int>(pads_.size()); }

  // The id of a control name (see InputBindings.h), or -1.
  static int ControlId(std::string_view name);
  // The name of a control id (as the bindings write it), or empty.
  static std::string ControlName(int id);
  // The control an event presses (a key, mouse button, wheel notch, pad button, a trigger
  // past half travel), or empty; `repeat` is set for a held key's auto-repeat.
  static std::string PressedControl(const SDL_Event& e, bool* repeat = nullptr);
  // Every control name the bindings use that no device has.
  static std::vector<std::string> UnknownControls(const InputBindings& bindings);

 private:
  struct Axis {
    std::string name;
    std::vector<AxisSource> sources;
    std::vector<int> negative, positive, pad;  // per source; -1 where not used
    float last = 0;
  };
  void SetControl(int id, bool down);
  void Momentary(int id);
  void Refresh(std::size_t button);
  bool ButtonHeld(std::size_t button) const;
  Vector2 ToScreen(float windowX, float windowY) const;
  float PadAxis(int axis) const;
  void ApplyCursor();
  bool feeding() const { return focused_ && !suspended_; }
  void ReleaseHeld();
  void OnPointer(const SDL_Event& e);

  Game& game_;
  std::vector<std::string> buttonNames_;
  std::vector<std::vector<int>> buttonControls_;        // per virtual button
  std::vector<std::vector<std::size_t>> controlButtons_;  // per control id
  std::vector<std::uint8_t> held_;
  std::vector<Axis> axes_;
  float deadZone_ = 0.2f;
  std::vector<void*> pads_;  // SDL_GameController*
  SDL_Window* window_ = nullptr;
  int windowW_ = 1, windowH_ = 1, pixelW_ = 1, pixelH_ = 1;
  Vector2 motion_{0, 0};
  float wheel_ = 0;
  bool focused_ = true;
  bool suspended_ = false;
  bool relative_ = false;
  bool relativeFailed_ = false;
  int cursorShown_ = -1;
  std::int64_t finger_ = -1;
};

}  // namespace engine
