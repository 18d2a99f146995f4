// Settings apart from runtime state: content (scenes, prefabs, overrides) may set only
// settings; scenarios read and set both; copies carry both.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/content/ContentLibrary.h"
#include "engine/content/Json.h"
#include "engine/runtime/Game.h"
#include "engine/core/Log.h"
#include "engine/reflect/Reflect.h"
#include "engine/scenario/ScenarioRunner.h"
#include "tests/engine/TempContent.h"

namespace engine {
namespace {
namespace fs = std::filesystem;

// Settings kept together in a plain struct, registered under their own names.
struct Shade {
  // The defaults 0.5 and 1 differ from the 0.25 and 3 that the test loads, so a field that was
  // never set is noticed.
  float tint = 0.5f;
  int layers = 1;
};

// Carries one example of each way to register a field: a direct setting, settings inside a struct,
// plain state, state behind accessors, and a read-only property.
class Lamp : public Component {
 public:
  Shade shade;
  float brightness = 1;   // a setting
  float flickerTime = 0;  // runtime state
  int switches = 0;       // runtime state behind accessors
  // Computed from brightness and stored nowhere, so there is nothing for content to set.
  bool isLit() const { return brightness > 0; }
  int switchCount() const { return switches; }
  void SetSwitchCount(int n) { switches = n; }
};
// The kind is decided here by the call used, not by the C++ member: brightness and flickerTime are
// both plain floats, yet content may set only the first.
TOVAK_REGISTER(Lamp, Component) {
  t.Field("brightness", &Lamp::brightness);
  // Two member pointers lead first to the struct and then into it. Content writes "tint" directly
  // on the component and never sees "shade".
  t.Field("tint", &Lamp::shade, &Shade::tint);
  t.Field("layers", &Lamp::shade, &Shade::layers);
  // Runtime state.
  t.State("flickerTime", &Lamp::flickerTime);
  // Reads and writes go through the accessors, so the name in scenarios is switchCount while the
  // value lives in switches.
  t.State("switchCount", &Lamp::switchCount, &Lamp::SetSwitchCount);
  t.ReadOnly("isLit", &Lamp::isLit);
}

// Provides a lamp written directly in a scene (Ceiling, brightness 3) and one that comes from a
// prefab (Hook, brightness 2). Both are above 0, so both are lit.
class SettingsAndState : public testing_support::TempContent {
 protected:
  SettingsAndState() : TempContent("state") {}
  void SetUp() override {
    TempContent::SetUp();
    Write("prefabs/Lantern.json", R"({"name": "Lantern", "components": [{"type": "Lamp", "brightness": 2}]})");
    Write("scenes/Room.json", R"([{"name": "Ceiling", "components": [{"type": "Lamp", "brightness": 3}]},
                                  {"prefab": "Lantern", "name": "Hook"}])");
  }
};

TEST_F(SettingsAndState, GroupedSettingsLoadAndReadUnderTheirOwnNames) {
  // Written before the game is made and loads the scene, as SetUp does for the shared files.
  Write("scenes/Shaded.json", R"([{"name": "Lamp", "components": [{"type": "Lamp", "tint": 0.25, "layers": 3}]}])");
  auto game = MakeGame();
  game->LoadSceneNow("Shaded");
  Lamp* lamp = game->Find("Lamp")->GetComponent<Lamp>();
  ASSERT_NE(lamp, nullptr);
  EXPECT_FLOAT_EQ(lamp->shade.tint, 0.25f);
  EXPECT_EQ(lamp->shade.layers, 3);
  const FieldInfo* tint = TypeOf<Lamp>().FindField("tint");
  ASSERT_NE(tint, nullptr);
  EXPECT_TRUE(tint->isSetting());
  EXPECT_EQ(tint->typeName(), "float");
  // 0.25 is exact in binary, so widening the float to double loses nothing and the strict
  // comparison holds.
  EXPECT_DOUBLE_EQ(tint->get(*lamp).asNumber(), 0.25);
  // set returns an error text, so a text that is not empty means the value was refused.
  EXPECT_FALSE(tint->set(*lamp, Value(std::string("dim")), {}).empty()) << "a wrong value is refused";
  EXPECT_FLOAT_EQ(lamp->shade.tint, 0.25f) << "and leaves the field as it was";
}

TEST_F(SettingsAndState, FieldKindsAsRegistered) {
  const TypeInfo& lamp = TypeOf<Lamp>();
  EXPECT_TRUE(lamp.FindField("brightness")->isSetting());
  // Lamp does not register "enabled" itself; the lookup has to reach the base type and keep the
  // kind given there.
  EXPECT_TRUE(lamp.FindField("enabled")->isSetting()) << "a base's settings stay settings";
  EXPECT_FALSE(lamp.FindField("flickerTime")->isSetting());
  EXPECT_FALSE(lamp.FindField("switchCount")->isSetting());
  EXPECT_FALSE(lamp.FindField("isLit")->isSetting()) << "a read-only property is state";
}

TEST_F(SettingsAndState, ContentThatSetsRuntimeStateIsAnErrorNamingFileObjectComponentAndField) {
  // One piece of content that tries to set state: where to write it, how to load it, and the texts
  // the single error must contain.
  struct Case {
    const char* what;
    const char* file;  // written under the content root
    const char* text;
    const char* load;  // scene name, or a prefab path when the file is a prefab
    std::vector<std::string> mustMention;
  };
  // Each case pairs a forbidden field with brightness 4. That value differs from the default 1 and
  // from the Lantern's 2, so reading 4 afterwards proves that the loader skipped just the
  // forbidden field and went on.
  std::vector<Case> cases = {
      {"a scene component",
       "scenes/Broken.json",
       R"([{"name": "Desk", "components": [{"type": "Lamp", "flickerTime": 5, "brightness": 4}]}])",
       "Broken",
       {"Broken.json", "\"Desk\"", "Lamp", "\"flickerTime\"", "is runtime state, not a setting"}},
      {"state behind accessors",
       "scenes/Broken.json",
       R"([{"name": "Desk", "components": [{"type": "Lamp", "switchCount": 2, "brightness": 4}]}])",
       "Broken",
       {"\"Desk\"", "\"switchCount\"", "runtime state"}},
      {"a read-only property",
       "scenes/Broken.json",
       R"([{"name": "Desk", "components": [{"type": "Lamp", "isLit": false, "brightness": 4}]}])",
       "Broken",
       {"\"Desk\"", "\"isLit\"", "runtime state", "read-only"}},
      {"a prefab override",
       "scenes/Broken.json",
       R"([{"prefab": "Lantern", "name": "Desk", "overrides": [{"component": "Lamp", "field": "flickerTime", "value": 1},
                                                             {"component": "Lamp", "field": "brightness", "value": 4}]}])",
       "Broken",
       {"Broken.json", "\"Desk\"", "Lamp", "\"flickerTime\"", "runtime state"}},
      {"a prefab file",
       "prefabs/Flicker.json",
       R"({"name": "Desk", "components": [{"type": "Lamp", "flickerTime": 1, "brightness": 4}]})",
       "prefab:Flicker",
       {"Flicker.json", "\"Desk\"", "Lamp", "\"flickerTime\"", "runtime state"}},
  };
  for (const Case& c : cases) {
    // The scene cases reuse one file name, so each text replaces the last before a new game reads
    // it.
    Write(c.file, c.text);
    auto game = MakeGame();
    Log::SetEcho(false);
    GameObject* desk = nullptr;
    std::string load = c.load;
    // rfind with position 0 can match only at the start, which makes it a prefix test. "prefab:"
    // has 7 characters, so substr(7) turns "prefab:Flicker" into "Flicker".
    if (load.rfind("prefab:", 0) == 0) {
      // A prefab is checked through the object the library returns, without a scene, so there is
      // nothing to look up by name.
      desk = game->content().LoadPrefab(load.substr(7));
    } else {
      game->LoadSceneNow(load);
      desk = game->Find("Desk");
    }
    Log::SetEcho(true);
    auto errors = game->content().TakeErrors();
    // Exactly one: the forbidden field must be reported once, and the valid brightness beside it
    // must add no error.
    ASSERT_EQ(errors.size(), 1u) << c.what;
    for (const std::string& word : c.mustMention)
      EXPECT_NE(errors[0].find(word), std::string::npos) << c.what << ": " << errors[0];
    ASSERT_NE(desk, nullptr) << c.what;
    auto* lamp = desk->GetComponent<Lamp>();
    // 0 is the initial value, while the content asked for 5 or 1 where it named this field.
    EXPECT_FLOAT_EQ(lamp->flickerTime, 0) << c.what << ": the state keeps its value";
    EXPECT_EQ(lamp->switches, 0) << c.what;
    EXPECT_FLOAT_EQ(lamp->brightness, 4) << c.what << ": the settings beside it still load";
  }
}

