/*
 * Plays JSON scenarios against a real Game and writes one JSON line per expectation or error. For
 * each scenario a fresh Run fills the game's config, creates the Game, stores the prefs, loads the
 * scene and then executes the steps in order. Steps act on the game through its input, the
 * scripted host, the preference store and reflected fields and methods, and only some of them
 * advance frames. A failed expectation is counted and the run goes on, while a step that cannot be
 * understood throws BadStep, which ends the scenario as malformed. Log and host-call expectations
 * consume what they looked at, so their order matters.
 */
#include "engine/scenario/ScenarioRunner.h"

#include <cmath>
#include <cstdio>
#include <ostream>
#include <set>

#include "engine/content/ContentLibrary.h"
#include "engine/content/Json.h"
#include "engine/runtime/Game.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefStore.h"
#include "engine/reflect/Reflect.h"

namespace engine {

// The hooks live in a function-local static, built on first use, so they can be set from a static
// initialiser of another unit whatever the initialisation order. Until they are set, Click reports
// that there is no UI module.
ScenarioClickHooks& ClickHooks() {
  static ScenarioClickHooks hooks;
  return hooks;
}
void SetScenarioClickHooks(const ScenarioClickHooks& hooks) { ClickHooks() = hooks; }

namespace {

// Thrown for a step that cannot be understood; caught per scenario.
struct BadStep {
  std::string message;
};

// The reference returned points into `map`, which must outlive it.
const Value& Need(const Value& map, std::string_view key, const std::string& where) {
  const Value* v = map.find(key);
  if (!v) throw BadStep{where + ": missing \"" + std::string(key) + "\""};
  return *v;
}

std::string NeedString(const Value& map, std::string_view key, const std::string& where) {
  const Value& v = Need(map, key, where);
  if (!v.isString()) throw BadStep{where + ": \"" + std::string(key) + "\" must be a string"};
  return v.asString();
}

// Turns a misspelled key into an error. Without it {"field": "hp", "equal": 3} would fail with a
// less direct message, and a mistyped optional key such as "tol" would be ignored and its default
// used.
void CheckKeys(const Value& map, std::initializer_list<std::string_view> allowed, const std::string& where) {
  for (const auto& [k, v] : map.asMap()) {
    bool known = false;
    for (auto a : allowed) known |= k == a;
    if (!known) throw BadStep{where + ": unknown key \"" + k + "\""};
  }
}

// The kind of the JSON value decides the kind stored. A boolean is stored as the int 1 or 0, and
// Expect converts a boolean literal the same way, so true written here matches true expected
// there.
void SetPref(PrefStore& prefs, const std::string& key, const Value& v, const std::string& where) {
  if (v.isInt()) {
    // Checked before the cast, which would otherwise change the number: 3000000000 does not fit
    // and is refused.
    if (v.asInt() < INT32_MIN || v.asInt() > INT32_MAX) throw BadStep{where + ": " + key + " is outside the 32-bit range"};
    prefs.SetInt(key, static_cast<std::int32_t>(v.asInt()));
  } else if (v.isFloat()) {
    prefs.SetFloat(key, static_cast<float>(v.asNumber()));
  } else if (v.isString()) {
    prefs.SetString(key, v.asString());
  } else if (v.isBool()) {
    prefs.SetInt(key, v.asBool() ? 1 : 0);
  } else {
    throw BadStep{where + ": pref " + key + " must be an int, a float or a string"};
  }
}

// The most frames one `frames` or `seconds` step may run (over four hours at 60 Hz): a count
// past it is a typo or an overflow, not a test.
constexpr std::int64_t kMaxStepFrames = 1'000'000;

// A value for an error message; numbers keep their digits (1e-300 is not "0.0").
std::string Shown(const Value& v) {
  if (!v.isFloat()) return v.ToString();
  char text[32];
  // Nine significant digits are enough to tell any two float32 values apart: a dt of 1/60 held as
  // a float shows as 0.0166666675.
  std::snprintf(text, sizeof text, "%.9g", v.asNumber());
  return text;
}

// A reference reads as its target's path (a component's: its object's), null as null; lists
// and maps of them element by element.
Value Readable(const Value& v) {
  // With paths in place of pointers, an expectation can compare a reference field with a plain
  // JSON string, and Report can write the actual value out.
  switch (v.type()) {
    case Value::Type::Object: return v.asObject() ? Value(v.asObject()->path()) : Value();
    case Value::Type::Component: return v.asComponent() ? Value(v.asComponent()->gameObject()->path()) : Value();
    case Value::Type::List: {
      Value::List out;
      out.reserve(v.asList().size());
      for (const Value& e : v.asList()) out.push_back(Readable(e));
      return out;
    }
    case Value::Type::Map: {
      Value::Map out;
      for (const auto& [k, e] : v.asMap()) out.emplace_back(k, Readable(e));
      return out;
    }
    default: return v;
  }
}

// The virtual buttons and axes of the desktop binding table: the keys of its "buttons" and
// "axes" objects. A missing or malformed table lists none (the device layer reports it).
void ReadBindingNames(const std::filesystem::path& file, std::set<std::string, std::less<>>& buttons,
                      std::set<std::string, std::less<>>& axes) {
  // The error_code overload keeps a file system failure from throwing; such a path then counts as
  // no table.
  std::error_code ec;
  if (file.empty() || !std::filesystem::is_regular_file(file, ec)) return;
  auto doc = ReadJsonFile(file);
  if (!doc || !doc->isMap()) return;
  if (const Value* b = doc->find("buttons"); b && b->isMap())
    for (const auto& [name, controls] : b->asMap()) buttons.insert(name);
  if (const Value* a = doc->find("axes"); a && a->isMap())
    for (const auto& [name, sources] : a->asMap()) axes.insert(name);
}

// Numbers compare by value whatever their JSON kind; lists element by element.
bool Near(const Value& actual, const Value& expected, double tol) {
  // The tolerance is inclusive and applies to each list element by itself, not to their sum. Lists
  // of different length are never near.
  if (actual.isNumber() && expected.isNumber()) return std::fabs(actual.asNumber() - expected.asNumber()) <= tol;
  if (actual.isBool() && expected.isBool()) return actual.asBool() == expected.asBool();
  if (actual.isList() && expected.isList()) {
    if (actual.asList().size() != expected.asList().size()) return false;
    for (std::size_t i = 0; i < actual.asList().size(); ++i)
      if (!Near(actual.asList()[i], expected.asList()[i], tol)) return false;
    return true;
  }
  // Everything else, including values of two different kinds, must match exactly; the tolerance
  // does not reach numbers inside maps.
  return actual == expected;
}

// A float field set to 0.1 reads back as about 0.1000000015 in double precision and would differ
// from the literal 0.1; cast to float both are the same. Two integers skip the cast, since as
// floats 16777217 and 16777216 would count as equal.
bool Equal(const Value& actual, const Value& expected) {
  if (actual.isNumber() && expected.isNumber()) {
    // Float fields hold float32 values: compare at that precision.
    if (actual.isFloat() || expected.isFloat())
      return static_cast<float>(actual.asNumber()) == static_cast<float>(expected.asNumber());
    return actual.asInt() == expected.asInt();
  }
  if (actual.isList() && expected.isList()) {
    if (actual.asList().size() != expected.asList().size()) return false;
    for (std::size_t i = 0; i < actual.asList().size(); ++i)
      if (!Equal(actual.asList()[i], expected.asList()[i])) return false;
    return true;
  }
  return actual == expected;
}

// The state of one scenario from start to end. Counters, marks and step position are not reset, so
// an instance serves for a single Execute.
class Run {
 public:
  // The config receives raw pointers to this object's own host and preference store, so a Run has
  // to stay where it was built while its game exists.
  Run(const std::filesystem::path& contentRoot, std::ostream& out, std::string source)
      : out_(out), source_(std::move(source)) {
    config_.contentRoot = contentRoot;
    config_.host = &host_;
    config_.headless = true;
    // Run keeps the store itself, rather than letting the game make one, because pref steps and
    // expectations read and write it directly.
    prefs_ = OpenMemoryPrefs();
    config_.prefs = prefs_.get();
    // Without a content root no names are bound, and steps may then use just the buttons and axes
    // that InputKey knows.
    if (!contentRoot.empty()) ReadBindingNames(contentRoot / "input.json", boundButtons_, boundAxes_);
  }

