// Registered names apart from C++ names: a class registers under the name content,
// scenarios and messages use, which need not be a C++ identifier, and the engine names
// the type by it everywhere (lookups, references, error messages).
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

// Content calls it "_Camera", its method "hitbrian"; C++ readers get clearer names.
class OrbitCamera : public Component {
 public:
  // The three distances in play differ on purpose: 4 is the default here, the Rig prefab says 2,
  // and the scene sets 7 on Cam and 9 on Rig. A wrong result therefore shows which source it came
  // from.
  float distance = 4;
  int kidsHit = 0;
  // Adds to the count instead of setting a flag, so a test can tell that the argument arrived:
  // from 0, a call with 2 leaves 2.
  void HitKid(int times) { kidsHit += times; }
};

// Holds one reference of each shape the loader has to resolve, so the registered name is checked
// for a typed target, a target named in the content, and the elements of a list.
class SparkEmitter : public Component {
 public:
  Ref<OrbitCamera> camera;   // typed: resolves to the referenced object's _Camera
  Ref<Component> anyCamera;  // untyped: the component named in the reference
  std::vector<Ref<OrbitCamera>> watchers;
};
// At this point _Camera is not registered yet, although two of these fields refer to it. The field
// type names checked further down must still come out as "_Camera" and "list of _Camera".
TOVAK_REGISTER_AS(SparkEmitter, Component, "_particle") {
  t.Field("camera", &SparkEmitter::camera);
  t.Field("anyCamera", &SparkEmitter::anyCamera);
  t.Field("watchers", &SparkEmitter::watchers);
}
// Registered after the type that refers to it: names must not depend on the order.
TOVAK_REGISTER_AS(OrbitCamera, Component, "_Camera") {
  t.Field("distance", &OrbitCamera::distance);
  t.Field("kidsHit", &OrbitCamera::kidsHit);
  // This is the sole name the method gets, so a lookup of "HitKid" finds nothing and scenarios
  // that use it fail.
  t.Method("hitbrian", &OrbitCamera::HitKid);
}

// Writes a small content tree before each test. Stage holds two _Camera components (on Cam and
// Rig) and one _particle (on Sparks). The scenario test depends on those counts, since a step may
// leave out the object when a single instance exists.
class RegisteredNames : public testing_support::TempContent {
 protected:
  RegisteredNames() : TempContent("names") {}
  void SetUp() override {
    TempContent::SetUp();
    Write("build.json", R"({"scenes": ["Stage"]})");
    // The prefab's distance of 2 must lose to the override of 9 in the scene.
    Write("prefabs/Rig.json", R"({"name": "Rig", "components": [{"type": "_Camera", "distance": 2}]})");
    Write("scenes/Stage.json", R"([
      {"name": "Cam", "components": [{"type": "_Camera", "distance": 7}]},
      {"prefab": "Rig", "name": "Rig", "overrides": [{"component": "_Camera", "field": "distance", "value": 9}]},
      {"name": "Sparks", "components": [{"type": "_particle", "camera": {"ref": "Cam"},
                                         "anyCamera": {"ref": "Rig", "component": "_Camera"},
                                         "watchers": [{"ref": "Cam"}, {"ref": "Rig"}]}]}
    ])");
  }
  // The content errors of loading `objects` as the scene "Broken".
  std::vector<std::string> ErrorsOf(const std::string& objects) {
    // Each call overwrites the same scene file, so the write has to come before the game is made
    // and loads it. The new game also keeps errors of an earlier call out of the result.
    Write("scenes/Broken.json", objects);
    auto game = MakeGame();
    // Errors are expected here, so their echo is muted for the load. The switch is static and
    // outlives this call, so it has to be turned back on.
    Log::SetEcho(false);
    game->LoadSceneNow("Broken");
    Log::SetEcho(true);
    return game->content().TakeErrors();
  }
};

