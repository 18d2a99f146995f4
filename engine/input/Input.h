#pragma once
// Named virtual buttons and axes. Feeders (devices, on-screen controls, scenarios) set
// raw levels at any time; the game computes the per-frame edges at the start of each frame.
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/math/Math.h"

namespace engine {

enum class CursorLockMode { None, Locked, Confined };

class InputState {
 public:
  // ---- Feeding ----
  void SetButton(std::string_view name, bool down);
  void SetAxis(std::string_view name, float value);
  // A press that lasts exactly one frame even if the feeder releases it before the frame.
  void Tap(std::string_view name);
  void SetMousePosition(Vector2 p) { mousePosition_ = p; }
  void ReleaseAll();

  // ---- Frame (called by the game in phase 2) ----
  void BeginFrame();

  // ---- Reading ----
  bool GetButton(std::string_view name) const;
  bool GetButtonDown(std::string_view name) const;
  bool GetButtonUp(std::string_view name) const;
  float GetAxis(std::string_view name) const;
  Vector2 mousePosition() const { return mousePosition_; }

  CursorLockMode lockState = CursorLockMode::None;
  bool cursorVisible = true;

 private:
  struct Button {
    bool raw = false;      // level set by the feeders
    bool tapped = false;   // pressed and maybe released since the last frame
    bool held = false;     // level seen by this frame
    bool down = false;
    bool up = false;
  };
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, Button, Hash, std::equal_to<>> buttons_;
  std::unordered_map<std::string, float, Hash, std::equal_to<>> axes_;
  Vector2 mousePosition_{0, 0};
};

// Facade over the running game's input state (the game binds it for its thread).
struct Input {
  static void Bind(InputState* state);  // not owned; null: none (reading then stops the process)
  static bool GetButton(std::string_view name);
  static bool GetButtonDown(std::string_view name);
  static bool GetButtonUp(std::string_view name);
  static float GetAxis(std::string_view name);
  static Vector2 mousePosition();
  static InputState& state();
};

}  // namespace engine