  // The order is fixed by what depends on what: seed and language must be in the config before the
  // Game is built from it, and the prefs must be stored before the scene loads, so that code
  // waking with the scene can read them.
  ScenarioOutcome Execute(const Value& s) {
    ScenarioOutcome result;
    try {
      if (!s.isMap()) throw BadStep{"a scenario is a JSON object"};
      CheckKeys(s, {"seed", "dt", "lang", "prefs", "scene", "steps", "name", "description"}, "scenario");
      if (const Value* seed = s.find("seed")) {
        if (!seed->isInt()) throw BadStep{"scenario: \"seed\" must be an integer"};
        // A negative seed is accepted and wraps: -1 becomes 18446744073709551615.
        config_.seed = static_cast<std::uint64_t>(seed->asInt());
      }
      // The range test is written as a negation so that NaN fails it too. A value such as 1e-300
      // is in range but turns into 0 as a float, which std::isnormal refuses.
      if (const Value* dt = s.find("dt")) {
        // At most a second a frame, and a float the loop can step by.
        if (!dt->isNumber() || !(dt->asNumber() > 0 && dt->asNumber() <= 1) ||
            !std::isnormal(static_cast<float>(dt->asNumber())))
          throw BadStep{"scenario: \"dt\" must be a number of seconds above 0 and at most 1, got " + Shown(*dt)};
        dt_ = static_cast<float>(dt->asNumber());
      }
      if (const Value* lang = s.find("lang")) {
        if (!lang->isString()) throw BadStep{"scenario: \"lang\" must be a string"};
        config_.language = lang->asString();
      }
      game_ = std::make_unique<Game>(config_);
      // Taken after the game is built, so the first log expectation does not see lines logged by
      // its construction but does see those of the scene load.
      logMark_ = Log::NextLineNumber();
      if (const Value* prefs = s.find("prefs")) {
        if (!prefs->isMap()) throw BadStep{"scenario: \"prefs\" must be an object"};
        for (const auto& [k, v] : prefs->asMap()) SetPref(*prefs_, k, v, "scenario prefs");
      }
      if (const Value* scene = s.find("scene")) LoadScene(*scene, "scenario");
      const Value* steps = s.find("steps");
      if (!steps || !steps->isList()) throw BadStep{"scenario: \"steps\" must be a list"};
      for (std::size_t i = 0; i < steps->asList().size(); ++i) {
        // Set before the step runs, so that Where() names the right step. Clearing the kind keeps
        // an error raised before the new kind is known from showing the previous step's kind.
        step_ = static_cast<int>(i);
        kind_.clear();
        Step(steps->asList()[i]);
      }
    } catch (const BadStep& e) {
      // The remaining steps are not run, but the expectations counted so far still go into the
      // result.
      result.malformed = true;
      // Step errors name their step themselves; one that does not gets it here.
      std::string message = e.message;
      // rfind at position 0 is a starts-with test, which prevents a doubled prefix. While step_ is
      // -1 the error belongs to the scenario itself and gets no step number.
      if (step_ >= 0 && message.rfind(Where(), 0) != 0) message = Where() + ": " + message;
      Emit(Value::Map{{"scenario", source_}, {"error", message}});
    }
    result.expectations = expectations_;
    result.failures = failures_;
    game_.reset();
    return result;
  }

