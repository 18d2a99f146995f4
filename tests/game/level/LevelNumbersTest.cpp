// Saved numbers far outside what the menus write ("Level" of millions, INT_MAX, negative
// values, huge bought bonuses) still give a sensible level: a positive target, a positive
// time limit, a banner with the saved number, and no arithmetic that overflows.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/runtime/Game.h"
#include "engine/ui/Text.h"
#include "game/progress/GoldAward.h"
#include "game/progress/LevelController.h"
#include "game/progress/ProgressKeys.h"
#include "game/weapons/WeaponBehavior.h"

namespace game {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// A level controller with a start banner and one weapon (the M1911), started by one frame.
struct Level {
  // Exists as soon as a Level is constructed, so a test can write its saved numbers between
  // construction and Start().
  engine::Game game;
  LevelController* controller = nullptr;
  engine::Text* banner = nullptr;
  WeaponBehavior* pistol = nullptr;

  // Builds LevelController/Begin/Panel/Text and the pistol, then runs one frame. Saved values must
  // be set before this call, because the loadout, target, time limit and banner are worked out
  // from them here.
  void Start() {
    engine::GameObject* go = game.CreateObject("LevelController");
    engine::GameObject* begin = game.CreateObject("Begin", go->transform());
    engine::GameObject* panel = game.CreateObject("Panel", begin->transform());
    banner = game.CreateObject("Text", panel->transform())->AddComponent<engine::Text>();
    engine::GameObject* gun = game.CreateObject("M1911", go->transform());
    pistol = gun->AddComponent<WeaponBehavior>();
    controller = go->AddComponent<LevelController>();
    controller->begin = begin;
    controller->M1911 = gun;
    controller->Awake();  // the loadout again, now that the weapon is linked
    game.Frame(kDt);
  }
};

TEST(LevelNumbers, TargetAndTimeStayPositiveForAnySavedLevel) {
  struct Case {
    int level;
    int gold;
    float seconds;
  };
  // The target is 500 + 200 per level and the time 300 + 5 seconds per level, with the level first
  // held to 0..1000000. Level 49 gives 500 + 9800 = 10300 gold and 300 + 245 = 545 seconds;
  // 1000001 gives the same as 1000000, and -1 the same as 0.
  const std::vector<Case> cases = {
      {0, 500, 300},           {1, 700, 305},           {49, 10300, 545},        {1000000, 200000500, 5000300},
      {1000001, 200000500, 5000300}, {11000000, 200000500, 5000300}, {INT_MAX, 200000500, 5000300},
      {-1, 500, 300},          {-11000000, 500, 300},   {INT_MIN, 500, 300},
  };
  for (const Case& c : cases) {
    Level l;
    Set(keys::Level, c.level);
    l.Start();
    EXPECT_EQ(Get(keys::Gold), c.gold) << "Level " << c.level;
    // One frame has already been taken off the clock. Near 5000300 neighbouring floats lie 0.5
    // apart, so a tighter tolerance would mean nothing for the large levels.
    EXPECT_NEAR(l.controller->DinoCount, c.seconds - kDt, 0.5f) << "Level " << c.level;
    EXPECT_EQ(l.controller->Level, c.level) << "the field keeps the saved number";
    EXPECT_EQ(Get(keys::EndLevel), 0) << "Level " << c.level << ": not won on the first frame";
  }
}

TEST(LevelNumbers, BannerShowsTheSavedNumberWithoutOverflow) {
  struct Case {
    int level, map;
    std::string text;
  };
  const std::string day = "破坏所有物品 \n \n 天数 ";
  // The banner subtracts the map's offset from the saved level: 10 on map 1, 40 on map 4, so 41 on
  // map 4 reads 1. INT_MIN - 10 is -2147483658, which does not fit in 32 bits, so the subtraction
  // needs a wider type.
  const std::vector<Case> cases = {
      {41, 4, day + "1 博物馆"},
      {INT_MIN, 1, day + "-2147483658 办公室"},
      {INT_MIN, 4, day + "-2147483688 博物馆"},
      {INT_MAX, 2, day + "2147483647"},  // above 50: the day count
  };
  for (const Case& c : cases) {
    Level l;
    Set(keys::Level, c.level);
    Set(keys::Map, c.map);
    l.Start();
    EXPECT_EQ(l.banner->text, c.text) << "Level " << c.level << ", map " << c.map;
  }
}

TEST(LevelNumbers, BoughtBonusesAreClampedBeforeTheyAreAdded) {
  struct Case {
    int bonus, extra;  // saved bonus, what is added (the reserve then stops at its maximum)
  };
  // A bonus is held to 0..1000000 before it is added: INT_MAX adds 1000000, and -5 adds nothing
  // instead of weakening the weapon.
  for (Case c : std::vector<Case>{{24, 24}, {1000000, 1000000}, {INT_MAX, 1000000}, {-5, 0}, {INT_MIN, 0}}) {
    Level l;
    Set(keys::Weapon, 2);
    Set(keys::Weapon2, 1);
    Set(keys::M1911Ammo, c.bonus);
    Set(keys::M1911Damage, c.bonus);
    // An untouched weapon supplies the base values, so the test keeps working when the defaults
    // are retuned.
    WeaponBehavior defaults;
    l.Start();
    EXPECT_TRUE(l.pistol->inventory.haveWeapon);
    EXPECT_EQ(l.pistol->magazine.ammo, std::min(defaults.magazine.ammo + c.extra, defaults.magazine.maxAmmo)) << "bonus " << c.bonus;
    // Damage has no maximum of its own here, so unlike the ammo it shows the full clamped bonus.
    EXPECT_EQ(l.pistol->firing.damage, defaults.firing.damage + c.extra) << "bonus " << c.bonus;
  }
}

TEST(LevelNumbers, UnlockRuleWithExtremeLevels) {
  engine::Game game;
  struct Case {
    int unlock, level, expected;
  };
  // A level below the unlocked one changes nothing, as with 0 and -1. Otherwise the unlock rises
  // by one, 50 to 51, except that 9 goes straight to 11. However large the level is, one call
  // moves no further than that.
  for (Case c : std::vector<Case>{{50, INT_MAX, 51}, {9, INT_MAX, 11}, {0, INT_MIN, 0}, {0, -1, 0}, {INT_MIN, 0, INT_MIN + 1}}) {
    Set(keys::LevelUnlock, c.unlock);
    Set(keys::Level, c.level);
    Set(keys::NonStopMode, 0);
    LevelController::ApplyUnlock();
    EXPECT_EQ(Get(keys::LevelUnlock), c.expected) << c.unlock << "/" << c.level;
  }
}

TEST(LevelNumbers, GoldAwardSaturatesInsteadOfWrapping) {
  engine::Game game;
  struct Case {
    int saved, amount, expected;
  };
  // The sum stops at the int limits: INT_MAX - 10 plus 50 gives INT_MAX, and INT_MIN + 5 minus 50
  // gives INT_MIN. A negative balance is not reset to zero first, so -20 plus 50 gives 30.
  for (Case c : std::vector<Case>{{100, 50, 150}, {INT_MAX - 10, 50, INT_MAX}, {INT_MAX, INT_MAX, INT_MAX},
                                  {INT_MIN + 5, -50, INT_MIN}, {-20, 50, 30}}) {
    Set(keys::GoldLevel, c.saved);
    AwardGold(c.amount, nullptr);
    EXPECT_EQ(Get(keys::GoldLevel), c.expected) << c.saved << " + " << c.amount;
  }
}

}  // namespace
}  // namespace game
