// The binding table: the shipped file is the built-in defaults, every name the game uses is
// bound to a real control, a player's file replaces them, a malformed one falls back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/platform/InputBindings.h"
#include "engine/platform/InputDevices.h"

namespace engine::test {
namespace {

// Reads the file from the source tree, so the copy that ships is the one checked. Both sides of
// the comparison pass through ToJson, so spacing in the file does not count, only what was parsed
// from it.
TEST(InputBindings, ShippedFileEqualsTheDefaultsAndCoversTheGamesNames) {
  const auto file = std::filesystem::path(TOVAK_SOURCE_DIR) / "content/input.json";
  std::ifstream in(file);
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  InputBindings shipped;
  std::string error;
  // Stops here on failure, since everything below reads the parsed table.
  ASSERT_TRUE(InputBindings::Parse(text, shipped, error)) << error;
  EXPECT_EQ(shipped.ToJson(), InputBindings::Defaults().ToJson()) << "regenerate content/input.json from the defaults";
  // An empty list means the devices know each control name in the file.
  EXPECT_EQ(InputDevices::UnknownControls(shipped), std::vector<std::string>{});
  std::vector<std::string> names = {"Fire", "Reload", "Jump", "Crouch", "Prone", "Sprint", "Use", "Fire Mode",
                                    "Holster Weapon", "Drop Weapon", "Select Next Weapon", "Select Previous Weapon",
                                    "Select Grenade", "Throw Grenade", "Melee Attack", "Zoom", "Pause", "Toggle Camera",
                                    "Toggle Flashlight", "Bullet Time", "Lean Left", "Lean Right",
                                    "Toggle Deadzone Aiming", "Help", "Main Menu"};
  // Adds Weapon1 up to Weapon9.
  for (int i = 1; i <= 9; ++i) names.push_back("Weapon" + std::to_string(i));
  for (const std::string& n : names) {
    // Null means the name is missing from the table; a name with an empty control list fails as
    // well.
    const auto* controls = shipped.ButtonControls(n);
    ASSERT_TRUE(controls && !controls->empty()) << n;
  }
  for (const char* axis : {"Horizontal", "Vertical", "Mouse X", "Mouse Y", "Mouse ScrollWheel"}) {
    bool found = false;
    // An axis that is listed but has no sources does not count as found.
    for (const auto& [name, sources] : shipped.axes) found |= name == axis && !sources.empty();
    EXPECT_TRUE(found) << axis;
  }
}

TEST(InputBindings, MalformedFilesFallBackToTheDefaultsWithALogLine) {
  struct Case {
    const char* name;
    const char* text;
    const char* error;  // part of the logged line
  };
  // Each text breaks one rule, and the third column is the piece of the message that tells which.
  const Case cases[] = {
      {"not json", "{\"buttons\": {", "line 1"},
      {"not an object", "[1, 2]", "not an object"},
      {"unknown top key", R"({"bindings": {}})", "unknown key \"bindings\""},
      {"button not a list", R"({"buttons": {"Fire": "Mouse Left"}})", "button \"Fire\""},
      {"axis keys of one", R"({"axes": {"Horizontal": [{"keys": ["A"]}]}})", "axis \"Horizontal\""},
      {"axis with two kinds", R"({"axes": {"Horizontal": [{"keys": ["A", "D"], "pad": "Left X"}]}})", "exactly one"},
      {"dead zone of 1", R"({"deadZone": 1})", "deadZone"},
  };
  // One path serves all the cases. Each ofstream sits in its own braces so that it is closed, and
  // its text flushed, before Load opens the file.
  const auto file = std::filesystem::temp_directory_path() / "tovak-input.json";
  for (const Case& c : cases) {
    { std::ofstream(file) << c.text; }
    // Taken anew for each case, so a line logged by an earlier case cannot satisfy this one.
    const std::size_t from = Log::NextLineNumber();
    const InputBindings b = InputBindings::Load(file);
    EXPECT_EQ(b.ToJson(), InputBindings::Defaults().ToJson()) << c.name;
    bool logged = false;
    for (const std::string& l : Log::LinesSince(from)) logged |= l.find(c.error) != std::string::npos;
    EXPECT_TRUE(logged) << c.name;
  }
  // A valid file replaces the defaults whole; a missing one is the defaults without a word.
  { std::ofstream(file) << R"({"buttons": {"Jump": ["J"]}, "axes": {}, "deadZone": 0.1})"; }
  // The file names only Jump, so Fire must come back null: nothing is merged in from the defaults.
  const InputBindings mine = InputBindings::Load(file);
  ASSERT_EQ(mine.buttons.size(), 1u);
  EXPECT_EQ(mine.buttons[0].second, std::vector<std::string>{"J"});
  EXPECT_EQ(mine.ButtonControls("Fire"), nullptr);
  EXPECT_FLOAT_EQ(mine.deadZone, 0.1f);
  std::filesystem::remove(file);
  // Marked after the file is removed, so the only load that could log past this point is the one
  // of the missing file.
  const std::size_t from = Log::NextLineNumber();
  EXPECT_EQ(InputBindings::Load(file).ToJson(), InputBindings::Defaults().ToJson());
  EXPECT_TRUE(Log::LinesSince(from).empty());
}

TEST(InputBindings, ControlNamesAreCheckedByTheDevices) {
  InputBindings b;
  // Only "Spacebar" is unknown here; "pad a" passes because case is ignored.
  b.buttons = {{"Jump", {"Space", "Spacebar", "pad a", "Mouse Left", "Wheel Up"}}};
  AxisSource pad;
  pad.kind = AxisSource::Kind::Pad;
  pad.control = "Left Z";
  AxisSource mouse;
  mouse.kind = AxisSource::Kind::Mouse;
  mouse.control = "Wheel";
  b.axes = {{"Horizontal", {pad, mouse}}};
  // The lists are compared in order, so buttons must be reported before axes.
  EXPECT_EQ(InputDevices::UnknownControls(b),
            (std::vector<std::string>{"button \"Jump\": \"Spacebar\"", "axis \"Horizontal\": gamepad axis \"Left Z\""}));
  // Zero is a valid id; -1 stands for an unknown name, however long.
  EXPECT_GE(InputDevices::ControlId("left shift"), 0);
  EXPECT_EQ(InputDevices::ControlId(std::string(1000, 'A')), -1);
}

}  // namespace
}  // namespace engine::test