 private:
  // Flushed per line, so results already written are not lost if a later step brings the process
  // down, as Game::Require does when a system is missing.
  void Emit(const Value& v) { out_ << WriteJson(v) << "\n" << std::flush; }

  // Gives "step 2 (set)", or "step 2" while the kind is unknown. Steps count from 0, as in the
  // "step" value that Report writes.
  std::string Where() const {
    std::string w = "step ";
    w += std::to_string(step_);
    if (!kind_.empty()) w += " (" + kind_ + ")";
    return w;
  }

  // Serves both the scenario's "scene" entry and the "load" step. Names and indices are checked
  // before anything is loaded, so a wrong one leaves the current scene in place.
  void LoadScene(const Value& scene, const std::string& where) {
    if (scene.isString()) {
      if (!game_->content().HasScene(scene.asString())) throw BadStep{where + ": no scene \"" + scene.asString() + "\""};
      game_->LoadSceneNow(scene.asString());
    } else if (scene.isInt()) {
      std::string name;
      // An index outside the int range leaves the name empty and so ends in the same error as an
      // index without a scene; narrowing it first could select some other scene.
      if (scene.asInt() >= INT32_MIN && scene.asInt() <= INT32_MAX)
        name = game_->content().SceneName(static_cast<int>(scene.asInt()));
      if (name.empty()) throw BadStep{where + ": no scene with build index " + scene.ToString()};
      game_->LoadSceneNow(name);
    } else if (scene.isMap() || scene.isList()) {
      std::string name = "Inline";
      if (const Value* n = scene.find("name"); n && n->isString()) name = n->asString();
      game_->LoadSceneValueNow(scene, name, source_ + " (inline scene)");
    } else {
      throw BadStep{where + ": \"scene\" must be a name, a build index or a scene object"};
    }
    // A scene with content errors fails the step even though loading was attempted, because later
    // steps would run against an incomplete scene. The message carries the first error alone.
    auto errors = game_->content().TakeErrors();
    if (!errors.empty()) throw BadStep{where + ": the scene has content errors: " + errors.front()};
  }

  // Tapped buttons are released after the first frame: a press followed by {"frames": 3} is down
  // in the first frame and up in the other two. With a count of 0 nothing is released, and the
  // button stays down until a later step runs a frame.
  void Frames(std::int64_t n) {
    for (std::int64_t i = 0; i < n; ++i) {
      game_->Frame(dt_);
      for (const std::string& b : tapped_) game_->input().SetButton(b, false);
      tapped_.clear();
    }
  }

