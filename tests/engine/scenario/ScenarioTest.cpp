// The scenario runner: steps drive the real loop; expectations print one JSON line each;
// bad scenarios fail naming the step.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "engine/content/Json.h"
#include "engine/runtime/Game.h"
#include "engine/core/Log.h"
#include "engine/reflect/Reflect.h"
#include "engine/scenario/ScenarioRunner.h"

namespace engine {
namespace {

// The buttons the component below reads, named the way game code names them.
const InputKey kFire("Fire"), kAim("Mouse X");

// A component that reacts to input, messages and calls the way game code does.
class Trigger : public Component {
 public:
  // Raised both by held fire and by ApplyDamage, so expected values are running sums over the
  // steps of a scenario.
  int shots = 0;
  int downs = 0;
  float aim = 0;
  std::string lastAnswer;
  // The three reference fields cover a single object, a list of objects and a list of components;
  // scenarios set them with {"ref": path} and read them back as paths.
  Ref<GameObject> target;
  std::vector<Ref<GameObject>> order;
  std::vector<Ref<Trigger>> peers;
  void Update() override {
    // Counts every frame in which the button is held, while downs counts only the frame in which
    // it goes down. Holding for three frames adds 3 to shots and 1 to downs.
    if (Input::GetButton(kFire)) ++shots;
    if (Input::GetButtonDown(kFire)) ++downs;
    aim = Input::GetAxis(kAim);
  }
  void ApplyDamage(float amount, GameObject* attacker, bool melee) {
    // Puts each argument in its own decimal place, so one number shows which of them arrived. With
    // [30, null, true] the sum is 30 + 0 + 1000 = 1030.
    shots += static_cast<int>(amount) + (attacker ? 100 : 0) + (melee ? 1000 : 0);
    Log::Info(Str("damage ", amount));
  }
  void callMsg(std::string payload) {
    lastAnswer = payload;
    // The answer goes out through the host, where a `hostCall` expectation can find it by name and
    // argument.
    game().host()->Call("Ack", payload);
  }
};
// Steps find fields and methods by these strings, so renaming one means changing the scenarios
// below as well.
TOVAK_REGISTER(Trigger, Component) {
  t.Field("shots", &Trigger::shots);
  t.Field("downs", &Trigger::downs);
  t.Field("aim", &Trigger::aim);
  t.Field("lastAnswer", &Trigger::lastAnswer);
  t.Field("target", &Trigger::target);
  t.Field("order", &Trigger::order);
  t.Field("peers", &Trigger::peers);
  t.Method("ApplyDamage", &Trigger::ApplyDamage);
  t.Method("callMsg", &Trigger::callMsg);
}

// The outcome holds the runner's totals and flags; lines holds its printed output, one parsed
// value per line, in order.
struct Result {
  ScenarioOutcome outcome;
  std::vector<Value> lines;
};

// Runs one scenario given as JSON text, with the runner writing to a string stream that is then
// split into lines and parsed. An empty contentRoot means that no content folder is given, so such
// a scenario has to bring its own scene.
Result RunText(const std::string& text, const std::filesystem::path& contentRoot = {}) {
  auto v = ParseJson(text);
  EXPECT_TRUE(v) << text;
  std::ostringstream out;
  ScenarioRunner runner(contentRoot, out);
  // Log lines are kept off the console during the run; `log` expectations still find them.
  Log::SetEcho(false);
  Result r{runner.Run(*v, "test"), {}};
  Log::SetEcho(true);
  std::istringstream in(out.str());
  for (std::string line; std::getline(in, line);) r.lines.push_back(*ParseJson(line));
  return r;
}

// A fragment without outer braces, so that tests can put keys such as "dt" before it and "steps"
// after it. Both objects carry a Trigger on purpose: a step that names only the component is then
// ambiguous.
const char* kScene = R"("scene": {"objects": [{"name": "Gun", "components": [{"type": "Trigger"}]},
                                              {"name": "ClientIdeMessage", "components": [{"type": "Trigger"}]}]})";

