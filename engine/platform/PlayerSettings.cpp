/*
 * Keeps the player's choices apart from the default bindings and merges the two on demand. Load
 * reads and checks the stored values, Save writes them back, and Apply lays sensitivity, inversion
 * and button overrides over a copy of the defaults. Overrides hold only buttons that were changed,
 * so the others follow the defaults. Rebind works on the merged result but records its outcome
 * through SetButton, which keeps that rule.
 */
#include "engine/platform/PlayerSettings.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/content/Json.h"
#include "engine/core/Log.h"
#include "engine/platform/InputDevices.h"
#include "engine/prefs/PrefStore.h"

namespace engine {
namespace {

// A stored number, ints and floats alike (`--set-pref MouseSensitivity=2` stores an int).
std::optional<double> StoredNumber(const PrefStore& store, const char* key) {
  // KindOf is dereferenced unchecked, so the caller must have made sure that the key exists.
  switch (*store.KindOf(key)) {
    case PrefKind::Int: return store.GetInt(key);
    case PrefKind::Float: return store.GetFloat(key);
    case PrefKind::String: return std::nullopt;
  }
  return std::nullopt;
}

// Compares ids rather than text, so "space" and "Space" are the same control. An unknown name
// matches nothing, not even itself.
bool SameControl(std::string_view a, std::string_view b) {
  const int id = InputDevices::ControlId(a);
  return id >= 0 && id == InputDevices::ControlId(b);
}

bool Has(const std::vector<std::string>& list, std::string_view control) {
  return std::any_of(list.begin(), list.end(), [&](const std::string& c) { return SameControl(c, control); });
}

// The pointer leads into b and lasts only while its button list is not resized.
std::vector<std::string>* ControlsOf(InputBindings& b, std::string_view button) {
  for (auto& [name, controls] : b.buttons)
    if (name == button) return &controls;
  return nullptr;
}

}  // namespace

std::vector<std::string> PlayerSettings::Load(const PrefStore& store) {
  *this = PlayerSettings();
  std::vector<std::string> refused;
  // Reports one bad value and moves on; the others are still loaded. The field keeps its default
  // because the settings were reset at the start.
  auto refuse = [&](const char* key, std::string why) {
    std::string line = "saved setting \"";
    line += key;
    line += "\" refused (";
    line += why;
    line += "); the default is used";
    Log::Warning(line);
    refused.push_back(std::move(line));
  };
  auto number = [&](const char* key, double lo, double hi, float& out) {
    if (!store.HasKey(key)) return;
    const std::optional<double> v = StoredNumber(store, key);
    if (!v) return refuse(key, "not a number");
    // The finite check is needed for NaN, which would pass both range comparisons.
    if (!std::isfinite(*v) || *v < lo || *v > hi) return refuse(key, Str(*v, " is outside ", lo, "..", hi));
    out = static_cast<float>(*v);
  };
  auto flag = [&](const char* key, bool& out) {
    if (!store.HasKey(key)) return;
    if (store.KindOf(key) != PrefKind::Int) return refuse(key, "not 0 or 1");
    const int v = store.GetInt(key);
    if (v != 0 && v != 1) return refuse(key, Str(v, " is not 0 or 1"));
    out = v == 1;
  };
  number(kSensitivityKey, kMinSensitivity, kMaxSensitivity, mouseSensitivity);
  flag(kInvertYKey, invertY);
  flag(kFullscreenKey, fullscreen);
  number(kMasterVolumeKey, 0, 1, masterVolume);
  if (store.HasKey(kBindingsKey)) {
    std::string error;
    if (store.KindOf(kBindingsKey) != PrefKind::String) refuse(kBindingsKey, "not a text");
    else if (!ParseOverrides(store.GetString(kBindingsKey), overrides, error)) refuse(kBindingsKey, error);
  }
  return refused;
}

void PlayerSettings::Save(PrefStore& store) const {
  store.SetFloat(kSensitivityKey, mouseSensitivity);
  store.SetInt(kInvertYKey, invertY ? 1 : 0);
  store.SetInt(kFullscreenKey, fullscreen ? 1 : 0);
  store.SetFloat(kMasterVolumeKey, masterVolume);
  // With nothing overridden the key is removed, so that a stale set of overrides cannot return at
  // the next load.
  if (overrides.empty()) store.DeleteKey(kBindingsKey);
  else store.SetString(kBindingsKey, OverridesToJson(overrides));
}

bool PlayerSettings::ParseOverrides(std::string_view text, Overrides& out, std::string& error) {
  // Checked before parsing, so that oversized text costs no work.
  if (text.size() > kMaxOverrideBytes) {
    error = Str("larger than ", kMaxOverrideBytes, " bytes");
    return false;
  }
  JsonError jerr;
  const std::optional<Value> doc = ParseJson(text, &jerr);
  if (!doc) {
    error = Str("not JSON: ", jerr.message);
    return false;
  }
  if (!doc->isMap()) {
    error = "not an object of button name to control list";
    return false;
  }
  Overrides parsed;
  for (const auto& [button, list] : doc->asMap()) {
    if (button.empty() || button.size() > 64) {
      error = "a button name is empty or longer than 64 bytes";
      return false;
    }
    // An empty list is accepted and means a button with no controls.
    if (!list.isList() || list.asList().size() > kMaxControlsPerButton) {
      error = Str("button \"", button, "\": wants a list of at most ", kMaxControlsPerButton, " control names");
      return false;
    }
    std::vector<std::string> controls;
    for (const Value& c : list.asList()) {
      if (!c.isString() || InputDevices::ControlId(c.asString()) < 0) {
        error = Str("button \"", button, "\": ", c.ToString(), " is no control");
        return false;
      }
      controls.push_back(c.asString());
    }
    parsed.emplace_back(button, std::move(controls));
  }
  // Only a fully checked document reaches the caller; every error above returns before this.
  out = std::move(parsed);
  return true;
}

std::string PlayerSettings::OverridesToJson(const Overrides& overrides) {
  Value::Map doc;
  for (const auto& [button, controls] : overrides) {
    Value::List l;
    for (const std::string& c : controls) l.emplace_back(c);
    doc.emplace_back(button, std::move(l));
  }
  return WriteJson(Value(std::move(doc)));
}

// Must be given the plain defaults, not an earlier result, or the sensitivity would be multiplied
// in twice. An override for a button that the defaults lack has no effect.
InputBindings PlayerSettings::Apply(const InputBindings& defaults) const {
  InputBindings b = defaults;
  for (const auto& [button, controls] : overrides)
    if (std::vector<std::string>* list = ControlsOf(b, button)) *list = controls;
  for (auto& [name, sources] : b.axes) {
    if (name != "Mouse X" && name != "Mouse Y") continue;
    for (AxisSource& s : sources) {
      // A default scale of 0.1 with sensitivity 2 becomes 0.2. Flipping the invert flag below,
      // rather than setting it, respects a source that is already inverted.
      if (s.kind == AxisSource::Kind::Mouse) s.scale *= mouseSensitivity;
      if (invertY && name == "Mouse Y") s.invert = !s.invert;
    }
  }
  return b;
}

bool PlayerSettings::IsPadControl(std::string_view control) {
  return control.size() > 4 && SDL_strncasecmp(control.data(), "Pad ", 4) == 0;
}

// Lists the other users of a control: buttons with false, axes with true. An axis is listed once
// even if several of its key pairs match.
std::vector<BindingConflict> PlayerSettings::Conflicts(const InputBindings& effective, std::string_view button,
                                                       std::string_view control) {
  std::vector<BindingConflict> out;
  for (const auto& [name, controls] : effective.buttons)
    if (name != button && Has(controls, control)) out.push_back({name, false});
  for (const auto& [name, sources] : effective.axes)
    for (const AxisSource& s : sources)
      if (s.kind == AxisSource::Kind::Keys && (SameControl(s.negative, control) || SameControl(s.positive, control))) {
        out.push_back({name, true});
        break;
      }
  return out;
}

void PlayerSettings::SetButton(const InputBindings& defaults, std::string_view button, std::vector<std::string> controls) {
  const std::vector<std::string>* def = defaults.ButtonControls(button);
  auto it = std::find_if(overrides.begin(), overrides.end(), [&](const auto& o) { return o.first == button; });
  // Choosing the defaults again removes the override instead of storing a copy. The comparison is
  // exact, so a different order or spelling counts as a change.
  if (def && *def == controls) {
    if (it != overrides.end()) overrides.erase(it);
  } else if (it != overrides.end()) {
    it->second = std::move(controls);
  } else {
    overrides.emplace_back(std::string(button), std::move(controls));
  }
}

// Replaces only the controls of the same kind, pad or not. With "Fire" on Mouse Left and Pad Right
// Trigger, binding "F" gives F, Pad Right Trigger and returns Mouse Left. An unknown button
// changes nothing and returns an empty list.
std::vector<std::string> PlayerSettings::Rebind(const InputBindings& defaults, std::string_view button,
                                                std::string_view control, bool swap) {
  // A separate copy, so the loop below can walk it while SetButton changes overrides.
  InputBindings effective = Apply(defaults);
  std::vector<std::string>* current = ControlsOf(effective, button);
  if (!current) return {};
  const bool pad = IsPadControl(control);
  std::vector<std::string> kept, replaced;
  for (const std::string& c : *current) (IsPadControl(c) == pad ? replaced : kept).push_back(c);
  // The new control leads its column, so the panel shows it first.
  std::vector<std::string> next;
  // Non-pad controls come before pad ones: kept keys go ahead of a new pad control, kept pad
  // controls after a new key.
  for (const std::string& c : kept)
    if (pad) next.push_back(c);
  next.emplace_back(control);
  for (const std::string& c : kept)
    if (!pad) next.push_back(c);
  // The other button gives up the control and takes what was replaced. If "Jump" had F and Pad A,
  // it ends with Pad A and Mouse Left. Axis keys are not swapped.
  if (swap) {
    for (auto& [name, controls] : effective.buttons) {
      if (name == button || !Has(controls, control)) continue;
      std::vector<std::string> theirs;
      for (const std::string& c : controls)
        if (!SameControl(c, control)) theirs.push_back(c);
      // Skips controls the other button already has, so none is listed twice.
      for (const std::string& c : replaced)
        if (!Has(theirs, c)) theirs.push_back(c);
      SetButton(defaults, name, std::move(theirs));
    }
  }
  SetButton(defaults, button, std::move(next));
  return replaced;
}

}  // namespace engine