TEST_F(RegisteredNames, ScenesPrefabsOverridesRefsAndMessagesUseTheRegisteredName) {
  EXPECT_EQ(TypeOf<OrbitCamera>().name, "_Camera");
  // Compares addresses: the lookup by name must give the very same type object that the C++ type
  // gives, not an equal copy.
  EXPECT_EQ(TypeRegistry::instance().Find("_Camera"), &TypeOf<OrbitCamera>());
  EXPECT_EQ(TypeRegistry::instance().Find("OrbitCamera"), nullptr) << "the C++ name is no content name";

  auto game = MakeGame();
  ASSERT_TRUE(game->LoadSceneNow("Stage"));
  // Compared with an empty list rather than tested with empty(), so that a failure prints the
  // errors themselves.
  EXPECT_EQ(game->content().TakeErrors(), std::vector<std::string>{});

  GameObject* cam = game->Find("Cam");
  ASSERT_NE(cam, nullptr);
  Component* byName = cam->GetComponent("_Camera");
  ASSERT_NE(byName, nullptr);
  // Lookup by registered name and lookup by C++ type must meet at one component.
  EXPECT_EQ(byName, cam->GetComponent<OrbitCamera>());
  EXPECT_EQ(cam->GetComponent("OrbitCamera"), nullptr);
  EXPECT_FLOAT_EQ(cam->GetComponent<OrbitCamera>()->distance, 7);

  auto* rig = game->Find("Rig")->GetComponent<OrbitCamera>();
  ASSERT_NE(rig, nullptr);
  EXPECT_FLOAT_EQ(rig->distance, 9) << "a prefab override addresses the component by its registered name";

  auto* sparks = game->Find("Sparks")->GetComponent<SparkEmitter>();
  ASSERT_NE(sparks, nullptr);
  EXPECT_EQ(sparks->camera.get(), cam->GetComponent<OrbitCamera>());
  // The field is a reference to plain Component, so the "component" entry in the scene's JSON is
  // what picks the camera on Rig.
  EXPECT_EQ(sparks->anyCamera.get(), rig);
  ASSERT_EQ(sparks->watchers.size(), 2u);
  EXPECT_EQ(sparks->watchers[1].get(), rig);

  // The value becomes the method's parameter, so kidsHit goes from 0 to 2.
  cam->SendMessage("hitbrian", Value(2), true);
  EXPECT_EQ(cam->GetComponent<OrbitCamera>()->kidsHit, 2) << "a message reaches the method by its registered name";
  EXPECT_EQ(cam->GetComponent<OrbitCamera>()->type().FindMethod("HitKid"), nullptr);

  const FieldInfo* f = TypeOf<SparkEmitter>().FindField("camera");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->typeName(), "_Camera");
  EXPECT_EQ(TypeOf<SparkEmitter>().FindField("watchers")->typeName(), "list of _Camera");
}

TEST_F(RegisteredNames, UnknownNamesAndWrongTargetsAreClearErrorsInTheRegisteredName) {
  // One broken scene: a label for failure output, the scene's objects, and the pieces of text that
  // must all appear in the first error.
  struct Case {
    const char* what;
    const char* objects;
    std::vector<std::string> mustMention;
  };
  // The object names differ from case to case and are expected in the message with their quotes,
  // which proves that the error points at the object holding the mistake.
  std::vector<Case> cases = {
      {"the C++ name as a type",
       R"([{"name": "A", "components": [{"type": "OrbitCamera"}]}])",
       {"\"A\"", "unknown component type \"OrbitCamera\""}},
      {"a near miss", R"([{"name": "B", "components": [{"type": "_camera"}]}])", {"\"B\"", "_camera"}},
      {"an override by the C++ name",
       R"([{"prefab": "Rig", "name": "C", "overrides": [{"component": "OrbitCamera", "field": "distance", "value": 1}]}])",
       {"\"C\"", "no component OrbitCamera"}},
      {"a typed ref to an object without one",
       R"([{"name": "Plain"}, {"name": "D", "components": [{"type": "_particle", "camera": {"ref": "Plain"}}]}])",
       {"\"D\"", "camera", "\"Plain\" has no _Camera"}},
      {"a ref naming a component the object lacks",
       R"([{"name": "Plain"}, {"name": "E", "components": [{"type": "_particle", "anyCamera": {"ref": "Plain", "component": "_Camera"}}]}])",
       {"\"E\"", "anyCamera", "has no _Camera"}},
      {"an unknown field of a renamed type",
       R"([{"name": "F", "components": [{"type": "_Camera", "zoom": 1}]}])",
       {"\"F\"", "_Camera", "zoom"}},
  };
  for (const Case& c : cases) {
    auto errors = ErrorsOf(c.objects);
    // Guards the errors[0] below. Being an ASSERT, it ends the whole test at the first case that
    // loads without an error.
    ASSERT_FALSE(errors.empty()) << c.what;
    // Looks at the first error alone; further errors from the same load are not checked.
    for (const std::string& word : c.mustMention)
      EXPECT_NE(errors[0].find(word), std::string::npos) << c.what << ": " << errors[0];
  }

  // A component handed over directly (a message argument, a copy) that is of another type.
  Game game;
  GameObject* go = game.CreateObject("Mixed");
  auto* sparks = go->AddComponent<SparkEmitter>();
  // Setting a field returns an error text, which is empty on success. The cast to Component* hides
  // the static type, so the mismatch between a _particle and a _Camera can be noticed only at run
  // time.
  std::string err =
      TypeOf<SparkEmitter>().FindField("camera")->set(*sparks, Value(static_cast<Component*>(sparks)), {});
  EXPECT_NE(err.find("not a _Camera"), std::string::npos) << err;
}