// Walks through the step kinds in one run, where later values build on earlier ones. The press
// lasts one of its two frames, so shots is 1; holding for three frames makes it 4 with 2 downs;
// the call adds 1030 and gives 1034. A scene written in the scenario goes by the name "Inline".
TEST(Scenario, InputsCallsHostAndExpectations) {
  Result r = RunText(std::string(R"({"seed": 3, "dt": 0.02, "prefs": {"Gold": 700}, )") + kScene + R"(,
    "steps": [
      {"press": "Fire"}, {"frames": 2},
      {"expect": {"object": "Gun", "component": "Trigger", "field": "shots", "equals": 1}},
      {"hold": "Fire"}, {"frames": 3}, {"release": "Fire"}, {"frames": 2},
      {"expect": {"object": "Gun", "component": "Trigger", "field": "shots", "equals": 4}},
      {"expect": {"object": "Gun", "component": "Trigger", "field": "downs", "equals": 2}},
      {"axis": "Mouse X", "value": 0.5}, {"frames": 1},
      {"expect": {"object": "Gun", "component": "Trigger", "field": "aim", "near": 0.5, "tol": 1e-6}},
      {"call": {"object": "Gun", "component": "Trigger", "method": "ApplyDamage", "args": [30, null, true]}},
      {"expect": {"object": "Gun", "component": "Trigger", "field": "shots", "equals": 1034}},
      {"expect": {"log": "damage 30"}},
      {"host": {"object": "ClientIdeMessage", "method": "callMsg", "payload": "Coins"}},
      {"frames": 1},
      {"expect": {"object": "ClientIdeMessage", "component": "Trigger", "field": "lastAnswer", "equals": "Coins"}},
      {"expect": {"hostCall": "Ack", "arg": "Coins"}},
      {"expect": {"pref": "Gold", "equals": 700}},
      {"set": {"pref": "Gold", "value": 1.5}},
      {"expect": {"pref": "Gold", "near": 1.5, "tol": 0.001}},
      {"seconds": 0.1},
      {"expect": {"scene": "Inline"}}
    ]})");
  EXPECT_TRUE(r.outcome.ok());
  // Counting the expectations proves that the run reached the last step; ok alone would not show
  // how many were checked.
  EXPECT_EQ(r.outcome.expectations, 11);
  for (const Value& line : r.lines) EXPECT_TRUE(line.find("ok") && line.find("ok")->asBool()) << line.ToString();
}

TEST(Scenario, AFailedExpectationPrintsExpectedAndActual) {
  Result r = RunText(std::string("{") + kScene + R"(, "steps": [
      {"expect": {"object": "Gun", "component": "Trigger", "field": "shots", "equals": 5}},
      {"expect": {"log": "never logged"}},
      {"expect": {"hostCall": "ADShowVideo"}}
    ]})");
  EXPECT_FALSE(r.outcome.ok());
  // A failed expectation does not end the run, so all three are counted and printed. This is what
  // sets it apart from a malformed step, which stops the scenario.
  EXPECT_EQ(r.outcome.failures, 3);
  ASSERT_EQ(r.lines.size(), 3u);
  const Value& first = r.lines[0];
  // The first line repeats the expectation next to the value that was read, here 5 against 0.
  EXPECT_EQ(first.find("ok")->asBool(), false);
  EXPECT_EQ(first.find("actual")->asInt(), 0);
  EXPECT_EQ(first.find("expect")->find("equals")->asInt(), 5);
}

// Each case is a scenario that cannot go on: an unknown step, object, field or method, a value of
// the wrong type, missing arguments, an ambiguous component, an expectation without a comparison,
// or a negative count.
TEST(Scenario, BadScenariosFailNamingTheStep) {
  struct Case {
    const char* steps;
    const char* mustMention;
  };
  std::vector<Case> cases = {
      {R"([{"jump": 1}])", "unknown step kind \"jump\""},
      {R"([{"frames": 1}, {"expect": {"object": "Nobody", "component": "Trigger", "field": "shots", "equals": 1}}])",
       "step 1"},
      {R"([{"expect": {"object": "Gun", "component": "Trigger", "field": "shotz", "equals": 1}}])", "shotz"},
      {R"([{"set": {"object": "Gun", "component": "Trigger", "field": "shots", "value": "many"}}])", "shots"},
      {R"([{"call": {"object": "Gun", "component": "Trigger", "method": "Fly"}}])", "Fly"},
      {R"([{"call": {"object": "Gun", "component": "Trigger", "method": "ApplyDamage", "args": [1]}}])", "argument"},
      {R"([{"expect": {"component": "Trigger", "field": "shots", "equals": 0}}])", "2 instances"},
      {R"([{"expect": {"object": "Gun", "component": "Trigger", "field": "shots"}}])", "equals"},
      {R"([{"frames": -1}])", "frame count"},
  };
  for (const Case& c : cases) {
    Result r = RunText(std::string("{") + kScene + ", \"steps\": " + c.steps + "}");
    EXPECT_TRUE(r.outcome.malformed) << c.steps;
    // Has to be an ASSERT, because back() on an empty list is undefined.
    ASSERT_FALSE(r.lines.empty()) << c.steps;
    const Value* err = r.lines.back().find("error");
    ASSERT_NE(err, nullptr) << c.steps;
    EXPECT_NE(err->asString().find(c.mustMention), std::string::npos) << err->asString();
    // The failing step is the last one; the message names it once, at the front.
    std::string step = "step ";
    // Steps count from 0, so the last index is the size less one: two steps give "step 1". A new
    // case must therefore keep its bad step at the end.
    step += std::to_string(ParseJson(c.steps)->asList().size() - 1);
    // rfind with position 0 matches only at the front of the text.
    EXPECT_EQ(err->asString().rfind(step, 0), 0u) << err->asString();
    // Searching from position 1 skips the mention at the front, so a hit here would mean that the
    // step is named twice.
    EXPECT_EQ(err->asString().find(step, 1), std::string::npos) << err->asString();
  }
}

