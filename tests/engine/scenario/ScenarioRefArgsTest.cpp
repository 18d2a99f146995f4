// Scenario `call` arguments given by reference: who hit whom, named by scene path.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/content/Json.h"
#include "engine/core/Log.h"
#include "engine/reflect/Reflect.h"
#include "engine/runtime/Game.h"
#include "engine/scenario/ScenarioRunner.h"

namespace engine {
namespace {

// Takes a blow the way a damage component does: an amount, a direction, the attacker's
// transform, the weapon object and the component of whoever is credited.
class Striker : public Component {
 public:
  int blows = 0;
  float lastDamage = 0;
  std::string attacker, weapon, credited;  // paths of what arrived; "none" for a null
  void TakeBlow(float damage, Vector3 dir, Transform* from, GameObject* with, Striker* by) {
    ++blows;
    lastDamage = damage + dir.x;
    attacker = from ? from->gameObject()->path() : "none";
    weapon = with ? with->path() : "none";
    credited = by ? by->gameObject()->path() : "none";
  }
};
TOVAK_REGISTER(Striker, Component) {
  t.Field("blows", &Striker::blows);
  t.Field("lastDamage", &Striker::lastDamage);
  t.Field("attacker", &Striker::attacker);
  t.Field("weapon", &Striker::weapon);
  t.Field("credited", &Striker::credited);
  t.Method("TakeBlow", &Striker::TakeBlow);
}

struct Outcome {
  ScenarioOutcome outcome;
  std::string error;  // of the step that stopped the scenario
};

// A victim, an attacker with a striker of its own, a weapon under it, and two objects of
// one name.
Outcome RunSteps(const std::string& steps) {
  std::string text = R"({"scene": {"objects": [
      {"name": "Victim", "components": [{"type": "Striker"}]},
      {"name": "Attacker", "components": [{"type": "Striker"}], "children": [{"name": "Gun"}]},
      {"name": "A", "children": [{"name": "Twin"}]}, {"name": "B", "children": [{"name": "Twin"}]}]},
    "steps": )";
  text += steps + "}";
  auto v = ParseJson(text);
  EXPECT_TRUE(v) << text;
  std::ostringstream out;
  ScenarioRunner runner({}, out);
  const bool echo = Log::echo();
  Log::SetEcho(false);
  Outcome o{runner.Run(*v, "refs"), {}};
  Log::SetEcho(echo);
  std::istringstream in(out.str());
  for (std::string line; std::getline(in, line);) {
    auto parsed = ParseJson(line);
    if (!parsed) continue;
    if (const Value* e = parsed->find("error")) o.error = e->asString();
    if (const Value* ok = parsed->find("ok"); ok && !ok->asBool()) ADD_FAILURE() << line;
  }
  return o;
}

std::string Call(const std::string& args) {
  std::string s = R"({"call": {"object": "Victim", "component": "Striker", "method": "TakeBlow", "args": )";
  s += args + "}}";
  return s;
}

std::string Expect(const char* field, const char* value) {
  return Str(R"({"expect": {"object": "Victim", "component": "Striker", "field": ")", field, R"(", "equals": ")", value,
             R"("}})");
}

TEST(ScenarioRefArgs, ReferencesPassTheObjectItsTransformOrItsComponent) {
  Outcome o = RunSteps(Str("[", Call(R"([30, [1, 0, 0], {"ref": "Attacker"}, {"ref": "Attacker/Gun"}, {"ref": "Attacker", "component": "Striker"}])"),
                      ",", Expect("attacker", "Attacker"), ",", Expect("weapon", "Attacker/Gun"), ",",
                      Expect("credited", "Attacker"), ",",
                      R"({"expect": {"object": "Victim", "component": "Striker", "field": "lastDamage", "equals": 31}},)",
                      // A path to a child with a leading "/" and a name only one object has.
                      Call(R"([1, [0, 0, 0], {"ref": "/A/Twin"}, {"ref": "Gun"}, null])"), ",",
                      Expect("attacker", "A/Twin"), ",", Expect("weapon", "Attacker/Gun"), ",",
                      Expect("credited", "none"), ",",
                      // null passes none for every kind.
                      Call("[2, [0, 0, 0], null, null, null]"), ",", Expect("attacker", "none"), ",",
                      Expect("weapon", "none"), ",",
                      R"({"expect": {"object": "Victim", "component": "Striker", "field": "blows", "equals": 3}}])"));
  EXPECT_TRUE(o.outcome.ok()) << o.error;
  EXPECT_EQ(o.outcome.expectations, 10);
}

TEST(ScenarioRefArgs, AReferenceThatFindsNothingStopsTheScenario) {
  struct Case {
    const char* args;
    const char* mustSay;
  };
  const Case cases[] = {
      {R"([1, [0, 0, 0], {"ref": "Nobody"}, null, null])", "argument 3: no object \"Nobody\""},
      {R"([1, [0, 0, 0], null, {"ref": "Attacker/Knife"}, null])", "argument 4: no object \"Attacker/Knife\""},
      {R"([1, [0, 0, 0], null, null, {"ref": "Attacker", "component": "Rigidbody"}])",
       "argument 5: object \"Attacker\" has no component Rigidbody"},
      {R"([1, [0, 0, 0], null, null, {"ref": "Attacker/Gun"}])", "argument 5: object \"Attacker/Gun\" has no Striker"},
      {R"([1, [0, 0, 0], {"ref": "Victim", "component": "Striker"}, null, null])", "argument 3: the component is not a Transform"},
      {R"([1, [0, 0, 0], {"ref": "Twin"}, null, null])", "2 objects are named \"Twin\"; give the path"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Outcome o = RunSteps(Str("[", Call(c.args), ",",
                        R"({"expect": {"object": "Victim", "component": "Striker", "field": "blows", "equals": 0}}])"));
    EXPECT_TRUE(o.outcome.malformed);
    EXPECT_EQ(o.outcome.expectations, 0) << "the scenario went on after the bad call";
    EXPECT_NE(o.error.find(c.mustSay), std::string::npos) << o.error;
    EXPECT_EQ(o.error.rfind("step 0 (call)", 0), 0u) << o.error;
  }
}

}  // namespace
}  // namespace engine