  // A path ("Canvas/WinPanel", "/Player" for a root) or a bare name: the one object of that
  // name anywhere, inactive included. Null when nothing matches, or when a bare name matches
  // several (then `ambiguity` says so).
  GameObject* LookUpObject(const std::string& name, std::string& ambiguity) const {
    if (name.find('/') != std::string::npos) {
      // The active scene is searched first, so it wins when the same path also exists in the
      // persistent one. Paths are not checked for ambiguity.
      for (Scene* s : {&game_->activeScene(), &game_->persistentScene()})
        if (GameObject* go = s->FindPath(name)) return go;
      return nullptr;
    }
    // The loop keeps the first match but goes on counting, so that the message can give the total.
    GameObject* found = nullptr;
    int count = 0;
    for (Scene* s : {&game_->activeScene(), &game_->persistentScene()})
      for (const auto& o : s->objects())
        if (o->name() == name && count++ == 0) found = o.get();
    if (count > 1) {
      ambiguity = std::to_string(count) + " objects are named \"" + name + "\"; give the path";
      return nullptr;
    }
    return found;
  }

  // The object an address names; a bare name of several objects is an error.
  GameObject* FindObject(const std::string& name, const std::string& where) const {
    // Returns null when nothing matches and leaves that to the caller: "exists" reports it as
    // false, the other users turn it into an error.
    std::string ambiguity;
    GameObject* go = LookUpObject(name, ambiguity);
    if (!ambiguity.empty()) throw BadStep{where + ": " + ambiguity};
    return go;
  }

  // Turns an address into one component. An object with a component type gives that component, an
  // object alone gives its transform, and a type alone is accepted when exactly one instance is
  // loaded. So {"object": "Player", "field": ...} reaches a field of the transform.
  Component* FindComponent(const Value& addr, const std::string& where) const {
    const Value* obj = addr.find("object");
    const Value* comp = addr.find("component");
    if (comp && !comp->isString()) throw BadStep{where + ": \"component\" must be a type name"};
    if (obj && !obj->isString()) throw BadStep{where + ": \"object\" must be a path or name"};
    if (obj) {
      GameObject* go = FindObject(obj->asString(), where);
      if (!go) throw BadStep{where + ": no object \"" + obj->asString() + "\""};
      if (!comp) return go->transform();
      Component* c = go->GetComponent(comp->asString());
      if (!c) throw BadStep{where + ": object \"" + go->path() + "\" has no component " + comp->asString()};
      return c;
    }
    if (!comp) throw BadStep{where + ": an address needs \"object\" or \"component\""};
    const TypeInfo* type = TypeRegistry::instance().Find(comp->asString());
    if (!type) throw BadStep{where + ": unknown component type " + comp->asString()};
    // Inactive instances are included, so a hidden second instance also makes a bare type name
    // ambiguous.
    auto all = game_->FindComponents(*type, true);
    if (all.empty()) throw BadStep{where + ": no " + comp->asString() + " in the loaded scenes"};
    if (all.size() > 1) throw BadStep{where + ": " + std::to_string(all.size()) + " instances of " + comp->asString() + "; name the object"};
    return all.front();
  }

  const FieldInfo& FindField(Component& c, const std::string& field, const std::string& where) const {
    const FieldInfo* f = c.type().FindField(field);
    if (!f) throw BadStep{where + ": " + c.type().name + " has no field \"" + field + "\""};
    return *f;
  }

  // Resolves references in a value being set; an ambiguous one is kept in `ambiguity` (and
  // resolves to nothing, so the set fails).
  ResolveContext Context(std::string& ambiguity) const {
    // The resolver holds a reference to `ambiguity`, so the caller's string must live as long as
    // the context is used. If several references are ambiguous, the first message is kept.
    ResolveContext ctx;
    ctx.resolveObject = [this, &ambiguity](const RefPath& r) {
      std::string why;
      GameObject* go = LookUpObject(r.path, why);
      if (!why.empty() && ambiguity.empty()) ambiguity = why;
      return go;
    };
    ctx.loadResource = [this](const std::string& p) { return game_->content().LoadPrefab(p); };
    return ctx;
  }

