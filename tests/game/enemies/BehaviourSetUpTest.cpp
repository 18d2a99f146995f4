// What an enemy sets up when it is switched on, and what it does on its first frame.
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "game/enemies/NPCRegistry.h"
#include "game/player/FPSPlayer.h"
#include "game/progress/ProgressKeys.h"
#include "tests/game/enemies/BehaviourRig.h"

namespace game::behaviour_test {
namespace {

using EnemySetUp = BehaviourRig;

// At level 10 the plain enemy ends 0.3 above the 1.0 that the two flagged kinds keep, so one level
// is enough to tell the cases apart.
TEST_F(EnemySetUp, WalkSpeedGrowsWithTheLevelExceptForTheMorvekAndTheBrianKind) {
  engine::Prefs::SetInt("Level", 10);
  struct Case {
    const char* name;
    bool morvek, brian;
    float walkSpeed;
  };
  for (Case c :
       {Case{"zombie", false, false, 1.3f}, Case{"Morvek", true, false, 1.0f}, Case{"brian", false, true, 1.0f}}) {
    SCOPED_TRACE(c.name);
    AI* ai = Enemy(c.name, {0, 0, 0}, [&](AI& a) {
      a.morvek = c.morvek;
      a.brian = c.brian;
    });
    EXPECT_NEAR(ai->walkSpeed, c.walkSpeed, 1e-5);
    // The agent does the moving, so a speed that reached only the behaviour's own field would
    // change nothing on screen; both have to agree.
    EXPECT_NEAR(ai->GetComponent<engine::NavMeshAgent>()->speed, c.walkSpeed, 1e-5);
    EXPECT_EQ(ai->GetComponent<engine::NavMeshAgent>()->acceleration, 60);
    EXPECT_EQ(ai->searchMask, 1059841);
  }
}

// Item traps, groups and the prize box switch enemies off and on: the set-up that adds to
// the object, to the speed or to the Morvek count is done once.
TEST_F(EnemySetUp, SwitchingAnEnemyOffAndOnDoesNotRepeatTheOneTimeSetUp) {
  engine::Prefs::SetInt("Level", 10);
  engine::GameObject* hud = game.CreateObject("Morveks");
  // The counter starts hidden, so finding it active later proves that the Morvek's set-up showed
  // it.
  hud->SetActive(false);
  engine::GameObject* count = game.CreateObject("Count", hud->transform());
  count->AddComponent<engine::Text>();
  // The player is off while its component is added and filled, so the component wakes with
  // `morveks` already set.
  player->SetActive(false);
  player->AddComponent<BehaviourPlayer>()->morveks = hud;
  player->SetActive(true);

  AI* zombie = Enemy("Zombie", {0, 0, 0});
  AI* morvek = Enemy("Morvek", {3, 0, 0}, [](AI& a) { a.morvek = true; });
  // The first round checks the fresh set-up, the next two check it after one and two off-and-on
  // cycles. A repeated set-up would show as four audio sources or a count of 2.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    EXPECT_NEAR(zombie->walkSpeed, 1.3f, 1e-5);
    EXPECT_EQ(zombie->gameObject()->GetComponents<engine::AudioSource>().size(), 2u);
    EXPECT_EQ(morvek->gameObject()->GetComponents<engine::AudioSource>().size(), 2u);
    EXPECT_EQ(engine::Prefs::GetInt("Morveknumber", 0), 1);
    EXPECT_TRUE(hud->activeSelf());
    EXPECT_EQ(count->GetComponent<engine::Text>()->text, "x1");
    for (AI* ai : {zombie, morvek}) {
      ai->gameObject()->SetActive(false);
      game.Frame(kDt);
      ai->gameObject()->SetActive(true);
    }
  }
  // The count itself stops at five Morveks.
  engine::Prefs::SetInt("Morveknumber", 5);
  // The stored count is already 5, so this Morvek must not raise it to 6. The label must still
  // change from "x1" to "x5", so it is written even when the count stands still.
  Enemy("Morvek 6", {6, 0, 0}, [](AI& a) { a.morvek = true; });
  EXPECT_EQ(engine::Prefs::GetInt("Morveknumber", 0), 5);
  EXPECT_EQ(count->GetComponent<engine::Text>()->text, "x5");
}

TEST_F(EnemySetUp, AnEnemyThatDoesNotSurviveItsFirstFrameLeavesTheRegistry) {
  engine::GameObject* manager = game.CreateObject("NPC Manager");
  auto* registry = manager->AddComponent<NPCRegistry>();
  AI* stays = Enemy("Stays", {0, 0, 0});
  // A spawn chance of 0 makes the removal certain, so the test does not depend on the random seed.
  AI* goes = Enemy("Goes", {3, 0, 0}, [](AI& a) { a.randomSpawnChance = 0; });
  // The weak reference turns false once the enemy is destroyed, while the raw pointer `goes` would
  // dangle.
  engine::Ref<AI> gone = goes;
  game.Frame(kDt);
  game.Frame(kDt);
  EXPECT_FALSE(gone) << "not destroyed";
  ASSERT_EQ(registry->Npcs.size(), 1u);
  EXPECT_EQ(registry->Npcs[0].get(), stays);
  EXPECT_EQ(stays->NPCRegistryComponent.get(), registry);
  EXPECT_EQ(stays->NPCMgrObj.get(), manager);
}

TEST_F(EnemySetUp, TheSightReachesSixTimesAsFarForSixSecondsAfterAHit) {
  AI* ai = Enemy("Guard", {0, 0, 0});
  ai->SpawnNPC();
  Run(0.5f);
  EXPECT_EQ(ai->attackRangeAmt, 30);
  // Writing the time directly stands for a hit without costing hit points. The checks then fall
  // about 0.4, 5.6 and 6.4 s after it: 30 * 6 = 180 for the first two, and 30 again once the 6 s
  // are over.
  ai->attackedTime = Now();
  Run(0.4f);
  EXPECT_EQ(ai->attackRangeAmt, 180);
  Run(5.2f);
  EXPECT_EQ(ai->attackRangeAmt, 180) << "still within 6 s of the hit";
  Run(0.8f);
  EXPECT_EQ(ai->attackRangeAmt, 30);
}

}  // namespace
}  // namespace game::behaviour_test
