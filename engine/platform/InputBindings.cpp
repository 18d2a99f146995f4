/*
 * Holds the table that ties named buttons and axes to controls, and moves it between built-in
 * defaults, JSON text and a file. Load reads the file and hands its text to Parse, which checks
 * every entry and passes axis sources to ReadSource; an error at any point makes Load log it and
 * return Defaults instead. ToJson writes the same layout that Parse reads. A file replaces the
 * defaults as a whole: a button or axis it leaves out is unbound, not filled in from Defaults.
 */
#include "engine/platform/InputBindings.h"

#include <cmath>
#include <fstream>
#include <string>
#include <system_error>

#include "engine/content/Json.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// The order matters: the first key drives the axis negative, the second positive, as in the
// two-element "keys" list of the JSON form.
AxisSource Keys(const char* negative, const char* positive) {
  AxisSource s;
  s.kind = AxisSource::Kind::Keys;
  s.negative = negative;
  s.positive = positive;
  return s;
}

AxisSource Pad(const char* axis, float scale = 1, bool invert = false) {
  AxisSource s;
  s.kind = AxisSource::Kind::Pad;
  s.control = axis;
  s.scale = scale;
  s.invert = invert;
  return s;
}

AxisSource Mouse(const char* axis, float scale) {
  AxisSource s;
  s.kind = AxisSource::Kind::Mouse;
  s.control = axis;
  s.scale = scale;
  return s;
}

// A float as the short decimal a person wrote (0.1, not 0.100000001490116).
double Short(float f) { return std::stod(Str(f)); }

// Fills s key by key, in whatever order the map gives them. On failure s may be half written, so
// the caller must drop it; error then holds the reason without the axis name, which Parse puts in
// front.
bool ReadSource(const Value& v, AxisSource& s, std::string& error) {
  if (!v.isMap()) {
    error = "an axis source is an object like {\"keys\": [\"A\", \"D\"]}";
    return false;
  }
  // Counts the keys that name a control, since exactly one may appear: "keys" together with "pad"
  // gives 2 and \"scale\" alone gives 0, and both are refused after the loop.
  int kinds = 0;
  for (const auto& [key, val] : v.asMap()) {
    if (key == "keys") {
      if (!val.isList() || val.asList().size() != 2 || !val.asList()[0].isString() || !val.asList()[1].isString()) {
        error = "\"keys\" wants [negative key, positive key]";
        return false;
      }
      s.kind = AxisSource::Kind::Keys;
      s.negative = val.asList()[0].asString();
      s.positive = val.asList()[1].asString();
      ++kinds;
    } else if (key == "pad" || key == "mouse") {
      if (!val.isString()) {
        error = Str("\"", key, "\" wants an axis name");
        return false;
      }
      s.kind = key == "pad" ? AxisSource::Kind::Pad : AxisSource::Kind::Mouse;
      s.control = val.asString();
      ++kinds;
    } else if (key == "scale") {
      // A number can still be infinite or NaN, and such a scale would spoil each value multiplied
      // by it.
      if (!val.isNumber() || !std::isfinite(val.asNumber())) {
        error = "\"scale\" wants a number";
        return false;
      }
      s.scale = static_cast<float>(val.asNumber());
    } else if (key == "invert") {
      if (!val.isBool()) {
        error = "\"invert\" wants true or false";
        return false;
      }
      s.invert = val.asBool();
    } else {
      // Unknown keys are errors, so a misspelt "invert" is reported rather than silently ignored.
      error = Str("unknown key \"", key, "\" in an axis source");
      return false;
    }
  }
  if (kinds != 1) {
    error = "an axis source has exactly one of \"keys\", \"pad\", \"mouse\"";
    return false;
  }
  return true;
}

}  // namespace