  // Runs one step. Axis steps are handled first because they have two keys; every other step is an
  // object with a single key, which is its kind.
  void Step(const Value& step) {
    if (const Value* axis = step.find("axis")) {
      // {"axis": "Mouse X", "value": 0.5}: kept until set again.
      kind_ = "axis";
      std::string where = Where();
      CheckKeys(step, {"axis", "value"}, where);
      const Value& v = Need(step, "value", where);
      if (!axis->isString() || !v.isNumber() || !std::isfinite(v.asNumber()))
        throw BadStep{where + ": an axis name and a finite numeric value"};
      // A misspelled axis would otherwise be set without anything reading it, and the mistake
      // would show up much later as a puzzling failed expectation.
      if (!boundAxes_.contains(axis->asString()) && !InputKey::Known(axis->asString()))
        throw BadStep{where + ": no binding or code knows an axis \"" + axis->asString() + "\""};
      game_->input().SetAxis(axis->asString(), static_cast<float>(v.asNumber()));
      return;
    }
    if (!step.isMap() || step.asMap().size() != 1) throw BadStep{Where() + ": a step is an object with one key, got " + step.ToString().substr(0, 100)};
    const auto& [kind, arg] = step.asMap().front();
    kind_ = kind;
    std::string where = Where();
    if (kind == "frames") {
      if (!arg.isInt() || arg.asInt() < 0 || arg.asInt() > kMaxStepFrames)
        throw BadStep{where + ": a frame count from 0 to " + std::to_string(kMaxStepFrames) + ", got " + arg.ToString()};
      Frames(arg.asInt());
    } else if (kind == "seconds") {
      if (!arg.isNumber() || !std::isfinite(arg.asNumber()) || arg.asNumber() < 0)
        throw BadStep{where + ": a finite, non-negative number of seconds, got " + Shown(arg)};
      // Rounds up, so at least the time asked for passes: 0.5 s at a dt of 0.2 runs 3 frames. The
      // small subtraction absorbs float error: 0.02 is held slightly too small, so 0.3 s gives
      // about 15.0000003, which would otherwise become 16 frames instead of 15.
      const double frames = std::ceil(arg.asNumber() / dt_ - 1e-6);
      // Compared as a double before the cast, because a quotient too large for a 64-bit integer,
      // or infinite, has no defined conversion.
      if (frames > static_cast<double>(kMaxStepFrames))
        throw BadStep{where + ": " + Shown(arg) + " s is more than " + std::to_string(kMaxStepFrames) + " frames of dt " +
                      Shown(Value(static_cast<double>(dt_)))};
      // For 0 seconds the subtraction leaves ceil(-0.000001), a negative zero, which is not above
      // 0 and so runs no frame.
      Frames(frames > 0 ? static_cast<std::int64_t>(frames) : 0);
    } else if (kind == "press") {
      // Goes down now but needs a later step that runs a frame to be noticed; Frames releases it
      // after that frame. A "hold" is not put on the tapped list and lasts until its "release".
      game_->input().SetButton(KnownButton(arg, where), true);
      tapped_.push_back(arg.asString());
    } else if (kind == "hold" || kind == "release") {
      game_->input().SetButton(KnownButton(arg, where), kind == "hold");
    } else if (kind == "load") {
      LoadScene(arg, where);  // replaces the scene now, with the prefs as they stand
    } else if (kind == "call") {
      Call(arg, where);
    } else if (kind == "set") {
      Set(arg, where);
    } else if (kind == "host") {
      if (!arg.isMap()) throw BadStep{where + ": an object"};
      CheckKeys(arg, {"object", "method", "payload"}, where);
      std::string payload;
      // A string is sent as it stands, any other value as its JSON text; without a payload an
      // empty string is sent.
      if (const Value* p = arg.find("payload")) payload = p->isString() ? p->asString() : WriteJson(*p);
      host_.Send(NeedString(arg, "object", where), NeedString(arg, "method", where), payload);
    } else if (kind == "expect") {
      Expect(arg, where);
    } else if (kind == "click") {
      Click(arg, where);
    } else {
      throw BadStep{where + ": unknown step kind \"" + kind + "\""};
    }
  }

  // A button that the desktop bindings feed or some code reads (an InputKey).
  const std::string& KnownButton(const Value& arg, const std::string& where) const {
    if (!arg.isString()) throw BadStep{where + ": a button name"};
    const std::string& name = arg.asString();
    if (!boundButtons_.contains(name) && !InputKey::Known(name))
      throw BadStep{where + ": no binding or code knows a button \"" + name + "\""};
    return name;
  }