TEST_F(SettingsAndState, ScenariosReadAndSetStateAndCopiesCarryIt) {
  // State starts at 0, is set, and is read back after a frame has run. Lamp has no code that
  // changes these values, so they must come back unchanged. Hook is never touched by a set step
  // and is lit through its prefab's brightness of 2.
  auto v = ParseJson(R"({"scene": "Room", "steps": [
      {"expect": {"object": "Ceiling", "component": "Lamp", "field": "flickerTime", "equals": 0}},
      {"set": {"object": "Ceiling", "component": "Lamp", "field": "flickerTime", "value": 2.5}},
      {"set": {"object": "Ceiling", "component": "Lamp", "field": "switchCount", "value": 3}},
      {"frames": 1},
      {"expect": {"object": "Ceiling", "component": "Lamp", "field": "flickerTime", "near": 2.5, "tol": 1e-6}},
      {"expect": {"object": "Ceiling", "component": "Lamp", "field": "switchCount", "equals": 3}},
      {"expect": {"object": "Hook", "component": "Lamp", "field": "isLit", "equals": true}}
    ]})");
  ASSERT_TRUE(v);
  std::ostringstream out;
  ScenarioRunner runner(root, out);
  Log::SetEcho(false);
  ScenarioOutcome o = runner.Run(*v, "test");
  Log::SetEcho(true);
  EXPECT_TRUE(o.ok()) << out.str();
  // One count for each of the four "expect" steps, which shows that the run reached the last one.
  EXPECT_EQ(o.expectations, 4);

  auto game = MakeGame();
  ASSERT_TRUE(game->LoadSceneNow("Room"));
  auto* lamp = game->Find("Ceiling")->GetComponent<Lamp>();
  // Set straight from C++ to values other than the defaults, so a copy that was built afresh from
  // the scene or the type would show 0 and fail.
  lamp->flickerTime = 1.5f;
  lamp->switches = 7;
  GameObject* copy = game->Instantiate(*lamp->gameObject());
  EXPECT_FLOAT_EQ(copy->GetComponent<Lamp>()->flickerTime, 1.5f);
  EXPECT_EQ(copy->GetComponent<Lamp>()->switches, 7);
  // The setting must be copied along with the state: 3 comes from the scene, not from the default
  // of 1.
  EXPECT_FLOAT_EQ(copy->GetComponent<Lamp>()->brightness, 3);
}

}  // namespace
}  // namespace engine
