// The settings panel: headless with a recording painter (keys, clicks, capture, conflicts), and
// in a window with real SDL events (F10 and the pause menu's opener, rebinding a key that then
// presses the virtual button, keys the panel holds never reaching the game, the stored result).
#include <SDL.h>

#include <algorithm>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/platform/SettingsPanel.h"
#include "engine/reflect/Reflect.h"
#include "engine/ui/GuiPainter.h"
#include "engine/ui/SettingsMenu.h"
#include "tests/engine/platform/PlatformTestSupport.h"

namespace engine::test {
namespace {

using Controls = std::vector<std::string>;

class PanelFixture : public ::testing::Test {
 protected:
  PanelFixture() : panel_(settings_, defaults_, [this](SettingsChange c) { changes_.push_back(c); }) {}

  void Draw() {
    painter_.calls.clear();
    panel_.Draw(painter_, 1280, 720);
  }
  // Draws, then clicks the middle of the first drawn button with that caption.
  void ClickButton(const std::string& caption, int nth = 0) {
    Draw();
    for (const GuiDrawCall& c : painter_.calls)
      if (c.kind == GuiDrawCall::Kind::Button && c.text == caption && nth-- == 0) return panel_.Click(c.rect.center());
    FAIL() << "no button \"" << caption << "\" drawn";
  }
  bool Drew(const std::string& text) {
    Draw();
    return std::any_of(painter_.calls.begin(), painter_.calls.end(), [&](const GuiDrawCall& c) { return c.text == text; });
  }
  void Keys(std::initializer_list<const char*> keys) {
    for (const char* k : keys) panel_.Press(k);
  }
  // Down from the top to a button's row (four setting rows come first).
  void SelectRow(const char* button) {
    Keys({"Home"});
    for (int i = 0; i < 60; ++i) panel_.Press("Up");
    int row = 4;
    for (const auto& [name, c] : defaults_.buttons) {
      if (name == button) break;
      ++row;
    }
    for (int i = 0; i < row; ++i) panel_.Press("Down");
  }
  Controls Effective(const char* button) { return *settings_.Apply(defaults_).ButtonControls(button); }

