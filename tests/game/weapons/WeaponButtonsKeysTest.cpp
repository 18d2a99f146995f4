// The House's on-screen weapon buttons and the number keys are one mapping: a button labelled
// with a digit selects the weapon that key selects, and the one labelled H empty hands, as
// the holster key does.
// The player reads the label and presses the key, or taps the button, and gets one weapon.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/runtime/Game.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/progress/ProgressKeys.h"
#include "game/weapons/PlayerWeapons.h"

namespace game {
namespace {

constexpr float kDt = 1.0f / 60.0f;

engine::GameConfig ContentConfig() {
  engine::GameConfig c;
  c.contentRoot = std::filesystem::path(TOVAK_SOURCE_DIR) / "content";
  c.seed = 1;
  return c;
}

struct LabelledButton {
  std::string label;
  engine::Button* button;
};

class HouseWeaponButtons : public ::testing::Test {
 protected:
  engine::Game g{ContentConfig()};
  PlayerWeapons* weapons = nullptr;
  std::vector<LabelledButton> buttons;

  void SetUp() override {
    Set(keys::Weapon, 0);  // every weapon owned
    Set(keys::Weapon2, 0);
    for (int i = 0; i <= 8; ++i) engine::Prefs::SetInt(keys::ShowVideo(i), 1);  // unlocked
    ASSERT_TRUE(g.LoadSceneNow("House"));
    for (const auto& go : g.activeScene().objects())
      if (auto* w = go->GetComponent<PlayerWeapons>()) weapons = w;
    ASSERT_NE(weapons, nullptr);
    engine::GameObject* row = g.activeScene().FindPath("PlayerRig/HUD/WeaponButtons");
    ASSERT_NE(row, nullptr);
    for (int i = 0; i < row->transform()->childCount(); ++i) {
      engine::GameObject* child = row->transform()->GetChild(i)->gameObject();
      auto* button = child->GetComponent<engine::Button>();
      auto* text = child->GetComponentInChildren<engine::Text>(true);
      if (button && text) buttons.push_back({text->text, button});
    }
    Run(2.5f);  // selections are refused in the level's first 2 s
  }
  void Run(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kDt + 0.5f); ++i) g.Frame(kDt);
  }
  // Selects another weapon first, so that each selection under test is a change.
  void Away(int digit) {
    std::string key = digit == 1 ? "Weapon2" : "Weapon1";
    g.input().Tap(key);
    Run(1.2f);
    ASSERT_NE(weapons->currentWeapon, digit);
  }
};

TEST_F(HouseWeaponButtons, ADigitOnAButtonSelectsWhatThatKeySelects) {
  int digits = 0;
  for (const LabelledButton& b : buttons) {
    const bool holster = b.label == "H";  // empty hands, on the holster key
    if (!holster && (b.label.size() != 1 || !std::isdigit(static_cast<unsigned char>(b.label[0])))) continue;
    const int digit = holster ? 0 : b.label[0] - '0';
    SCOPED_TRACE("button labelled " + b.label);
    ++digits;
    Away(digit);
    ASSERT_TRUE(b.button->Press());
    Run(1.2f);
    const int byButton = weapons->currentWeapon;
    Away(digit);
    std::string key = "Weapon";
    key += b.label;
    g.input().Tap(holster ? "Holster Weapon" : key);
    Run(1.2f);
    EXPECT_EQ(weapons->currentWeapon, byButton) << "key " << digit << " selects another weapon";
    EXPECT_EQ(byButton, digit) << "the weapon number is the digit";
  }
  EXPECT_EQ(digits, 10) << "H and 1 … 9 each label one button";
}

}  // namespace
}  // namespace game
