// Attacking: the grace after load, when a shot is taken, turning to aim, the Morvek's prop
// attack, and what a cut-off sequence must not leave behind.
#include <cmath>

#include "engine/physics/BoxCollider.h"
#include "game/level/BreakableObject.h"
#include "tests/game/enemies/BehaviourRig.h"

namespace game::behaviour_test {
namespace {

using EnemyAttack = BehaviourRig;

// Horizontal angle, in degrees, between the enemy's facing and the way to `p`.
float OffFacing(const AI& ai, Vector3 p) {
  Vector3 f = ai.transform()->forward(), d = p - ai.transform()->position();
  f.y = d.y = 0;
  return engine::Angle(f, d);
}

// An enemy of faction 2 (it fights the player) standing watch at the origin, facing +z, with
// the player marked as its visible target.
AI* Armed(BehaviourRig& rig, AI* ai) {
  ai->target = rig.player->transform();
  ai->targetVisible = true;
  return ai;
}
AI* Guard(BehaviourRig& rig, const char* name, const std::function<void(AI&)>& more = {}) {
  AI* ai = rig.Enemy(name, {0, 0, 0}, [&](AI& a) {
    a.factionNum = 2;
    a.alertSnds = {BehaviourRig::Clip("alert", 0.5f)};
    if (more) more(a);
  });
  ai->SpawnNPC();
  return ai;
}

TEST_F(EnemyAttack, AnAttackStartedInTheFirstSecondAfterLoadWaitsForIt) {
  player->transform()->SetPosition({0, 1, 10});
  AI* ai = Guard(*this, "Early");
  Run(0.2f);
  Armed(*this, ai);
  ASSERT_TRUE(RunUntil(0.4f, [&] { return ai->IsRoutineRunning("AttackTarget"); }));
  EXPECT_LT(Now(), 1.0f);
  Run(0.5f);
  EXPECT_FALSE(ai->alertTaunt) << "attacked before the level had run 1 s";
  ASSERT_TRUE(RunUntil(1.2f, [&] { return ai->alertTaunt; }));
  EXPECT_GE(Now(), 1.0f);

  // Later in the level the attack begins at once.
  AI* late = Guard(*this, "Late");
  Run(0.5f);
  Armed(*this, late);
  ASSERT_TRUE(RunUntil(0.4f, [&] { return late->IsRoutineRunning("AttackTarget"); }));
  EXPECT_TRUE(late->alertTaunt);
}

TEST_F(EnemyAttack, AnAttackerCallsTheAlertFirstThenTauntsAsOftenAsItsChanceSays) {
  player->transform()->SetPosition({0, 1, 10});
  for (float chance : {1.0f, 0.0f}) {
    SCOPED_TRACE(chance);
    AI* ai = Guard(*this, "Taunter", [&](AI& a) {
      a.tauntSnds = {BehaviourRig::Clip("taunt", 0.3f)};
      a.tauntChance = chance;
      a.tauntDelay = 1;
    });
    Run(1.5f);
    Armed(*this, ai);
    ASSERT_TRUE(RunUntil(0.4f, [&] { return ai->alertTaunt; }));
    const float alerted = ai->lastTauntTime;
    EXPECT_NEAR(alerted, Now(), 0.02f);
    Run(4);
    if (chance > 0) {
      EXPECT_GT(ai->lastTauntTime, alerted + 1);
      EXPECT_LT(Now() - ai->lastTauntTime, 2.0f) << "taunts stopped";
    } else {
      EXPECT_EQ(ai->lastTauntTime, alerted);
    }
    game.Destroy(ai->gameObject());
    game.Frame(kDt);
  }
}

// A shot needs the target within shootRange and within shootAngle of the facing; otherwise the
// enemy turns (or closes in) and tries again at the next poll.
TEST_F(EnemyAttack, AShotNeedsTheTargetInRangeAndAlmostStraightAhead) {
  struct Case {
    const char* name;
    Vector3 player;
    bool shoots;
  };
  for (Case c : {Case{"ahead", {0, 1, 10}, true}, Case{"60 degrees off", {8.66f, 1, 5}, true},
                 Case{"along the x axis", {-10, 1, 0}, true}, Case{"beyond shootRange", {0, 1, 22}, false}}) {
    SCOPED_TRACE(c.name);
    player->transform()->SetPosition(c.player);
    AI* ai = Guard(*this, c.name);
    Run(1.5f);  // past the grace after load
    Armed(*this, ai);
    bool turned = false;
    const bool shot = RunUntil(3, [&] {
      turned = turned || ai->turning;
      return !ai->attackFinished;
    });
    EXPECT_EQ(shot, c.shoots);
    if (shot) {
      EXPECT_LT(OffFacing(*ai, c.player), ai->shootAngle) << "shot while facing away";
      EXPECT_LE(engine::Distance(ai->transform()->position(), c.player), ai->shootRange + 0.5f);
      EXPECT_TRUE(turned);
      ASSERT_TRUE(RunUntil(3, [&] { return ai->attackFinished; })) << "the shot never ended";
      EXPECT_GT(ai->attackTime, Now()) << "no cool-down after the shot";
    } else {
      EXPECT_LT(engine::Distance(ai->transform()->position(), c.player), 21.5f) << "did not close in";
    }
    game.Destroy(ai->gameObject());
    game.Frame(kDt);
  }
}

TEST_F(EnemyAttack, ATurnFacesTheGivenPointWhereverItLies) {
  struct Case {
    const char* name;
    Vector3 point;
    bool turns;
  };
  for (Case c : {Case{"+x", {5, 0, 0}, true}, Case{"-z", {0, 0, -5}, true}, Case{"off both axes", {-3, 2, 4}, true},
                 Case{"straight above", {0, 5, 0}, false}}) {
    SCOPED_TRACE(c.name);
    AI* ai = Enemy(c.name, {0, 0, 0});
    ai->StartRoutine("RotateTowards", ai->RotateTowards(c.point, 20, 2, false));
    EXPECT_EQ(ai->turning, c.turns);
    Run(2.2f);
    EXPECT_FALSE(ai->turning);
    if (c.turns) {
      EXPECT_LT(OffFacing(*ai, c.point), 1.0f);
      const Vector3 e = ai->transform()->eulerAngles();
      EXPECT_NEAR(e.x, 0, 1e-3);
      EXPECT_NEAR(e.z, 0, 1e-3);
    } else {
      EXPECT_NEAR(ai->transform()->forward().z, 1, 1e-5);
    }
    game.Destroy(ai->gameObject());
    game.Frame(kDt);
  }
}

TEST_F(EnemyAttack, SwitchingOffMidShotOrMidTurnLeavesTheEnemyReady) {
  player->transform()->SetPosition({0, 1, 10});
  AI* ai = Guard(*this, "Cut");
  Run(1.5f);
  Armed(*this, ai);
  ASSERT_TRUE(RunUntil(1, [&] { return !ai->attackFinished; }));
  ai->gameObject()->SetActive(false);
  EXPECT_TRUE(ai->attackFinished);
  ai->gameObject()->SetActive(true);
  ai->StartRoutine("RotateTowards", ai->RotateTowards({5, 0, 5}, 0.01f, 30, false));
  ASSERT_TRUE(ai->turning);
  ai->gameObject()->SetActive(false);
  EXPECT_FALSE(ai->turning);
  ai->gameObject()->SetActive(true);
  // Ready again: a new shot can start.
  ai->SpawnNPC();
  Armed(*this, ai);
  EXPECT_TRUE(RunUntil(3, [&] { return !ai->attackFinished; }));
}

// Contacts reach disabled components too, so the prop attack checks for itself that the
// Morvek is on, alive and not already shooting.
TEST_F(EnemyAttack, TheMorvekAttacksABreakablePropThatEntersItsTrigger) {
  auto prop = [&](const char* name, const char* tag, bool breakable, Vector3 at) {
    engine::GameObject* go = game.CreateObject(name);
    go->SetActive(false);
    go->SetTag(tag);
    go->transform()->SetPosition(at);
    auto* c = go->AddComponent<engine::BoxCollider>();
    if (breakable) go->AddComponent<BreakableObject>();
    return c;
  };
  engine::Collider* crate = prop("Crate", "Untagged", true, {4, 0, 0});
  struct Case {
    const char* name;
    std::function<void(AI&)> before;
    engine::Collider* other;
    bool attacks;
  };
  const Case cases[] = {
      {"a live Morvek", {}, crate, true},
      {"a disabled Morvek", [](AI& a) { a.SetEnabled(false); }, crate, false},
      {"a dead Morvek", [](AI& a) { a.GetComponent<CharacterDamage>()->hitPoints = 0; }, crate, false},
      {"not a Morvek", [](AI& a) { a.morvek = false; }, crate, false},
      {"a tagged prop", {}, prop("Door", "Usable", true, {4, 0, 0}), false},
      {"not breakable", {}, prop("Wall", "Untagged", false, {4, 0, 0}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AI* ai = Enemy(c.name, {0, 0, 0}, [](AI& a) { a.morvek = true; });
    if (c.before) c.before(*ai);
    ai->OnTriggerEnter(*c.other);
    EXPECT_EQ(!ai->attackFinished, c.attacks);
    EXPECT_EQ(ai->target.get() == c.other->transform(), c.attacks);
    if (c.attacks) {
      EXPECT_LT(OffFacing(*ai, c.other->transform()->position()), 0.01f);
      // A second prop during the shot does not take over.
      ai->OnTriggerEnter(*prop("Barrel", "Untagged", true, {0, 0, 4}));
      EXPECT_EQ(ai->target.get(), c.other->transform());
    }
    game.Destroy(ai->gameObject());
    game.Frame(kDt);
  }
}

}  // namespace
}  // namespace game::behaviour_test