  InputBindings defaults_ = InputBindings::Defaults();
  PlayerSettings settings_;
  std::vector<SettingsChange> changes_;
  RecordingPainter painter_;
  SettingsPanel panel_;
};

TEST_F(PanelFixture, KeysChangeValuesAndCaptureABinding) {
  panel_.Open();
  Keys({"Right", "Right"});  // sensitivity 1.0 -> 1.2
  EXPECT_FLOAT_EQ(settings_.mouseSensitivity, 1.2f);
  EXPECT_TRUE(Drew("1.2"));
  for (int i = 0; i < 200; ++i) panel_.Press("Right", true);  // held: stops at the top
  EXPECT_FLOAT_EQ(settings_.mouseSensitivity, PlayerSettings::kMaxSensitivity);
  Keys({"Down", "Return"});
  EXPECT_TRUE(settings_.invertY);
  Keys({"Down", "Down", "Left", "Left", "Left"});
  EXPECT_FLOAT_EQ(settings_.masterVolume, 0.7f);
  EXPECT_TRUE(Drew("70 %"));
  EXPECT_EQ(changes_.back(), SettingsChange::Volume);

  // Esc cancels a capture and leaves the binding; the next key binds.
  SelectRow("Jump");
  Keys({"Return"});
  EXPECT_TRUE(panel_.capturing());
  Keys({"Escape"});
  EXPECT_FALSE(panel_.capturing());
  EXPECT_TRUE(panel_.open());
  EXPECT_EQ(Effective("Jump"), (Controls{"Space", "Pad A"}));
  Keys({"Return"});
  panel_.Press("J", true);  // an auto-repeat of a key held from before is not a choice
  EXPECT_TRUE(panel_.capturing());
  Keys({"J"});
  EXPECT_FALSE(panel_.capturing());
  EXPECT_EQ(Effective("Jump"), (Controls{"J", "Pad A"}));
  EXPECT_EQ(changes_.back(), SettingsChange::Bindings);
  EXPECT_TRUE(Drew("J"));
  Keys({"Escape"});
  EXPECT_FALSE(panel_.open());
}

TEST_F(PanelFixture, AConflictWaitsForSwapOrKeep) {
  struct Case {
    const char* answer;  // keys or a click
    bool click;
    Controls jump, use;
  };
  const Case cases[] = {
      {"Return", false, {"E", "Pad A"}, {"Pad Y", "Space"}},  // Swap is the first answer
      {"Swap", true, {"E", "Pad A"}, {"Pad Y", "Space"}},
      {"Keep", true, {"E", "Pad A"}, {"E", "Pad Y"}},
      {"Right", false, {"E", "Pad A"}, {"E", "Pad Y"}},  // Right moves to Keep, then Return
      {"Escape", false, {"Space", "Pad A"}, {"E", "Pad Y"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    settings_ = PlayerSettings();
    panel_.Open();
    SelectRow("Jump");
    Keys({"Return", "E"});
    EXPECT_EQ(panel_.warning(), "E is bound to both Jump and Use");
    EXPECT_TRUE(Drew("E is bound to both Jump and Use"));
    EXPECT_EQ(Effective("Jump"), (Controls{"Space", "Pad A"})) << "nothing changes before the answer";
    // While it waits, other rows do not act.
    ClickButton("Pad Y");
    EXPECT_FALSE(panel_.capturing());
    if (c.click) ClickButton(c.answer);
    else panel_.Press(c.answer);
    if (std::string(c.answer) == "Right") panel_.Press("Return");
    EXPECT_EQ(panel_.warning(), "");
    EXPECT_EQ(Effective("Jump"), c.jump);
    EXPECT_EQ(Effective("Use"), c.use);
    EXPECT_TRUE(panel_.open());
  }
  // An axis key can only be kept.
  settings_ = PlayerSettings();
  SelectRow("Jump");
  Keys({"Return", "W"});
  EXPECT_EQ(panel_.warning(), "W is bound to both Jump and Vertical");
  ClickButton("Swap");
  EXPECT_NE(panel_.warning(), "") << "Swap is disabled for an axis";
  Keys({"Return"});
  EXPECT_EQ(Effective("Jump"), (Controls{"W", "Pad A"}));
}

TEST_F(PanelFixture, TheMouseClicksRowsAndAClickCanBeTheBinding) {
  panel_.Open();
  ClickButton("Off");  // invert Y
  EXPECT_TRUE(settings_.invertY);
  ClickButton("+", 1);  // volume, already at the top
  EXPECT_FLOAT_EQ(settings_.masterVolume, 1);
  ClickButton("-", 1);
  EXPECT_FLOAT_EQ(settings_.masterVolume, 0.9f);
  ClickButton("Space");  // Jump's keyboard column
  EXPECT_TRUE(panel_.capturing());
  panel_.Click({5, 5});  // the next click binds the left button, wherever it lands
  EXPECT_EQ(panel_.warning(), "Mouse Left is bound to both Jump and Fire");
  ClickButton("Keep");
  EXPECT_EQ(Effective("Jump"), (Controls{"Mouse Left", "Pad A"}));
  ClickButton("Pad Y");  // Use's pad column: a pad button replaces the pad column only
  panel_.Press("Pad Left Shoulder");
  EXPECT_EQ(panel_.warning(), "Pad Left Shoulder is bound to both Use and Select Previous Weapon");
  panel_.Press("Return");
  EXPECT_EQ(Effective("Use"), (Controls{"E", "Pad Left Shoulder"}));
  EXPECT_EQ(Effective("Select Previous Weapon"), (Controls{"Wheel Down", "Pad Y"}));
  // The list scrolls to rows below the panel's edge; Reset puts every binding back.
  EXPECT_FALSE(Drew("Reset all bindings"));
  panel_.Scroll(-30);
  ClickButton("Reset all bindings");
  EXPECT_TRUE(settings_.overrides.empty());
  ClickButton("Close");
  EXPECT_FALSE(panel_.open());
}

// ---- In a window ----

class SettingsWindow : public WindowTest {
 protected:
  // Presses and releases a key between frames.
  void Tap(const char* key) {
    PushKey(key, true);
    Run(1);
    PushKey(key, false);
    Run(1);
  }
  void DownTo(const char* button) {
    int row = 4;
    for (const auto& [name, c] : app_->defaultBindings().buttons) {
      if (name == button) break;
      ++row;
    }
    for (int i = 0; i < row; ++i) PushKey("Down", true), PushKey("Down", false);
    Run(1);
  }
};

TEST_F(SettingsWindow, F10RebindsAKeyThatThenPressesTheButtonAndIsStored) {
  LoadInline("[]");
  Tap("F10");
  ASSERT_TRUE(app_->settingsPanel().open());
  DownTo("Jump");
  PushKey("Return", true);
  Run(1);
  ASSERT_TRUE(app_->settingsPanel().capturing());
  // The key the panel takes never reaches the game.
  PushKey("J", true);
  Run(1);
  EXPECT_FALSE(app_->settingsPanel().capturing());
  EXPECT_FALSE(game_->input().GetButton("Jump"));
  PushKey("J", false);
  PushKey("E", true);  // nor does any other while the panel is open
  Run(1);
  EXPECT_FALSE(game_->input().GetButton("Use"));
  PushKey("E", false);
  Tap("Escape");
  ASSERT_FALSE(app_->settingsPanel().open());
  EXPECT_FALSE(game_->input().GetButtonDown("Pause")) << "the Escape that closed the panel";

  PushKey("J", true);
  Run(1);
  EXPECT_TRUE(game_->input().GetButtonDown("Jump"));
  PushKey("J", false);
  Run(1);
  Tap("Space");
  EXPECT_FALSE(game_->input().GetButton("Jump"));
  // Stored as an override of the shipped table, and saved when the panel closed.
  EXPECT_EQ(prefs_->GetString(PlayerSettings::kBindingsKey), R"({"Jump":["J","Pad A"]})");
  EXPECT_FALSE(prefs_->dirty());
}

TEST_F(SettingsWindow, TheOpenerOpensItAndHeldKeysLetGo) {
  // A pause-menu entry: a canvas button whose click calls SettingsMenu.Open.
  LoadInline(R"([{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Settings", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
         "anchoredPosition": [100, 100], "sizeDelta": [200, 60]},
        {"type": "Image", "color": [0.2, 0.4, 0.8, 1]},
        {"type": "SettingsMenu"},
        {"type": "Button", "onClick": [{"target": {"ref": "Canvas/Settings"}, "component": "SettingsMenu", "method": "Open"}]}]}]}])");
  PushKey("W", true);
  PushKey("Left Shift", true);
  Run(2);
  ASSERT_GT(game_->input().GetAxis("Vertical"), 0.5f);
  ASSERT_TRUE(game_->input().GetButton("Sprint"));
  SettingsMenu* menu = game_->Find("Canvas/Settings")->GetComponent<SettingsMenu>();
  ASSERT_NE(menu, nullptr);
  EXPECT_FALSE(menu->isOpen());
  PushMouseMove(200, 130);
  PushMouseButton(200, 130, true);
  PushMouseButton(200, 130, false);
  Run(1);
  ASSERT_TRUE(app_->settingsPanel().open());
  EXPECT_TRUE(menu->isOpen());
  EXPECT_EQ(game_->input().GetAxis("Vertical"), 0);
  EXPECT_FALSE(game_->input().GetButton("Sprint"));
  // The volume and fullscreen rows act on the mixer and the window at once.
  PushKey("Down", true), PushKey("Down", true), PushKey("Down", true), PushKey("Left", true);
  Run(1);
  AudioSystem* audio = game_->Find<AudioSystem>();
  ASSERT_NE(audio, nullptr);
  EXPECT_FLOAT_EQ(audio->mixer().masterVolume(), 0.9f);
  EXPECT_FLOAT_EQ(prefs_->GetFloat(PlayerSettings::kMasterVolumeKey), 0.9f);
  PushKey("W", false);
  PushKey("Left Shift", false);
  PushKey("Escape", true);
  Run(2);
  EXPECT_FALSE(menu->isOpen());
  EXPECT_EQ(game_->input().GetAxis("Vertical"), 0);
}

TEST_F(SettingsWindow, StoredSettingsApplyWhenTheWindowOpens) {
  // A fresh window over saved data: one good override, invert Y, a refused volume.
  app_.reset();
  prefs_->SetString(PlayerSettings::kBindingsKey, R"({"Fire": ["K"]})");
  prefs_->SetInt(PlayerSettings::kInvertYKey, 1);
  prefs_->SetString(PlayerSettings::kMasterVolumeKey, "loud");
  DesktopOptions options;
  options.width = kWidth;
  options.height = kHeight;
  options.hidden = true;
  options.vsync = false;
  app_ = std::make_unique<DesktopApp>(*game_, *prefs_, options);
  ASSERT_EQ(app_->Open(), WindowStatus::Ok);
  LoadInline("[]");
  EXPECT_TRUE(app_->settings().invertY);
  EXPECT_FLOAT_EQ(app_->settings().masterVolume, 1);
  PushKey("K", true);
  Run(1);
  EXPECT_TRUE(game_->input().GetButtonDown("Fire"));
  PushKey("K", false);
  Run(1);
}

}  // namespace
}  // namespace engine::test