// Builds the table in code, with several controls per button or axis as alternatives. It needs no
// file and cannot fail on bad input, which is why Load can fall back on it.
InputBindings InputBindings::Defaults() {
  InputBindings b;
  b.buttons = {
      {"Fire", {"Mouse Left", "Pad Right Trigger"}},
      {"Reload", {"R", "Pad X"}},
      {"Jump", {"Space", "Pad A"}},
      {"Crouch", {"C", "Pad B"}},
      {"Prone", {"X"}},
      {"Sprint", {"Left Shift", "Right Shift", "Pad Left Stick"}},
      {"Use", {"E", "Pad Y"}},
      {"Fire Mode", {"B", "Pad Down"}},
      {"Holster Weapon", {"H"}},
      {"Drop Weapon", {"G"}},
      {"Select Next Weapon", {"Q", "Wheel Up", "Pad Right Shoulder"}},
      {"Select Previous Weapon", {"Wheel Down", "Pad Left Shoulder"}},
      {"Select Grenade", {"T", "Pad Up"}},
      {"Throw Grenade", {"Mouse Middle", "Pad Right"}},
      {"Melee Attack", {"V", "Pad Right Stick"}},
      {"Zoom", {"Mouse Right", "Z", "Pad Left Trigger", "Pad Left"}},
      {"Toggle Flashlight", {"F"}},
      {"Bullet Time", {"N"}},
      {"Lean Left", {"Left Alt"}},
      {"Lean Right", {"Right Alt"}},
      {"Toggle Deadzone Aiming", {"Y"}},
      {"Help", {"F2"}},
      {"Main Menu", {"F4"}},
      {"Pause", {"Escape", "P", "Pad Start"}},
      {"Toggle Camera", {"F5", "Pad Back"}},
      {"Host Overlay", {"F1"}},
  };
  // Adds Weapon1 to Weapon9 on the digit keys, so i = 3 binds "Weapon3" to "3".
  for (int i = 1; i <= 9; ++i) b.buttons.push_back({Str("Weapon", i), {std::to_string(i)}});
  b.axes = {
      {"Horizontal", {Keys("A", "D"), Keys("Left", "Right"), Pad("Left X")}},
      {"Vertical", {Keys("S", "W"), Keys("Down", "Up"), Pad("Left Y", 1, true)}},
      {"Mouse X", {Mouse("X", 0.1f), Pad("Right X", 1)}},
      {"Mouse Y", {Mouse("Y", 0.1f), Pad("Right Y", 1, true)}},
      {"Mouse ScrollWheel", {Mouse("Wheel", 0.1f)}},
  };
  return b;
}

// Works on a local table and moves it into out only after the last check, so out is untouched when
// this returns false. The first problem ends the parse, and error describes that one alone.
bool InputBindings::Parse(std::string_view json, InputBindings& out, std::string& error) {
  JsonError jerr;
  auto doc = ParseJson(json, &jerr);
  if (!doc) {
    // The position is added only when the parser gives one; a line of 0 means the message stands
    // alone.
    error = jerr.line > 0 ? Str("line ", jerr.line, ", column ", jerr.column, ": ", jerr.message) : jerr.message;
    return false;
  }
  if (!doc->isMap()) {
    error = "the document is not an object";
    return false;
  }
  // Both lists are emptied so that nothing but the document's entries ends up in them. deadZone is
  // left as constructed and keeps that value when the document does not mention it.
  InputBindings b;
  b.buttons.clear();
  b.axes.clear();
  for (const auto& [key, val] : doc->asMap()) {
    if (key == "buttons") {
      if (!val.isMap()) {
        error = "\"buttons\" is not an object of button name to control list";
        return false;
      }
      for (const auto& [name, list] : val.asMap()) {
        if (!list.isList()) {
          error = Str("button \"", name, "\": wants a list of control names");
          return false;
        }
        std::vector<std::string> controls;
        for (const Value& c : list.asList()) {
          if (!c.isString()) {
            error = Str("button \"", name, "\": ", c.ToString(), " is not a control name");
            return false;
          }
          controls.push_back(c.asString());
        }
        // An empty list is accepted and gives a button that exists but has no controls.
        b.buttons.emplace_back(name, std::move(controls));
      }
    } else if (key == "axes") {
      if (!val.isMap()) {
        error = "\"axes\" is not an object of axis name to source list";
        return false;
      }
      for (const auto& [name, list] : val.asMap()) {
        if (!list.isList()) {
          error = Str("axis \"", name, "\": wants a list of sources");
          return false;
        }
        std::vector<AxisSource> sources;
        for (const Value& s : list.asList()) {
          AxisSource src;
          if (!ReadSource(s, src, error)) {
            // The old error is read before the assignment replaces it, giving for example: axis
            // "Vertical": "scale" wants a number.
            error = Str("axis \"", name, "\": ", error);
            return false;
          }
          sources.push_back(std::move(src));
        }
        b.axes.emplace_back(name, std::move(sources));
      }
    } else if (key == "deadZone") {
      // The range test is written as a negated "inside", so NaN, which fails each comparison, is
      // refused as well. 0 passes and 1 does not.
      if (!val.isNumber() || !(val.asNumber() >= 0 && val.asNumber() < 1)) {
        error = "\"deadZone\" wants a number from 0 up to (not including) 1";
        return false;
      }
      b.deadZone = static_cast<float>(val.asNumber());
    } else {
      error = Str("unknown key \"", key, "\" (expected buttons, axes, deadZone)");
      return false;
    }
  }
  out = std::move(b);
  return true;
}

