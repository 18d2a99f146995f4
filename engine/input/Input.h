#pragma once
// Named virtual buttons and axes. Feeders (devices, on-screen controls, scenarios) set
// raw levels at any time; the game computes the per-frame edges at the start of each frame.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/math/Math.h"

namespace engine {

enum class CursorLockMode { None, Locked, Confined };

class InputState;

// A virtual button or axis named once, for code that reads it every frame: the name is looked
// up the first time it is read from a game's input and the slot kept, so a steady frame makes
// no string lookup. Keep keys as static constants.
//
// Every name a key is made with is recorded for the life of the process, so tools (the
// scenario runner) can tell a button or axis some code reads from a misspelt one.
class InputKey {
 public:
  explicit InputKey(std::string_view name);
  std::string_view name() const { return name_; }

  // Whether a key of this name has been made in this process (buttons and axes alike).
  static bool Known(std::string_view name);
  // The names recorded so far, sorted.
  static std::vector<std::string> KnownNames();

 private:
  friend class InputState;
  std::string name_;
  mutable std::uint64_t owner_ = 0;  // id of the input state the slots belong to
  mutable const void* button_ = nullptr;
  mutable const float* axis_ = nullptr;
};

class InputState {
 public:
  InputState();
  // Keys remember which state they resolved against: a copy would share their slots.
  InputState(const InputState&) = delete;
  InputState& operator=(const InputState&) = delete;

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
  bool GetButton(const InputKey& key) const;
  bool GetButtonDown(const InputKey& key) const;
  bool GetButtonUp(const InputKey& key) const;
  float GetAxis(const InputKey& key) const;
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
  // Keys keep pointers into the maps above: their nodes never move, and a slot made for a key
  // is never erased while this state lives. The id tells a key which state it resolved against.
  std::uint64_t id_;
  const Button& ButtonSlot(const InputKey& key) const;
  float AxisOf(const InputKey& key) const;
};

// Facade over the running game's input state (the game binds it for its thread).
struct Input {
  static void Bind(InputState* state);  // not owned; null: none (reading then stops the process)
  static bool GetButton(std::string_view name);
  static bool GetButtonDown(std::string_view name);
  static bool GetButtonUp(std::string_view name);
  static float GetAxis(std::string_view name);
  static bool GetButton(const InputKey& key);
  static bool GetButtonDown(const InputKey& key);
  static bool GetButtonUp(const InputKey& key);
  static float GetAxis(const InputKey& key);
  static Vector2 mousePosition();
  static InputState& state();
};

}  // namespace engine