  // {"click": "Canvas/Panel/Button"} presses a canvas widget through the event system;
  // {"click": {"gui": "MENU"}} the immediate-mode button with that label in the next frame.
  void Click(const Value& arg, const std::string& where) {
    // Both hooks are required, even though one click uses just one of them. Each returns an error
    // text, where empty means the click was accepted.
    const ScenarioClickHooks& hooks = ClickHooks();
    if (!hooks.clickUi || !hooks.clickGui) throw BadStep{where + ": this build has no UI module"};
    if (arg.isString()) {
      std::string err = hooks.clickUi(*game_, arg.asString());
      if (!err.empty()) throw BadStep{where + ": " + err};
      return;
    }
    if (arg.isMap() && arg.find("gui") && arg.find("gui")->isString()) {
      CheckKeys(arg, {"gui"}, where);
      std::string err = hooks.clickGui(*game_, arg.find("gui")->asString());
      if (!err.empty()) throw BadStep{where + ": " + err};
      // The hook only registers the label; the button can take the click when the GUI pass of a
      // frame runs. So this kind of click advances the game by one frame, which also releases
      // tapped buttons, while a canvas click runs none.
      Frames(1);
      // Whether a button with that label was there is known only after the frame. A click nobody
      // took is an error of the step, not a failed expectation.
      std::vector<std::string> missed = hooks.takeMissed ? hooks.takeMissed(*game_) : std::vector<std::string>{};
      if (!missed.empty()) throw BadStep{where + ": no GUI button took the click on \"" + missed.front() + "\""};
      return;
    }
    throw BadStep{where + ": a click names an object path or {\"gui\": label}"};
  }
  void Call(const Value& arg, const std::string& where) {
    if (!arg.isMap()) throw BadStep{where + ": an object"};
    CheckKeys(arg, {"object", "component", "method", "args"}, where);
    Component* c = FindComponent(arg, where);
    std::string method = NeedString(arg, "method", where);
    const MethodInfo* m = c->type().FindMethod(method);
    if (!m) throw BadStep{where + ": " + c->type().name + " has no method \"" + method + "\""};
    std::vector<Value> args;
    if (const Value* a = arg.find("args")) {
      if (!a->isList()) throw BadStep{where + ": \"args\" must be a list"};
      args = a->asList();
    }
    // All references are resolved before the method is invoked, so a wrong path in a later
    // argument means that the method does not run at all.
    for (std::size_t i = 0; i < args.size(); ++i) args[i] = Referenced(args[i], where + ": argument " + std::to_string(i + 1));
    Value result;
    // The method's return value is received but not reported; to test an effect, a scenario needs
    // an expectation after the call.
    std::string err = m->invoke(*c, args, &result);
    if (!err.empty()) throw BadStep{where + ": " + c->type().name + "." + method + ": " + err};
  }

  // A call argument {"ref": path[, "component": type]} becomes the object (or that component
  // of it) the path names now; the method's parameter then takes the object, its transform
  // or its component of the parameter's type. A path that names nothing is an error of the
  // step, never a null passed on; null stays null. Lists are resolved element by element.
  Value Referenced(const Value& v, const std::string& where) const {
    if (v.isList()) {
      Value::List out;
      out.reserve(v.asList().size());
      // Positions are counted from 1 and appended to the location, so a failure in a nested list
      // reads "argument 2 element 3".
      for (std::size_t i = 0; i < v.asList().size(); ++i)
        out.push_back(Referenced(v.asList()[i], where + " element " + std::to_string(i + 1)));
      return out;
    }
    if (v.type() != Value::Type::Ref) return v;
    const RefPath& ref = v.asRef();
    GameObject* go = FindObject(ref.path, where);
    if (!go) throw BadStep{where + ": no object \"" + ref.path + "\""};
    if (ref.component.empty()) return Value(go);
    Component* c = go->GetComponent(ref.component);
    if (!c) throw BadStep{where + ": object \"" + go->path() + "\" has no component " + ref.component};
    return Value(c);
  }

  // The form is chosen by its telling key, tried in the order pref, timeScale, active; without one
  // of them the step sets a component field. Each form then admits only its own keys, so two forms
  // cannot be mixed in one step.
  void Set(const Value& arg, const std::string& where) {
    if (!arg.isMap()) throw BadStep{where + ": an object"};
    if (const Value* pref = arg.find("pref")) {
      CheckKeys(arg, {"pref", "value"}, where);
      if (!pref->isString()) throw BadStep{where + ": \"pref\" must be a key"};
      SetPref(*prefs_, pref->asString(), Need(arg, "value", where), where);
      return;
    }
    if (const Value* ts = arg.find("timeScale")) {
      CheckKeys(arg, {"timeScale"}, where);
      if (!ts->isNumber() || ts->asNumber() < 0) throw BadStep{where + ": timeScale must be a number >= 0"};
      game_->time().timeScale = static_cast<float>(ts->asNumber());
      return;
    }
    if (const Value* active = arg.find("active")) {
      CheckKeys(arg, {"object", "active"}, where);
      if (!active->isBool()) throw BadStep{where + ": \"active\" must be true or false"};
      std::string name = NeedString(arg, "object", where);
      GameObject* go = FindObject(name, where);
      if (!go) throw BadStep{where + ": no object \"" + name + "\""};
      go->SetActive(active->asBool());
      return;
    }
    CheckKeys(arg, {"object", "component", "field", "value"}, where);
    Component* c = FindComponent(arg, where);
    const FieldInfo& f = FindField(*c, NeedString(arg, "field", where), where);
    std::string ambiguity;
    std::string err = f.set(*c, Need(arg, "value", where), Context(ambiguity));
    // Tested before `err`, because an ambiguous reference resolves to null and the setter's own
    // message would not tell why.
    if (!ambiguity.empty()) throw BadStep{where + ": " + c->type().name + "." + f.name + ": " + ambiguity};
    if (!err.empty()) throw BadStep{where + ": " + c->type().name + "." + f.name + ": " + err};
  }

