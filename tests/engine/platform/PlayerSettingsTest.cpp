// The player's settings without a window: the saved-data round trip, stored values that are
// refused whole, the overrides laid on the binding table with the look settings, conflicts,
// and rebinding with swap or keep.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/PlayerSettings.h"
#include "engine/prefs/PrefStore.h"

namespace engine::test {
namespace {

using Controls = std::vector<std::string>;

// Gives a marker text for a missing button, so that a comparison fails with a readable message
// instead of reading through null.
Controls Of(const InputBindings& b, const char* button) {
  const Controls* c = b.ButtonControls(button);
  return c ? *c : Controls{"<no such button>"};
}

// Finds the first source of the given kind on the axis, or null. The pointer leads into the table
// passed in, so that table must outlive it and keep its lists unchanged.
const AxisSource* Source(const InputBindings& b, const char* axis, AxisSource::Kind kind) {
  for (const auto& [name, sources] : b.axes)
    if (name == axis)
      for (const AxisSource& s : sources)
        if (s.kind == kind) return &s;
  return nullptr;
}

// Saves one object and loads into another, so a value can only arrive by way of the store.
TEST(PlayerSettingsStore, EverySettingRoundTripsThroughTheStore) {
  auto store = OpenMemoryPrefs();
  PlayerSettings s;
  s.mouseSensitivity = 2.5f;
  s.invertY = true;
  s.fullscreen = true;
  s.masterVolume = 0.3f;
  s.overrides = {{"Jump", {"J", "Pad A"}}, {"Fire", {"Mouse Right"}}};
  s.Save(*store);

  PlayerSettings back;
  EXPECT_EQ(back.Load(*store), std::vector<std::string>{});
  EXPECT_FLOAT_EQ(back.mouseSensitivity, 2.5f);
  EXPECT_TRUE(back.invertY);
  EXPECT_TRUE(back.fullscreen);
  EXPECT_FLOAT_EQ(back.masterVolume, 0.3f);
  EXPECT_EQ(back.overrides, s.overrides);

  // With nothing overridden the key goes, and a load starts from the defaults.
  back.ResetBindings();
  // The first Save wrote this key, as the load above shows, so its absence now proves that Save
  // deletes it and does not merely skip the write.
  back.Save(*store);
  EXPECT_FALSE(store->HasKey(PlayerSettings::kBindingsKey));
  store->DeleteAll();
  PlayerSettings fresh;
  // A stale value: Load must put back the default 1 when the key is missing, not leave 9 standing.
  fresh.mouseSensitivity = 9;
  EXPECT_EQ(fresh.Load(*store), std::vector<std::string>{});
  EXPECT_FLOAT_EQ(fresh.mouseSensitivity, 1);
  EXPECT_TRUE(fresh.overrides.empty());
}

// Each case stores one bad value next to a good one. Load must report just the bad key, use its
// default and still take the good value.
TEST(PlayerSettingsStore, BadStoredValuesAreRefusedWholeAndTheDefaultUsed) {
  using Set = std::function<void(PrefStore&)>;
  // The setters below capture these pointers by reference, so they must live as long as the case
  // table.
  const char* kSens = PlayerSettings::kSensitivityKey;
  const char* kInv = PlayerSettings::kInvertYKey;
  const char* kFull = PlayerSettings::kFullscreenKey;
  const char* kVol = PlayerSettings::kMasterVolumeKey;
  const char* kBind = PlayerSettings::kBindingsKey;
  struct Case {
    const char* what;
    const char* key;
    Set set;
  };
  // The stored type matters as well as the range. A sensitivity may be stored as an int, as the 3
  // further down shows, but not as text; a flag must be an int, so even 1.0 is refused.
  const Case cases[] = {
      {"sensitivity 0", kSens, [&](PrefStore& p) { p.SetInt(kSens, 0); }},
      {"sensitivity huge", kSens, [&](PrefStore& p) { p.SetFloat(kSens, 1e30f); }},
      {"sensitivity NaN", kSens, [&](PrefStore& p) { p.SetFloat(kSens, NAN); }},
      {"sensitivity text", kSens, [&](PrefStore& p) { p.SetString(kSens, "2"); }},
      {"invert 2", kInv, [&](PrefStore& p) { p.SetInt(kInv, 2); }},
      {"invert float", kInv, [&](PrefStore& p) { p.SetFloat(kInv, 1.0f); }},
      {"fullscreen -1", kFull, [&](PrefStore& p) { p.SetInt(kFull, -1); }},
      {"volume above 1", kVol, [&](PrefStore& p) { p.SetFloat(kVol, 1.01f); }},
      {"volume negative", kVol, [&](PrefStore& p) { p.SetInt(kVol, -1); }},
      {"overrides not JSON", kBind, [&](PrefStore& p) { p.SetString(kBind, "{\"Jump\": [\"J\""); }},
      {"overrides a list", kBind, [&](PrefStore& p) { p.SetString(kBind, "[\"J\"]"); }},
      {"overrides an int", kBind, [&](PrefStore& p) { p.SetInt(kBind, 3); }},
      {"controls not a list", kBind, [&](PrefStore& p) { p.SetString(kBind, R"({"Jump": "J"})"); }},
      {"a number as control", kBind, [&](PrefStore& p) { p.SetString(kBind, R"({"Jump": [74]})"); }},
      // One bad entry refuses the good one beside it too.
      {"an unknown control", kBind, [&](PrefStore& p) { p.SetString(kBind, R"({"Fire": ["J"], "Jump": ["Hyperspace"]})"); }},
      {"an empty button name", kBind, [&](PrefStore& p) { p.SetString(kBind, R"({"": ["J"]})"); }},
      {"too many controls", kBind,
       [&](PrefStore& p) { p.SetString(kBind, R"({"Jump": ["A","B","C","D","E","F","G","H","I"]})"); }},
      {"too long", kBind,
       [&](PrefStore& p) { p.SetString(kBind, "{\"Jump\": [\"J\"]" + std::string(20000, ' ') + "}"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new store for each case keeps one bad value from leaking into the next.
    auto store = OpenMemoryPrefs();
    store->SetFloat(kVol, 0.5f);  // a good value beside the bad one still loads
    // The volume cases overwrite the 0.5 above, so there a sensitivity of 3 takes over as the good
    // neighbour.
    if (std::string(c.key) == kVol) store->SetInt(kSens, 3);
    c.set(*store);
    PlayerSettings s;
    const std::vector<std::string> refused = s.Load(*store);
    // Exactly one refusal also shows that the good neighbour was not reported; the check must stop
    // the test before refused[0] is read.
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_NE(refused[0].find(Str("\"", c.key, "\"")), std::string::npos) << refused[0];
    const PlayerSettings def;
    // Expects 3 only in the volume cases, the only ones that stored it. In the others the key is
    // either bad or absent, and both give the default.
    EXPECT_FLOAT_EQ(s.mouseSensitivity, std::string(c.key) == kVol ? 3.0f : def.mouseSensitivity);
    EXPECT_EQ(s.invertY, def.invertY);
    EXPECT_EQ(s.fullscreen, def.fullscreen);
    // The mirror of the sensitivity check: the default when volume is the bad key, otherwise the
    // stored 0.5.
    EXPECT_FLOAT_EQ(s.masterVolume, std::string(c.key) == kVol ? def.masterVolume : 0.5f);
    EXPECT_TRUE(s.overrides.empty());
  }
}

TEST(PlayerSettingsApply, OverridesAndLookLieOnTheBindingTable) {
  const InputBindings defaults = InputBindings::Defaults();
  PlayerSettings s;
  // Untouched settings must leave the table exactly as it was.
  EXPECT_EQ(s.Apply(defaults).ToJson(), defaults.ToJson());

  // The second override names a button the table lacks; Apply must drop it, not add a new button.
  s.overrides = {{"Jump", {"J"}}, {"No Such Button", {"K"}}};
  s.mouseSensitivity = 2;
  s.invertY = true;
  const InputBindings b = s.Apply(defaults);
  EXPECT_EQ(Of(b, "Jump"), Controls{"J"});
  EXPECT_EQ(b.ButtonControls("No Such Button"), nullptr);
  EXPECT_EQ(Of(b, "Fire"), Of(defaults, "Fire"));
  // Sensitivity scales the mouse, not the stick; invert flips every source of "Mouse Y".
  using K = AxisSource::Kind;
  // Sensitivity 2 times the default mouse scale of 0.1.
  EXPECT_FLOAT_EQ(Source(b, "Mouse X", K::Mouse)->scale, 0.2f);
  EXPECT_FALSE(Source(b, "Mouse X", K::Mouse)->invert);
  EXPECT_FLOAT_EQ(Source(b, "Mouse X", K::Pad)->scale, Source(defaults, "Mouse X", K::Pad)->scale);
  EXPECT_FLOAT_EQ(Source(b, "Mouse Y", K::Mouse)->scale, 0.2f);
  EXPECT_TRUE(Source(b, "Mouse Y", K::Mouse)->invert);
  // Compared with the default, not with true: inverting flips the flag, so a source that starts
  // inverted ends up plain.
  EXPECT_EQ(Source(b, "Mouse Y", K::Pad)->invert, !Source(defaults, "Mouse Y", K::Pad)->invert);
  // The wheel is a mouse source too, but sensitivity must leave it alone.
  EXPECT_FLOAT_EQ(Source(b, "Mouse ScrollWheel", K::Mouse)->scale, Source(defaults, "Mouse ScrollWheel", K::Mouse)->scale);
}

// Each case asks who else uses a control that is about to go to a button. The axis flag tells
// whether the other user is an axis, as with W on Vertical, or a button.
TEST(PlayerSettingsRebind, ConflictsNameTheOtherBindings) {
  const InputBindings defaults = InputBindings::Defaults();
  struct Case {
    const char* button;
    const char* control;
    std::vector<std::string> names;
    bool axis;
  };
  const Case cases[] = {
      {"Jump", "E", {"Use"}, false},
      {"Jump", "e", {"Use"}, false},  // the same key whatever its spelling
      {"Jump", "W", {"Vertical"}, true},
      {"Jump", "Space", {}, false},   // its own control is no conflict
      {"Jump", "J", {}, false},
      {"Reload", "Pad A", {"Jump"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Str(c.button, " <- ", c.control));
    // Conflicts looks at the table it is given, so a caller with overrides must pass the applied
    // table, as the swap test below does.
    const std::vector<BindingConflict> got = PlayerSettings::Conflicts(defaults, c.button, c.control);
    std::vector<std::string> names;
    for (const BindingConflict& k : got) {
      names.push_back(k.name);
      EXPECT_EQ(k.axis, c.axis);
    }
    // Also catches the cases that expect no conflict, where the loop above has nothing to check.
    EXPECT_EQ(names, c.names);
  }
}

// Rebind returns the controls it replaced and stores the result as an override; the table passed
// in stays as it was, so each outcome is read through Apply.
TEST(PlayerSettingsRebind, ReplacesOneColumnAndSwapsOrKeeps) {
  const InputBindings defaults = InputBindings::Defaults();
  PlayerSettings s;
  // A key replaces the keyboard and mouse controls, a pad button the pad's; the other stays.
  EXPECT_EQ(s.Rebind(defaults, "Zoom", "X"), (Controls{"Mouse Right", "Z"}));
  // The one new key stands in for both Mouse Right and Z, while the two pad controls keep their
  // order behind it.
  EXPECT_EQ(Of(s.Apply(defaults), "Zoom"), (Controls{"X", "Pad Left Trigger", "Pad Left"}));
  EXPECT_EQ(s.Rebind(defaults, "Jump", "Pad Y"), (Controls{"Pad A"}));
  // The pad column changes and the keyboard's Space stays in front.
  EXPECT_EQ(Of(s.Apply(defaults), "Jump"), (Controls{"Space", "Pad Y"}));
  // Back to the default: the override goes.
  s.Rebind(defaults, "Jump", "Pad A");
  // Jump equals its default again, so only the Zoom override is left.
  EXPECT_EQ(s.overrides.size(), 1u);
  EXPECT_EQ(s.overrides[0].first, "Zoom");

  // Keep: both buttons on the key. Swap: the other takes what was replaced.
  PlayerSettings keep;
  keep.Rebind(defaults, "Jump", "E");
  EXPECT_EQ(Of(keep.Apply(defaults), "Jump"), (Controls{"E", "Pad A"}));
  // Without the swap argument Use is not touched, and E now works both buttons.
  EXPECT_EQ(Of(keep.Apply(defaults), "Use"), (Controls{"E", "Pad Y"}));
  PlayerSettings swap;
  // Jump gives up Space for E. Use loses E, keeps Pad Y and gets Space added at the end.
  swap.Rebind(defaults, "Jump", "E", true);
  const InputBindings b = swap.Apply(defaults);
  EXPECT_EQ(Of(b, "Jump"), (Controls{"E", "Pad A"}));
  EXPECT_EQ(Of(b, "Use"), (Controls{"Pad Y", "Space"}));
  // After the swap no other binding holds E, unlike in the default table, where Use does.
  EXPECT_TRUE(PlayerSettings::Conflicts(b, "Jump", "E").empty());
  // What rebinding stored reads back from the store as the same table.
  auto store = OpenMemoryPrefs();
  swap.Save(*store);
  PlayerSettings back;
  EXPECT_TRUE(back.Load(*store).empty());
  // Compares the applied tables, so it is the effect of the stored overrides that must survive,
  // for both buttons of the swap.
  EXPECT_EQ(back.Apply(defaults).ToJson(), b.ToJson());
}

}  // namespace
}  // namespace engine::test