TEST_F(RegisteredNames, ScenariosAddressTheRegisteredName) {
  // Wraps the steps into a scenario on Stage and runs them with a new runner. It returns the
  // outcome together with the printed text, because the error wording is read from the text.
  auto run = [&](const std::string& steps) {
    auto v = ParseJson(R"({"scene": "Stage", "steps": )" + steps + "}");
    EXPECT_TRUE(v);
    std::ostringstream out;
    ScenarioRunner runner(root, out);
    Log::SetEcho(false);
    ScenarioOutcome o = runner.Run(*v, "test");
    Log::SetEcho(true);
    return std::make_pair(o, out.str());
  };
  // The call adds 3 to a count of 0. The set step names no object, which works because Stage has a
  // single _particle; the second failing case below shows the same shortcut refused for _Camera,
  // which has two.
  auto [ok, okOut] = run(R"([
      {"call": {"object": "Cam", "component": "_Camera", "method": "hitbrian", "args": [3]}},
      {"expect": {"object": "Cam", "component": "_Camera", "field": "kidsHit", "equals": 3}},
      {"set": {"component": "_particle", "field": "camera", "value": {"ref": "Rig"}}},
      {"expect": {"object": "Rig", "component": "_Camera", "field": "distance", "near": 9, "tol": 0.001}},
      {"frames": 1}
    ])");
  EXPECT_TRUE(ok.ok()) << okOut;
  // Of the five steps, the two "expect" steps count; call, set and frames do not.
  EXPECT_EQ(ok.expectations, 2);

  struct Case {
    const char* steps;
    const char* mustMention;
  };
  // In order: an unknown type, a component that is ambiguous without an object, a method asked for
  // by its C++ name, and a reference to an object that lacks the needed component.
  std::vector<Case> cases = {
      {R"([{"expect": {"component": "OrbitCamera", "field": "distance", "equals": 1}}])",
       "unknown component type OrbitCamera"},
      {R"([{"expect": {"component": "_Camera", "field": "distance", "equals": 1}}])", "2 instances of _Camera"},
      {R"([{"call": {"object": "Cam", "component": "_Camera", "method": "HitKid", "args": [1]}}])",
       "_Camera has no method \"HitKid\""},
      {R"([{"set": {"object": "Sparks", "component": "_particle", "field": "camera", "value": {"ref": "Sparks"}}}])",
       "has no _Camera"},
  };
  for (const Case& c : cases) {
    auto [o, out] = run(c.steps);
    // These steps cannot be carried out at all, so the outcome must be malformed, not merely a
    // failed expectation.
    EXPECT_TRUE(o.malformed) << c.steps;
    // Takes the last line of the output. The search starts at size - 2 to step over the final
    // newline: for "a\nb\n" it starts at index 2, finds the newline at 1 and keeps "b\n". With a
    // single line nothing is found, and npos + 1 wraps to 0, which keeps the whole text.
    std::string lastLine = out.substr(out.rfind('\n', out.size() - 2) + 1);
    auto line = ParseJson(lastLine);
    // The last line must be a JSON object with an "error" entry; the check comes first because the
    // next statement dereferences both.
    ASSERT_TRUE(line && line->find("error")) << out;
    EXPECT_NE(line->find("error")->asString().find(c.mustMention), std::string::npos) << out;
  }
}

}  // namespace
}  // namespace engine