  // Counts and writes one result line; "actual" is added on failure only. `expect` is the step's
  // argument as written, even where the comparison used a converted copy.
  void Report(const Value& expect, bool ok, const Value& actual) {
    ++expectations_;
    if (!ok) ++failures_;
    Value::Map line{{"scenario", source_}, {"step", step_}, {"expect", expect}, {"ok", ok}};
    if (!ok) line.emplace_back("actual", actual);
    Emit(line);
  }

  // Compares with "equals" or "near" + "tol".
  bool Compare(const Value& arg, const Value& actual, const std::string& where) {
    // "equals" wins if both are given, and "tol" then has no effect. With "near" alone the
    // tolerance defaults to 0.0001.
    if (const Value* eq = arg.find("equals")) return Equal(actual, *eq);
    if (const Value* near = arg.find("near")) {
      const Value* tol = arg.find("tol");
      if (tol && (!tol->isNumber() || !std::isfinite(tol->asNumber()) || tol->asNumber() < 0))
        throw BadStep{where + ": \"tol\" must be a finite, non-negative number, got " + tol->ToString()};
      double t = tol ? tol->asNumber() : 1e-4;
      return Near(actual, *near, t);
    }
    throw BadStep{where + ": an expectation needs \"equals\" or \"near\""};
  }

  // Picks the form by key, as Set does, and ends in one Report unless the step is malformed.
  // Taking the special keys first leaves the plain component field as the last case.
  void Expect(const Value& arg, const std::string& where) {
    if (!arg.isMap()) throw BadStep{where + ": an object"};
    if (const Value* pref = arg.find("pref")) {
      CheckKeys(arg, {"pref", "equals", "near", "tol"}, where);
      if (!pref->isString()) throw BadStep{where + ": \"pref\" must be a key"};
      const std::string& key = pref->asString();
      const Value* lit = arg.find("equals");
      if (!lit) lit = arg.find("near");
      if (!lit) throw BadStep{where + ": an expectation needs \"equals\" or \"near\""};
      Value actual;
      bool isNear = arg.find("near") != nullptr;
      // A string literal reads the pref as a string. Otherwise "near" reads by the stored kind, so
      // an int pref of 3 can be tested with near 3.4 and tol 0.5; "equals" reads by the literal's
      // kind.
      auto stored = prefs_->KindOf(key);
      if (lit->isString()) actual = prefs_->GetString(key);
      else if (isNear && stored == PrefKind::Int) actual = prefs_->GetInt(key);
      else if (isNear && stored == PrefKind::Float) actual = static_cast<double>(prefs_->GetFloat(key));
      else if (lit->isFloat()) actual = static_cast<double>(prefs_->GetFloat(key));
      else if (lit->isInt() || lit->isBool()) actual = prefs_->GetInt(key);
      else throw BadStep{where + ": a pref compares with an int, a float or a string"};
      Value expected = lit->isBool() ? Value(lit->asBool() ? 1 : 0) : *lit;
      // Works on a copy in which a boolean literal has become 1 or 0, to match the int read from
      // the store.
      Value::Map cmp = arg.asMap();
      for (auto& [k, v] : cmp)
        if (k == "equals" || k == "near") v = expected;
      Report(arg, Compare(Value(cmp), actual, where), actual);
      return;
    }
    if (const Value* scene = arg.find("scene")) {
      CheckKeys(arg, {"scene"}, where);
      const Scene& s = game_->activeScene();
      // An integer is compared with the build index and any other value with the name, so a value
      // of the wrong kind fails the expectation and is not an error.
      Value actual = scene->isInt() ? Value(s.buildIndex()) : Value(s.name());
      Report(arg, actual == *scene, actual);
      return;
    }
    if (const Value* log = arg.find("log")) {
      CheckKeys(arg, {"log"}, where);
      if (!log->isString()) throw BadStep{where + ": \"log\" must be a string"};
      auto lines = Log::LinesSince(logMark_);
      // The mark moves even when the text is not found. Two log expectations in a row therefore do
      // not see the same lines: the second finds just what was logged after the first.
      logMark_ = Log::NextLineNumber();
      bool found = false;
      for (const auto& l : lines) found |= l.find(log->asString()) != std::string::npos;
      Value::List tail;
      // A failure shows the last five lines at most: of 8 lines, those from index 3 on.
      for (std::size_t i = lines.size() > 5 ? lines.size() - 5 : 0; i < lines.size(); ++i) tail.push_back(lines[i]);
      Report(arg, found, tail);
      return;
    }
    if (const Value* call = arg.find("hostCall")) {
      CheckKeys(arg, {"hostCall", "arg"}, where);
      if (!call->isString()) throw BadStep{where + ": \"hostCall\" must be a method name"};
      const Value* want = arg.find("arg");
      const auto& calls = host_.calls();
      bool found = false;
      Value::List seen;
      for (std::size_t i = hostMark_; i < calls.size(); ++i) {
        seen.push_back(calls[i].arg ? Value(calls[i].method + "(" + *calls[i].arg + ")") : Value(calls[i].method));
        if (calls[i].method != call->asString()) continue;
        // Without "arg" the method name is enough. With it, a call made without an argument does
        // not match, nor does any call when the expected value is not a string.
        if (want && (!calls[i].arg || !want->isString() || *calls[i].arg != want->asString())) continue;
        found = true;
      }
      // Like the log mark, this moves past all calls seen, matched or not, so one expectation
      // cannot find a call that an earlier one already passed over.
      hostMark_ = calls.size();
      Report(arg, found, seen);
      return;
    }
    if (arg.find("timeScale")) {
      CheckKeys(arg, {"timeScale", "tol"}, where);
      // Wrapped as a "near" comparison because the scale is held as a float: 0.3 would not read
      // back as exactly 0.3.
      Value::Map cmp{{"near", *arg.find("timeScale")}};
      if (const Value* tol = arg.find("tol")) cmp.emplace_back("tol", *tol);
      double actual = game_->time().timeScale;
      Report(arg, Compare(Value(cmp), actual, where), actual);
      return;
    }
    if (const Value* active = arg.find("active")) {
      CheckKeys(arg, {"object", "active"}, where);
      std::string name = NeedString(arg, "object", where);
      GameObject* go = FindObject(name, where);
      if (!go) throw BadStep{where + ": no object \"" + name + "\""};
      Value actual = go->activeInHierarchy();
      Report(arg, actual == *active, actual);
      return;
    }
    if (arg.find("exists")) {
      CheckKeys(arg, {"object", "exists"}, where);
      std::string name = NeedString(arg, "object", where);
      // A missing object is a valid answer here, unlike in the other forms, but a bare name shared
      // by several objects is still an error.
      Value actual = FindObject(name, where) != nullptr;
      Report(arg, actual == *arg.find("exists"), actual);
      return;
    }
    CheckKeys(arg, {"object", "component", "field", "equals", "near", "tol"}, where);
    Component* c = FindComponent(arg, where);
    const FieldInfo& f = FindField(*c, NeedString(arg, "field", where), where);
    Value actual = Readable(f.get(*c));
    Report(arg, Compare(arg, actual, where), actual);
  }