// Error text of a run that must stop, or "" when it did not.
std::string ErrorOf(const Result& r) {
  // The empty check comes before back(), and the short circuit keeps the order. A run that merely
  // failed an expectation also yields "".
  if (!r.outcome.malformed || r.lines.empty() || !r.lines.back().find("error")) return {};
  return r.lines.back().find("error")->asString();
}

TEST(Scenario, NumbersOutOfRangeAreErrorsNamingTheStep) {
  struct Case {
    const char* head;  // scenario keys before the scene
    const char* steps;
    const char* mustMention;
  };
  std::vector<Case> cases = {
      {R"("dt": 1e-300,)", R"([{"seconds": 1}])", "\"dt\""},  // 0 as a float: no frame would run
      {R"("dt": 0,)", R"([{"frames": 1}])", "\"dt\""},
      {R"("dt": -0.02,)", R"([{"frames": 1}])", "\"dt\""},
      {R"("dt": 5,)", R"([{"frames": 1}])", "\"dt\""},
      {"", R"([{"seconds": 1e10}])", "step 0 (seconds)"},
      {"", R"([{"seconds": -1}])", "step 0 (seconds)"},
      {R"("dt": 0.001,)", R"([{"frames": 1}, {"seconds": 1000000}])", "step 1 (seconds)"},
      {"", R"([{"frames": 4294967297}])", "step 0 (frames)"},  // wrapped to 1 frame as an int
      {"", R"([{"frames": 1000001}])", "step 0 (frames)"},
      {"", R"([{"frames": 2.5}])", "step 0 (frames)"},
      {"", R"([{"expect": {"object": "Gun", "component": "Trigger", "field": "shots", "near": 9, "tol": -1}}])",
       "step 0 (expect): \"tol\""},
      {"", R"([{"expect": {"object": "Gun", "component": "Trigger", "field": "shots", "near": 9, "tol": "wide"}}])",
       "step 0 (expect): \"tol\""},
  };
  for (const Case& c : cases) {
    Result r = RunText(std::string("{") + c.head + kScene + ", \"steps\": " + c.steps + "}");
    std::string err = ErrorOf(r);
    // A scenario that wrongly ran through gives an empty error text, in which the mention is not
    // found, so this also checks that the run stopped.
    EXPECT_NE(err.find(c.mustMention), std::string::npos) << c.head << c.steps << ": " << err;
  }
  // Counts in range run; seconds round up to whole frames.
  Result r = RunText(std::string(R"({"dt": 0.5, )") + kScene + R"(, "steps": [
      {"hold": "Fire"}, {"seconds": 1.2}, {"frames": 0},
      {"expect": {"object": "Gun", "component": "Trigger", "field": "shots", "equals": 3}}]})");
  // At 0.5 s a frame, 1.2 s is 2.4 frames and rounds up to 3, and zero frames is valid and adds
  // nothing. The held button thus counts 3 shots.
  EXPECT_TRUE(r.outcome.ok()) << ErrorOf(r);

  // A build index past 32 bits is no index (it wrapped to scene 0).
  std::string dir = "tovak-scenario-build-";
  // The process id keeps test runs going on at the same time out of each other's folder.
  dir += std::to_string(::getpid());
  const auto root = std::filesystem::temp_directory_path() / dir;
  std::filesystem::create_directories(root / "scenes");
  { std::ofstream(root / "build.json") << R"({"scenes": ["Room"]})"; }
  { std::ofstream(root / "scenes/Room.json") << R"([{"name": "Lamp"}])"; }
  // 4294967296 is 2 to the power 32, whose low 32 bits are all zero, so a narrowed index would
  // load Room again without an error. The first two steps show that index 0 itself works.
  Result index = RunText(R"({"steps": [{"load": 0}, {"expect": {"scene": 0}}, {"load": 4294967296}]})", root);
  EXPECT_NE(ErrorOf(index).find("step 2 (load): no scene with build index 4294967296"), std::string::npos)
      << ErrorOf(index);
  // The expectation before the bad load still counts.
  EXPECT_EQ(index.outcome.expectations, 1);
  std::filesystem::remove_all(root);
}

