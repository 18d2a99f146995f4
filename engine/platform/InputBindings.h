#pragma once
// Which device controls feed which virtual buttons and axes: the built-in defaults and the
// player-editable content/input.json. Controls are named as docs/controls.md lists them:
// keys by their key-cap name ("W", "Space", "Left Shift", "F5"), "Mouse Left|Right|Middle|X1|X2",
// "Wheel Up|Down", gamepad buttons "Pad A|B|X|Y|Back|Start|Guide|Left Stick|Right Stick|
// Left Shoulder|Right Shoulder|Up|Down|Left|Right|Left Trigger|Right Trigger"; gamepad axes
// "Left X|Left Y|Right X|Right Y|Left Trigger|Right Trigger"; mouse axes "X|Y|Wheel".
//
// File form:
//   {"buttons": {"Fire": ["Mouse Left", "Pad Right Trigger"], ...},
//    "axes": {"Horizontal": [{"keys": ["A", "D"]}, {"pad": "Left X"}],
//             "Mouse X": [{"mouse": "X", "scale": 0.1}], ...},
//    "deadZone": 0.2}
// "keys" lists the negative then the positive key; "scale" (default 1) multiplies and
// "invert" flips a source. Names of controls are checked by the device layer, not here.
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

struct AxisSource {
  enum class Kind { Keys, Pad, Mouse };
  Kind kind = Kind::Keys;
  std::string negative, positive;  // Keys
  std::string control;             // Pad: axis name; Mouse: "X", "Y" or "Wheel"
  float scale = 1;
  bool invert = false;
};

struct InputBindings {
  std::vector<std::pair<std::string, std::vector<std::string>>> buttons;
  std::vector<std::pair<std::string, std::vector<AxisSource>>> axes;
  float deadZone = 0.2f;

  static InputBindings Defaults();
  // The whole document or nothing: false with `error` set when it is not valid JSON or not
  // of the form above (then `out` is untouched).
  static bool Parse(std::string_view json, InputBindings& out, std::string& error);
  // The file, or the defaults when it is missing (quietly) or malformed (with a log line
  // naming the file and the fault).
  static InputBindings Load(const std::filesystem::path& file);
  // The document form (docs and the shipped content/input.json are written from this).
  std::string ToJson() const;

  const std::vector<std::string>* ButtonControls(std::string_view name) const;
};

}  // namespace engine
