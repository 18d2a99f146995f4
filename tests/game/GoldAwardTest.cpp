// The gold award: two awards in one frame restart the pop-up twice, show the last amount
// and add both; the level controller's static rules.
#include <gtest/gtest.h>

#include "engine/runtime/Game.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Text.h"
#include "game/progress/LevelController.h"
#include "game/progress/GoldAward.h"
#include "game/progress/ProgressKeys.h"

namespace game {
namespace {

// Counts enable and disable callbacks, because a hide and show within one frame leaves the active
// state as it was and could not be seen from that alone.
class Counter : public engine::Component {
 public:
  int enables = 0, disables = 0;
  void OnEnable() override { ++enables; }
  void OnDisable() override { ++disables; }
};

TEST(GoldAward, TwoAwardsInOneFrameRestartThePopupTwiceAndAddBoth) {
  engine::Game game;
  engine::GameObject* popup = game.CreateObject("PlayerPopup");
  engine::GameObject* panel = game.CreateObject("Panel", popup->transform());
  engine::GameObject* label = game.CreateObject("Text", panel->transform());
  auto* text = label->AddComponent<engine::Text>();
  auto* counter = popup->AddComponent<Counter>();
  popup->SetActive(false);
  // The setup itself switches the pop-up off, so both counts start again from zero and hold just
  // what the awards cause.
  counter->enables = counter->disables = 0;
  Set(keys::GoldLevel, 100);

  // The first award finds the pop-up hidden and shows it, one enable. The second finds it showing
  // and must hide and show it again, which brings the counts to two enables and one disable. The
  // gold goes 100 + 50 + 150 = 300, while the text keeps the later amount alone.
  AwardGold(50, popup);
  AwardGold(150, popup);
  EXPECT_EQ(Get(keys::GoldLevel), 300);
  EXPECT_EQ(text->text, "+150");
  EXPECT_TRUE(popup->activeInHierarchy());
  EXPECT_EQ(counter->enables, 2);
  EXPECT_EQ(counter->disables, 1) << "the first award found it hidden";

  AwardGold(25, nullptr);  // no pop-up: the gold still counts
  EXPECT_EQ(Get(keys::GoldLevel), 325);
}

TEST(ProgressKeys, AbsentDefaults) {
  engine::Game game;
  // Nothing is written before these reads, so each shows what its key gives when absent.
  EXPECT_EQ(Get(keys::CurrentWearNum), -1);
  EXPECT_EQ(Get(keys::GameMusicValue), 1.0f);
  EXPECT_EQ(Get(keys::GameSoundValue), 1.0f);
  EXPECT_EQ(Get(keys::Level), 0);
  EXPECT_EQ(Get(keys::AgreePrivacy), "");
  EXPECT_EQ(keys::GameType.name, "Game Type");
}

TEST(LevelController, UnlockRule) {
  engine::Game game;
  struct Case {
    int unlock, level, nonStop, expected;
  };
  // Levels 9, 29 and 49 go up by two, passing over 10, 30 and 50; 0, 8 and 50 go up by one, and 51
  // stays. A replayed level (7 unlocked, 3 played) and non-stop mode leave the value alone.
  for (Case c : std::vector<Case>{{9, 9, 0, 11}, {49, 49, 0, 51}, {51, 51, 0, 51}, {50, 50, 0, 51}, {7, 3, 0, 7},
                                  {5, 5, 1, 5}, {0, 0, 0, 1}, {29, 29, 0, 31}, {8, 9, 0, 9}}) {
    Set(keys::LevelUnlock, c.unlock);
    Set(keys::Level, c.level);
    Set(keys::NonStopMode, c.nonStop);
    LevelController::ApplyUnlock();
    EXPECT_EQ(Get(keys::LevelUnlock), c.expected) << c.unlock << "/" << c.level;
  }
}

}  // namespace
}  // namespace game