// A misspelled input name has to stop the scenario, since it would otherwise press nothing and a
// later expectation would fail for no visible reason. A name is known when the content's
// input.json binds it or when code reads it.
TEST(Scenario, ButtonsAndAxesNoBindingOrCodeKnowsAreErrors) {
  // Bindings of the content (one button, one axis); the component reads "Fire" and "Mouse X".
  std::string dir = "tovak-scenario-bindings-";
  dir += std::to_string(::getpid());  // test runs of other checkouts share the folder
  const auto root = std::filesystem::temp_directory_path() / dir;
  std::filesystem::create_directories(root);
  { std::ofstream(root / "input.json") << R"({"buttons": {"Crouch": ["C"]}, "axes": {"Lean": [{"keys": ["Q", "E"]}]}})"; }
  // Crouch and Lean come only from input.json and have no effect on Trigger; those steps just have
  // to be accepted. Fire and Mouse X are missing from that file and are known from code.
  Result good = RunText(std::string("{") + kScene + R"(, "steps": [
      {"press": "Crouch"}, {"hold": "Crouch"}, {"release": "Crouch"}, {"axis": "Lean", "value": 1},
      {"press": "Fire"}, {"frames": 1}, {"axis": "Mouse X", "value": 0.25}, {"frames": 1},
      {"expect": {"object": "Gun", "component": "Trigger", "field": "aim", "equals": 0.25}}]})",
                        root);
  EXPECT_TRUE(good.outcome.ok()) << ErrorOf(good);

  struct Case {
    const char* steps;
    const char* mustMention;
  };
  // Names have to match exactly, so "Fire " with a trailing space is refused. Buttons and axes are
  // looked up apart: Lean exists but cannot be pressed.
  std::vector<Case> cases = {
      {R"([{"press": "Fier"}])", "step 0 (press): no binding or code knows a button \"Fier\""},
      {R"([{"frames": 1}, {"hold": "Crouhc"}])", "step 1 (hold): no binding or code knows a button \"Crouhc\""},
      {R"([{"release": "Fire "}])", "step 0 (release): no binding or code knows a button \"Fire \""},
      {R"([{"press": "Lean"}])", "button \"Lean\""},  // bound as an axis only
      {R"([{"axis": "Mouse Z", "value": 1}])", "step 0 (axis): no binding or code knows an axis \"Mouse Z\""},
  };
  for (const Case& c : cases) {
    Result r = RunText(std::string("{") + kScene + ", \"steps\": " + c.steps + "}", root);
    std::string err = ErrorOf(r);
    EXPECT_NE(err.find(c.mustMention), std::string::npos) << c.steps << ": " << err;
  }
  // Without a binding table only the names code reads are known.
  EXPECT_NE(ErrorOf(RunText(std::string("{") + kScene + R"(, "steps": [{"press": "Crouch"}]})")).find("\"Crouch\""),
            std::string::npos);
  // Removed only here, because the cases above load their bindings from this folder.
  std::filesystem::remove_all(root);
}

// Two objects named "Gun" under different parents, one "Solo".
const char* kTwinScene = R"("scene": {"objects": [
    {"name": "A", "children": [{"name": "Gun", "components": [{"type": "Trigger"}]}]},
    {"name": "B", "children": [{"name": "Gun", "components": [{"type": "Trigger"}]}]},
    {"name": "Solo", "components": [{"type": "Trigger"}]}]})";