  std::ostream& out_;
  std::string source_;
  GameConfig config_;
  // This and the preference store are declared before game_, so they are destroyed after it; the
  // game holds plain pointers to both.
  ScriptedHost host_;
  std::unique_ptr<PrefStore> prefs_;
  std::unique_ptr<Game> game_;
  std::vector<std::string> tapped_;
  std::set<std::string, std::less<>> boundButtons_, boundAxes_;
  std::string kind_;  // of the step being run
  float dt_ = 1.0f / 60.0f;
  // Stays -1 until the first step, which marks errors in the scenario's own settings.
  int step_ = -1;
  int expectations_ = 0;
  int failures_ = 0;
  std::size_t logMark_ = 0;
  // Index into the host's call list of the first call no expectation has looked at yet.
  std::size_t hostMark_ = 0;
};

}  // namespace

ScenarioRunner::ScenarioRunner(std::filesystem::path contentRoot, std::ostream& out)
    : contentRoot_(std::move(contentRoot)), out_(out) {}

// A file that cannot be read or parsed gives one error line and a malformed outcome, so a caller
// running many files can go on to the next.
ScenarioOutcome ScenarioRunner::RunFile(const std::filesystem::path& file) {
  JsonError err;
  auto v = ReadJsonFile(file, &err);
  if (!v) {
    out_ << WriteJson(Value::Map{{"scenario", file.string()}, {"error", FormatJsonError(file.string(), err)}}) << "\n";
    ScenarioOutcome o;
    o.malformed = true;
    return o;
  }
  return Run(*v, file.string());
}

ScenarioOutcome ScenarioRunner::Run(const Value& scenario, const std::string& source) {
  // The word `class` is needed because the method's own name hides the type here. A new Run per
  // scenario keeps prefs, host calls and held buttons from carrying over to the next one.
  class Run run(contentRoot_, out_, source);
  return run.Execute(scenario);
}

}  // namespace engine
