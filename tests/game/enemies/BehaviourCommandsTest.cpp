// A friendly character's commands: follow and stay on use, the gate on quick uses, the joke,
// move orders, and the scripted route of move triggers.
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/enemies/MoveTrigger.h"
#include "tests/game/enemies/BehaviourRig.h"

namespace game::behaviour_test {
namespace {

using Commands = BehaviourRig;

AI* Friend(BehaviourRig& rig, Vector3 at, const std::function<void(AI&)>& more = {}) {
  AI* ai = rig.Enemy("Friend", at, [&](AI& a) {
    a.followOnUse = true;
    a.walkSpeed = 2;
    a.runSpeed = 5;
    a.followFx1 = BehaviourRig::Clip("follow1", 1);
    a.followFx2 = BehaviourRig::Clip("follow2", 1);
    a.stayFx1 = BehaviourRig::Clip("stay1", 1);
    a.stayFx2 = BehaviourRig::Clip("stay2", 1);
    if (more) more(a);
  });
  ai->SpawnNPC();
  return ai;
}

TEST_F(Commands, UseTogglesFollowingAtMostOnceInHalfASecond) {
  player->transform()->SetPosition({0, 1, 15});
  AI* ai = Friend(*this, {0, 0, 0});
  Run(1);
  const int quiet = Voices();
  ai->CommandNPC();
  EXPECT_TRUE(ai->followPlayer);
  EXPECT_EQ(Voices(), quiet + 1) << "no follow line";
  ai->CommandNPC();
  Run(0.3f);
  ai->CommandNPC();
  EXPECT_TRUE(ai->followPlayer) << "a use within 0.5 s counted as a command";

  // Following: far off it runs, close by it stops.
  ASSERT_TRUE(RunUntil(1, [&] { return ai->speedAmt == ai->runSpeed; }));
  ASSERT_TRUE(RunUntil(10, [&] {
    return engine::Distance(ai->transform()->position(), player->transform()->position()) < ai->pickNextDestDist;
  }));
  Run(0.7f);
  EXPECT_EQ(ai->stepInterval, -1) << "still walking beside the player";

  ai->CommandNPC();
  EXPECT_FALSE(ai->followPlayer);
  EXPECT_NEAR(engine::Distance(ai->startPosition, ai->transform()->position()), 0, 1e-4) << "stays where it stands";
  Run(1);
  EXPECT_LT(engine::Distance(ai->transform()->position(), ai->startPosition), ai->pickNextDestDist);
}

TEST_F(Commands, OnlyAFriendThatFollowsOnUseTakesCommands) {
  struct Case {
    const char* name;
    int faction;
    bool followOnUse;
  };
  for (Case c : {Case{"faction 2", 2, true}, Case{"not on use", 1, false}}) {
    SCOPED_TRACE(c.name);
    AI* ai = Friend(*this, {0, 0, 0}, [&](AI& a) {
      a.factionNum = c.faction;
      a.followOnUse = c.followOnUse;
    });
    Run(1);
    ai->CommandNPC();
    EXPECT_FALSE(ai->followPlayer);
    game.Destroy(ai->gameObject());
  }
}

// 34 uses each within 0.5 s of the one before make the joke (the count passes jokeActivate 33);
// a slower use starts the count again.
TEST_F(Commands, QuickUsesEndInAJoke) {
  AI* ai = Friend(*this, {0, 0, 0}, [](AI& a) { a.jokeFx = BehaviourRig::Clip("joke", 3); });
  Run(1);
  const float before = ai->jokePlaying;
  EXPECT_NEAR(before, -6, 1e-4) << "a joke of 3 s starts as long past";
  for (int use = 1; use <= 33; ++use) {
    ai->CommandNPC();
    Run(0.1f);
  }
  EXPECT_EQ(ai->jokeCount, 33);
  EXPECT_EQ(ai->jokePlaying, before);
  ai->CommandNPC();
  EXPECT_EQ(ai->jokeCount, 0);
  EXPECT_NEAR(ai->jokePlaying, Now(), 1e-4);

  // While the joke plays the follow and stay lines keep quiet.
  Run(0.6f);
  const int voices = Voices();
  ai->CommandNPC();
  EXPECT_EQ(Voices(), voices);

  for (int use = 0; use < 5; ++use) {
    ai->CommandNPC();
    Run(0.1f);
  }
  EXPECT_EQ(ai->jokeCount, 6);
  Run(0.6f);
  ai->CommandNPC();
  EXPECT_EQ(ai->jokeCount, 0) << "a slow use resets the count";
  ai->CommandNPC();
  EXPECT_EQ(ai->jokeCount, 1);
}

TEST_F(Commands, AMoveOrderSendsTheCharacterRunningToThePlace) {
  AI* ai = Friend(*this, {0, 0, 0});
  Run(1);
  ai->followPlayer = false;
  ai->GoToPosition({10, 0, 6}, true);
  EXPECT_TRUE(ai->orderedMove);
  EXPECT_TRUE(ai->cancelRotate);
  ASSERT_TRUE(RunUntil(0.4f, [&] { return ai->speedAmt == ai->runSpeed; }));
  EXPECT_TRUE(RunUntil(10, [&] { return engine::Distance(ai->transform()->position(), {10, 0, 6}) < 2.5f; }));
  ai->ChangeFaction(2);
  EXPECT_EQ(ai->factionNum, 2);
  EXPECT_FALSE(ai->target);
}

// Two route steps: standing in the first sends the character to its point and shows the
// second; arriving there turns the character to the player and hides the first.
TEST_F(Commands, RouteTriggersLeadTheCharacterStepByStep) {
  player->SetActive(false);
  auto* body = player->AddComponent<engine::Rigidbody>();
  body->isKinematic = true;
  body->useGravity = false;
  player->SetActive(true);
  AI* ai = Friend(*this, {0, 0, 0}, [](AI& a) { a.standWatch = true; });

  auto step = [&](const char* name, Vector3 at, Vector3 goal, bool starting) {
    engine::GameObject* go = game.CreateObject(name);
    go->SetActive(false);
    go->transform()->SetPosition(at);
    auto* box = go->AddComponent<engine::BoxCollider>();
    box->isTrigger = true;
    box->size = {3, 3, 3};
    engine::GameObject* point = game.CreateObject(std::string(name) + " Goal");
    point->transform()->SetPosition(goal);
    auto* t = go->AddComponent<MoveTrigger>();
    t->npcToMove = ai;
    t->movePosition = point->transform();
    t->runToGoal = true;
    t->isStartingTrigger = starting;
    t->followSnds = {BehaviourRig::Clip("this way", 1)};
    return t;
  };
  MoveTrigger* second = step("Second", {20, 1, 20}, {-8, 0, 8}, false);
  MoveTrigger* first = step("First", {0, 1, -10}, {8, 0, 8}, true);
  MoveTrigger* spare = step("Spare", {-20, 1, 20}, {0, 0, 0}, false);
  first->nextMoveTrigger = second;
  // The second step is first switched on by the first one; a step on in the scene hides itself.
  spare->gameObject()->SetActive(true);
  first->gameObject()->SetActive(true);
  Run(0.1f);
  EXPECT_FALSE(spare->gameObject()->activeSelf()) << "a later step starts hidden";
  EXPECT_TRUE(ai->leadPlayer);
  EXPECT_FALSE(ai->followOnUse);
  EXPECT_FALSE(first->moved);

  player->transform()->SetPosition({0, 1, -10});
  ASSERT_TRUE(RunUntil(0.5f, [&] { return first->moved; })) << "standing in the first step did nothing";
  EXPECT_TRUE(ai->followed);
  EXPECT_NEAR(ai->startPosition.x, 8, 1e-4);
  EXPECT_TRUE(second->gameObject()->activeSelf());
  EXPECT_FALSE(second->moved);
  Run(0.1f);
  EXPECT_TRUE(second->gameObject()->activeSelf()) << "the step just shown hid itself";

  ASSERT_TRUE(RunUntil(10, [&] { return first->rotated; })) << "never arrived";
  EXPECT_FALSE(ai->followed);
  EXPECT_FALSE(first->gameObject()->activeSelf());
  EXPECT_TRUE(ai->turning) << "does not turn to the player";
  Run(2.2f);
  Vector3 f = ai->transform()->forward(), d = player->transform()->position() - ai->transform()->position();
  f.y = d.y = 0;
  EXPECT_LT(engine::Angle(f, d), 2.0f);
  EXPECT_FALSE(second->moved) << "the player is not in the second step";
}

}  // namespace
}  // namespace game::behaviour_test