// Hands back a usable table in each case. A file that does not exist is normal and gives the
// defaults without a log line; one that exists but cannot be read or parsed gives them with an
// error in the log.
InputBindings InputBindings::Load(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return Defaults();
  constexpr std::uintmax_t kMaxBytes = 1u << 20;  // a binding table is a few kilobytes
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  std::string text;
  std::string error;
  // The size is checked before any memory is set aside for the text; the limit is 1048576 bytes,
  // and a file of just that size still passes. When the size query fails, size is meaningless, so
  // ec is tested first.
  if (ec || size > kMaxBytes) {
    error = ec ? ec.message() : Str("larger than ", kMaxBytes, " bytes");
  } else {
    std::ifstream in(file, std::ios::binary);
    text.resize(static_cast<std::size_t>(size));
    // Asking for exactly the measured size makes a short read fail, so a file cut down in the
    // meantime is not parsed as if complete.
    if (!in.read(text.data(), static_cast<std::streamsize>(text.size()))) error = "cannot be read";
  }
  InputBindings b;
  // Parse runs only if reading left no error; otherwise its message would replace the reason the
  // read failed.
  if (error.empty() && Parse(text, b, error)) return b;
  Log::Error(Str(file.string(), ": ", error, "; using the built-in input bindings"));
  return Defaults();
}

// Builds the document as a tree of values and prints it at the end. Entries are added in the order
// the table holds them.
std::string InputBindings::ToJson() const {
  Value::Map buttonsMap;
  for (const auto& [name, controls] : buttons) {
    Value::List l;
    for (const std::string& c : controls) l.emplace_back(c);
    buttonsMap.emplace_back(name, std::move(l));
  }
  Value::Map axesMap;
  for (const auto& [name, sources] : axes) {
    Value::List l;
    for (const AxisSource& s : sources) {
      Value::Map m;
      if (s.kind == AxisSource::Kind::Keys) m.emplace_back("keys", Value::List{s.negative, s.positive});
      else m.emplace_back(s.kind == AxisSource::Kind::Pad ? "pad" : "mouse", s.control);
      // A scale of 1 and an invert of false are left out to keep the text short: Pad("Left Y", 1,
      // true) becomes an object with just "pad" and "invert".
      if (s.scale != 1) m.emplace_back("scale", Short(s.scale));
      if (s.invert) m.emplace_back("invert", true);
      l.emplace_back(std::move(m));
    }
    axesMap.emplace_back(name, std::move(l));
  }
  Value::Map doc;
  doc.emplace_back("buttons", std::move(buttonsMap));
  doc.emplace_back("axes", std::move(axesMap));
  doc.emplace_back("deadZone", Short(deadZone));
  return WriteJson(Value(std::move(doc)), true);
}

// Searches in table order, so the first of two equal names wins. Null means the name is not in the
// table, while a pointer to an empty list means it is there without controls. The pointer leads
// into buttons and is valid only until that list changes or the table is destroyed.
const std::vector<std::string>* InputBindings::ButtonControls(std::string_view name) const {
  for (const auto& [n, c] : buttons)
    if (n == name) return &c;
  return nullptr;
}

}  // namespace engine