// Picking the first of two equally named objects would make a scenario depend on scene order, so
// the lookup fails instead. This holds for objects that a step acts on, for existence checks and
// for references used as values.
TEST(Scenario, ABareNameOfSeveralObjectsIsAnErrorInEveryStep) {
  // The middle part shared by the component steps; it has no braces and is spliced in by Str.
  const char* trigger = R"("component": "Trigger", "field": "shots")";
  std::vector<std::string> steps = {
      Str(R"({"expect": {"object": "Gun", )", trigger, R"(, "equals": 0}})"),
      Str(R"({"set": {"object": "Gun", )", trigger, R"(, "value": 1}})"),
      R"({"expect": {"object": "Gun", "field": "position", "equals": [0, 0, 0]}})",
      R"({"call": {"object": "Gun", "component": "Trigger", "method": "ApplyDamage", "args": [1, null, false]}})",
      R"({"set": {"object": "Gun", "active": false}})",
      R"({"expect": {"object": "Gun", "active": true}})",
      R"({"expect": {"object": "Gun", "exists": false}})",
      R"({"set": {"object": "Solo", "component": "Trigger", "field": "target", "value": {"ref": "Gun"}}})",
  };
  for (const std::string& step : steps) {
    // Every step gets a run of its own, as the first error would hide those after it.
    Result r = RunText(Str("{", kTwinScene, R"(, "steps": [)", step, "]}"));
    EXPECT_NE(ErrorOf(r).find("2 objects are named \"Gun\"; give the path"), std::string::npos)
        << step << ": " << ErrorOf(r);
  }
  // Paths (a leading "/" for a root) and a name only one object has still address it.
  Result r = RunText(Str("{", kTwinScene, R"(, "steps": [
      {"set": {"object": "B/Gun", "component": "Trigger", "field": "shots", "value": 4}},
      {"set": {"object": "Solo", "component": "Trigger", "field": "target", "value": {"ref": "B/Gun"}}},
      {"expect": {"object": "/Solo", "component": "Trigger", "field": "target", "equals": "B/Gun"}},
      {"expect": {"object": "A/Gun", "component": "Trigger", "field": "shots", "equals": 0}},
      {"expect": {"object": "B/Gun", "component": "Trigger", "field": "shots", "equals": 4}},
      {"expect": {"object": "A", "exists": true}}]})"));
  EXPECT_TRUE(r.outcome.ok()) << ErrorOf(r);
  // Only `expect` steps count here, not the two `set` steps.
  EXPECT_EQ(r.outcome.expectations, 4);
}

// Null entries keep their place in the list both when set and when read, so positions can be
// compared. The last expectation is wrong on purpose, with B/Gun where A/Gun was set.
TEST(Scenario, ListsOfReferencesReadAsPaths) {
  Result r = RunText(Str("{", kTwinScene, R"(, "steps": [
      {"set": {"object": "Solo", "component": "Trigger", "field": "order", "value": [null, {"ref": "A/Gun"}, {"ref": "Solo"}]}},
      {"set": {"object": "Solo", "component": "Trigger", "field": "peers", "value": [{"ref": "B/Gun"}, null]}},
      {"expect": {"object": "Solo", "component": "Trigger", "field": "order", "equals": [null, "A/Gun", "Solo"]}},
      {"expect": {"object": "Solo", "component": "Trigger", "field": "peers", "equals": ["B/Gun", null]}},
      {"expect": {"object": "Solo", "component": "Trigger", "field": "order", "equals": [null, "B/Gun", "Solo"]}}]})"));
  // Successful `set` steps print nothing, so three lines mean three expectations; fewer would
  // point to a step that stopped the run.
  ASSERT_EQ(r.lines.size(), 3u) << ErrorOf(r);
  EXPECT_TRUE(r.lines[0].find("ok")->asBool()) << r.lines[0].ToString();
  EXPECT_TRUE(r.lines[1].find("ok")->asBool()) << r.lines[1].ToString();
  // A mismatch shows the paths it read.
  EXPECT_FALSE(r.lines[2].find("ok")->asBool());
  // Compared as JSON text, which checks the order, the null and the path form all at once.
  EXPECT_EQ(WriteJson(*r.lines[2].find("actual")), R"([null,"A/Gun","Solo"])");
}

// Uses RunFile instead of Run, as here the text itself is not valid JSON and no step can be named.
// The error must give the file name and line instead.
TEST(Scenario, MalformedFileFailsCleanly) {
  std::ostringstream out;
  ScenarioRunner runner({}, out);
  auto file = std::filesystem::temp_directory_path() / "tovak-bad-scenario.json";
  { std::ofstream(file) << "{\"steps\": [}"; }
  Log::SetEcho(false);
  ScenarioOutcome o = runner.RunFile(file);
  Log::SetEcho(true);
  EXPECT_TRUE(o.malformed);
  // The message is expected in the runner's output stream, not just in the log. The text is a
  // single line, so the position starts with 1.
  EXPECT_NE(out.str().find("tovak-bad-scenario.json:1:"), std::string::npos) << out.str();
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace engine
