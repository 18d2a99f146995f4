#pragma once
// The player's desktop settings, kept in the saved data: mouse sensitivity, invert Y,
// fullscreen, the master volume, and the bindings the player changed. The binding table
// (content/input.json, else the built-in defaults) stays what ships; what the player rebinds
// is stored as overrides (button name -> its whole control list) and laid on top.
//
// Stored values are untrusted: each is taken whole when it has the right kind and lies in
// range, else refused with a log line naming the key, and the default is used. Nothing a
// stored value holds can crash the game or reach the devices half-read.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/platform/InputBindings.h"

namespace engine {

class PrefStore;

// Another binding already on a control the player is putting on a button.
struct BindingConflict {
  std::string name;     // the other virtual button, or the axis
  bool axis = false;    // an axis key: it cannot be swapped, only kept
};

class PlayerSettings {
 public:
  // Keys in the saved data.
  static constexpr const char* kSensitivityKey = "MouseSensitivity";
  static constexpr const char* kInvertYKey = "InvertMouseY";
  static constexpr const char* kFullscreenKey = "Fullscreen";
  static constexpr const char* kMasterVolumeKey = "MasterVolume";
  static constexpr const char* kBindingsKey = "BindingOverrides";

  static constexpr float kMinSensitivity = 0.1f, kMaxSensitivity = 10.0f;
  // More than this in the stored overrides is not something the panel ever wrote.
  static constexpr std::size_t kMaxOverrideBytes = 16 * 1024;
  static constexpr std::size_t kMaxControlsPerButton = 8;

  using Overrides = std::vector<std::pair<std::string, std::vector<std::string>>>;

  float mouseSensitivity = 1;  // multiplies the mouse sources of "Mouse X" and "Mouse Y"
  bool invertY = false;        // flips every source of "Mouse Y"
  bool fullscreen = false;
  float masterVolume = 1;  // 0..1, the mixer's master gain
  Overrides overrides;

  // Reads every setting from the store (absent keys keep their defaults). Returns one line
  // per refused value, each also logged as a warning.
  std::vector<std::string> Load(const PrefStore& store);
  // Writes every setting (the overrides key is removed when there are none).
  void Save(PrefStore& store) const;

  // The stored form of the overrides: {"Jump": ["J", "Pad A"], ...}. Parse takes the whole
  // text or nothing: false with `error` when it is not such an object, names a control no
  // device has, or is larger than the caps above (`out` is then untouched).
  static bool ParseOverrides(std::string_view text, Overrides& out, std::string& error);
  static std::string OverridesToJson(const Overrides& overrides);

  // `defaults` with the overrides laid on (overrides of buttons the defaults do not have are
  // left out) and the look settings applied to the mouse axes.
  InputBindings Apply(const InputBindings& defaults) const;

  // Controls of the keyboard and mouse versus the gamepad: a rebind replaces one column.
  static bool IsPadControl(std::string_view control);
  // Which other bindings of `effective` already use `control` (buttons other than `button`,
  // then axes whose keys it is).
  static std::vector<BindingConflict> Conflicts(const InputBindings& effective, std::string_view button,
                                                std::string_view control);
  // Puts `control` on `button` in place of the controls of its column, the other column
  // kept. Returns the replaced controls. With `swap`, every other button on `control` loses
  // it and takes the replaced controls instead. An override that comes back to the
  // default is dropped.
  std::vector<std::string> Rebind(const InputBindings& defaults, std::string_view button, std::string_view control,
                                  bool swap = false);
  void ResetBindings() { overrides.clear(); }

 private:
  void SetButton(const InputBindings& defaults, std::string_view button, std::vector<std::string> controls);
};

}  // namespace engine
