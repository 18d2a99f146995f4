// Every virtual button and axis the game reads has a desktop binding in content/input.json,
// but for the touch layer's own controls, which the desktop feeds through other names.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "engine/content/Json.h"
#include "engine/input/Input.h"

namespace game {
namespace {

TEST(InputNames, EveryNameTheGameReadsIsBoundOnTheDesktop) {
  std::ifstream in(std::filesystem::path(TOVAK_SOURCE_DIR) / "content/input.json");
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  std::optional<engine::Value> doc = engine::ParseJson(text);
  ASSERT_TRUE(doc && doc->isMap());
  std::set<std::string> bound;
  for (const char* table : {"buttons", "axes"})
    if (const engine::Value* t = doc->find(table))
      for (const auto& [name, controls] : t->asMap())
        if (controls.isList() && !controls.asList().empty()) bound.insert(name);
  // Fed on the desktop through other names: digital movement and the on-screen sticks by
  // "Horizontal"/"Vertical" and "Mouse X"/"Mouse Y", the pad's triggers and d-pad by the
  // buttons they are bound to, the touch wheel by "Mouse ScrollWheel".
  const std::set<std::string> touchOnly = {"Forward",         "Back",          "Left",           "Right",
                                           "Joystick Move X", "Joystick Move Y", "Joystick Look X", "Joystick Look Y",
                                           "Xbox R Trigger",  "Xbox L Trigger", "Xbox Dpad X",    "Xbox Dpad Y",
                                           "Mouse Scroll Wheel"};
  std::vector<std::string> unbound;
  for (const std::string& name : engine::InputKey::KnownNames())
    if (!bound.count(name) && !touchOnly.count(name)) unbound.push_back(name);
  EXPECT_EQ(unbound, std::vector<std::string>{}) << "give these a key in content/input.json and the defaults";
  EXPECT_TRUE(engine::InputKey::Known("Melee Attack")) << "the registry holds the game's names";
}

}  // namespace
}  // namespace game
