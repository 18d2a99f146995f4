// How much a hit takes and whom the enemy turns on: the kinds' rules, the faction filter,
// the blow from behind, the reaction threshold, the Morvek counter and survival gold.
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "game/weapons/PlayerWeapons.h"
#include "game/weapons/WeaponBehavior.h"
#include "tests/game/enemies/DamageRig.h"

namespace game::damage_test {
namespace {

// Hits enemies in a small game and compares what is left of them: hit points, the flags on their
// behaviour, the gold total and the popup texts. The table tests run their rows in one game, so a
// stored setting outlives its row and is written anew for the next. An enemy from MakeEnemy gets
// its kind before Wake is called; hit points or counters that waking might overwrite are written
// after it.
TOVAK_REGISTER(DamagePlayer, FPSPlayer) {}

class DamageRules : public DamageRig {
 protected:
  WeaponBehavior* weapon = nullptr;
  PlayerWeapons* holder = nullptr;

  // The player's holder with one weapon; it stays switched off (only its state is read).
  void GiveMeleeWeapon(bool swinging) {
    engine::GameObject* h = game.CreateObject("Weapons");
    // Done before the components are added and before the knife is hung below it, so that nothing
    // starts up and changes the fields set here.
    h->SetActive(false);
    holder = h->AddComponent<PlayerWeapons>();
    engine::GameObject* gun = game.CreateObject("Knife", h->transform());
    weapon = gun->AddComponent<WeaponBehavior>();
    weapon->meleeActive = swinging;
    // The list holds the gun's object, not its component, and index 0 is its one entry, so the
    // knife is the weapon in hand.
    holder->weaponOrder = {gun};
    holder->currentWeapon = 0;
  }
};

// One hit on a fresh enemy of 100 hit points. A row with neither robot nor morvek set is a zombie,
// and expected is what remains, not what was taken.
struct RuleCase {
  const char* name;
  bool robot, morvek, survival;
  float damage;
  bool isPlayer, isExplosion;
  int attackerFaction;  // 0: no attacker
  // Goes into playerIsBehind alone. The weapon is swinging in every row, so this flag decides
  // whether the player counts as striking from behind.
  bool swingFromBehind;
  float expected;  // 0: dead (a zombie's thousandfold loss leaves it below 0)
};

TEST_F(DamageRules, HitPointsTakenByKindSourceAndMode) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Worked rows: 0.05 on a zombie costs 0.05 * 1000 = 50 and leaves 50, while 0.5 costs 500 and
  // kills. From behind, the player's 30 leaves a robot at 100 but 130 still kills it. The blast
  // and the enemy's shot take their 30 with the same flag up, so the exemption covers just the
  // player's direct hit.
  const RuleCase cases[] = {
      {"zombie dies of half a point", false, false, false, 0.5f, true, false, 0, false, 0},
      {"zombie takes a thousandfold", false, false, false, 0.05f, true, false, 0, false, 50},
      {"robot takes the damage itself", true, false, false, 30, true, false, 0, false, 70},
      {"robot killed outright", true, false, false, 120, false, true, 0, false, 0},
      {"Morvek untouched outside survival", false, true, false, 500, true, false, 0, false, 100},
      {"Morvek loses one per hit in survival", false, true, true, 500, true, false, 0, false, 99},
      {"faction 2 cannot hurt a zombie", false, false, false, 30, false, false, 2, false, 100},
      {"faction 2 cannot hurt a robot", true, false, true, 30, false, false, 2, false, 100},
      {"faction 2 hurts the Morvek", false, true, true, 30, false, false, 2, false, 99},
      {"faction 3 hurts a robot", true, false, false, 30, false, false, 3, false, 70},
      {"the player's blow from behind takes nothing", true, false, false, 30, true, false, 0, true, 100},
      {"a lethal blow from behind still kills", true, false, false, 130, true, false, 0, true, 0},
      {"a blast while the player swings behind", true, false, false, 30, false, true, 0, true, 70},
      {"an enemy shot while the player swings behind", true, false, false, 30, false, false, 3, true, 70},
      {"NaN damage is dropped", true, false, false, nan, true, false, 0, false, 100},
      {"infinite damage is dropped", false, false, false, inf, false, true, 0, false, 100},
  };
  GiveMeleeWeapon(true);
  Enemy faction2 = Attacker(2);
  Enemy faction3 = Attacker(3);
  int n = 0;
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetPref(keys::SurvivalMode, c.survival ? 1 : 0);
    // Earlier targets stay in the scene, so each new one stands 3 m further on: the first at z =
    // 3, the sixteenth at z = 48.
    Enemy e = MakeEnemy("Target", 100, 0, {0, 0, static_cast<float>(++n) * 3});
    e.damage->robot = c.robot;
    e.ai->morvek = c.morvek;
    Wake(e);
    // Written after Wake, so the hit meets the row's values whatever waking puts into these
    // fields.
    e.ai->PlayerWeaponsComponent = holder;
    e.ai->playerIsBehind = c.swingFromBehind;
    engine::Transform* attacker = c.attackerFaction == 2   ? faction2.root->transform()
                                  : c.attackerFaction == 3 ? faction3.root->transform()
                                                           : nullptr;
    Hit(e.damage, c.damage, attacker, c.isPlayer, c.isExplosion);
    if (c.expected == 0)
      EXPECT_LE(e.damage->hitPoints, 0);
    else
      EXPECT_FLOAT_EQ(e.damage->hitPoints, c.expected);
    EXPECT_FALSE(std::isnan(e.damage->hitPoints));
  }
}

TEST_F(DamageRules, DeadEnemyIgnoresHitsAndTheLastHitIsRecorded) {
  Enemy e = Spawn("Robot", 100, 0);
  e.damage->robot = true;
  // Called directly rather than through Hit, to choose the direction and the attacker's position.
  // The two vectors differ, so a swap between the recorded fields would show.
  e.damage->ApplyDamage(30, {1, 0, 0}, {-4, 1, 2}, nullptr, false, true, nullptr, 0);
  EXPECT_EQ(e.damage->attackerPos2, engine::Vector3(-4, 1, 2));
  EXPECT_EQ(e.damage->attackDir2, engine::Vector3(1, 0, 0));
  EXPECT_TRUE(e.damage->explosionCheck);
  EXPECT_FLOAT_EQ(e.ai->attackedTime, engine::Time::time());
  // The first hit left 70, so this one overshoots by 30; a robot must still end at exactly 0.
  Hit(e.damage, 100);
  EXPECT_FLOAT_EQ(e.damage->hitPoints, 0);
  // Copied after the lethal hit, which may have recorded a position of its own; the (-4, 1, 2)
  // from the first hit is no longer the value to compare with.
  const engine::Vector3 recorded = e.damage->attackerPos2;
  e.damage->ApplyDamage(30, {0, 0, 1}, {9, 9, 9}, nullptr, true, false, nullptr, 0);
  EXPECT_FLOAT_EQ(e.damage->hitPoints, 0);
  EXPECT_EQ(e.damage->attackerPos2, recorded) << "a hit on the dead is not recorded";
}

TEST_F(DamageRules, MorvekDiesOnTheHundredthHitInSurvival) {
  SetPref(keys::SurvivalMode, 1);
  Enemy e = MakeEnemy("Morvek", 100, 0);
  e.ai->morvek = true;
  Wake(e);
  // The tiny damage shows that hits are counted, not summed: 99 hits leave 1 point, where
  // subtracting 99 * 0.01 would leave about 99.
  for (int i = 0; i < 99; ++i) Hit(e.damage, 0.01f);
  EXPECT_FLOAT_EQ(e.damage->hitPoints, 1);
  EXPECT_TRUE(e.ai->enabled());
  Hit(e.damage, 0.01f);
  EXPECT_FLOAT_EQ(e.damage->hitPoints, 0);
  EXPECT_FALSE(e.ai->enabled());
}

// The reaction reads the share of hit points before the hit.
TEST_F(DamageRules, ReactionOnlyBelowTheThresholdBeforeTheHit) {
  Enemy robot = MakeEnemy("Robot", 100, 0);
  robot.damage->robot = true;
  Wake(robot);
  // Leaves 60 of 100. Together the two hits place the threshold above 60 % and no higher than 100
  // %, without pinning its exact value.
  Hit(robot.damage, 40, playerObj->transform());  // 100 % before: no reaction
  EXPECT_FALSE(robot.ai->damaged);
  Hit(robot.damage, 1, playerObj->transform());  // 60 % before
  EXPECT_TRUE(robot.ai->damaged);
  EXPECT_TRUE(robot.ai->playerAttacked);
  EXPECT_EQ(robot.ai->target.get(), playerObj->transform());
  EXPECT_FLOAT_EQ(robot.ai->targetEyeHeight, 0.5f);  // a quarter of the 2 m capsule
  EXPECT_EQ(robot.ai->TargetAIComponent.get(), nullptr);
}

struct ReactionCase {
  const char* name;
  int attackerFaction;  // 0: the player's weapon (the player's own transform stands in)
  bool isPlayer, isExplosion, ignoreFriendlyFire, hunting;
  bool reacts;
};

TEST_F(DamageRules, ReactionByAttacker) {
  const ReactionCase cases[] = {
      {"another faction's enemy", 3, false, false, false, false, true},
      {"the same faction's enemy", 1, false, false, false, false, false},
      {"an explosion", 3, false, true, false, false, false},
      {"the player, friendly fire ignored", 0, true, false, true, false, false},
      {"a hunting enemy never turns", 3, false, false, false, true, false},
  };
  Enemy faction1 = Attacker(1);
  Enemy faction3 = Attacker(3);
  // Differs from the 0.5 expected for the player, so the check below proves that the eye height
  // came from this attacker.
  faction3.ai->eyeHeight = 0.9f;
  int n = 0;
  for (const ReactionCase& c : cases) {
    SCOPED_TRACE(c.name);
    Enemy e = MakeEnemy("Robot", 100, 0, {0, 0, static_cast<float>(++n) * 3});
    e.damage->robot = true;
    e.ai->ignoreFriendlyFire = c.ignoreFriendlyFire;
    e.ai->huntPlayer = c.hunting;
    Wake(e);
    // Half the hit points lies below the reaction threshold, so a row without a reaction is down
    // to its attacker or flags, not to good health.
    e.damage->hitPoints = 50;
    engine::Transform* attacker = c.attackerFaction == 3   ? faction3.root->transform()
                                  : c.attackerFaction == 1 ? faction1.root->transform()
                                                           : playerObj->transform();
    Hit(e.damage, 1, attacker, c.isPlayer, c.isExplosion);
    EXPECT_EQ(e.ai->damaged, c.reacts);
    // The one reacting row has faction 3's enemy as its attacker, so the expected target is fixed
    // here. A further reacting row with another attacker would need its own.
    if (c.reacts) {
      EXPECT_EQ(e.ai->target.get(), faction3.root->transform());
      EXPECT_EQ(e.ai->TargetAIComponent.get(), faction3.ai);
      EXPECT_FLOAT_EQ(e.ai->targetEyeHeight, 0.9f);
    } else {
      EXPECT_EQ(e.ai->target.get(), nullptr);
    }
  }
}

struct GoldCase {
  const char* name;
  int survival, endLevel;
  bool robotKind, morvek;
  bool isPlayer, isExplosion;
  const char* playerPopup;  // expected texts ("" = untouched)
  const char* enemyPopup;
  int gold;
};

TEST_F(DamageRules, SurvivalGoldOnTheRightPopup) {
  const GoldCase cases[] = {
      {"the player kills a zombie", 1, 0, false, false, true, false, "+25", "", 25},
      {"an explosion kills a robot", 1, 0, true, false, false, true, "+75", "", 75},
      {"another enemy kills a zombie", 1, 0, false, false, false, false, "", "+25", 25},
      {"another enemy kills a robot", 1, 0, true, false, false, false, "", "+75", 75},
      {"the level has ended", 1, 1, false, false, true, false, "", "", 0},
      {"not in survival", 0, 0, true, false, true, false, "", "", 0},
      {"the Morvek pays nothing", 1, 0, false, true, true, false, "", "", 0},
  };
  for (const GoldCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetPref(keys::SurvivalMode, c.survival);
    SetPref(keys::EndLevel, c.endLevel);
    // Set back for each row so that payments don't add up: a zombie's 25 must give 1025 whatever
    // was paid before.
    SetPref(keys::GoldLevel, 1000);
    scoreText->text = "";
    enemyScoreText->text = "";
    // One hit point, because the Morvek loses a single point per hit in survival however large the
    // damage; with more it would outlive the 5000 below.
    Enemy e = MakeEnemy("Enemy", 1, 0);
    // The kind is set on the behaviour here, not on the damage component as in the hit point
    // tests, since the payment is what is being told apart.
    e.ai->robot = c.robotKind;
    e.ai->morvek = c.morvek;
    Wake(e);
    Hit(e.damage, 5000, nullptr, c.isPlayer, c.isExplosion);
    EXPECT_EQ(scoreText->text, c.playerPopup);
    EXPECT_EQ(enemyScoreText->text, c.enemyPopup);
    EXPECT_EQ(Get(keys::GoldLevel), 1000 + c.gold);
  }
}

TEST_F(DamageRules, MorvekCounterFallsButNeverBelowZero) {
  SetPref(keys::SurvivalMode, 0);
  struct {
    int before, endLevel, after;
    const char* shown;
  } cases[] = {{5, 0, 4, "x4"}, {1, 0, 0, "x0"}, {0, 0, 0, "x0"}, {5, 1, 5, "untouched"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    Enemy e = MakeEnemy("Morvek", 1, 0);
    e.ai->morvek = true;
    Wake(e);  // an enabled Morvek counts itself in: the counter is set after it woke
    SetPref(keys::Morveknumber, c.before);
    SetPref(keys::EndLevel, c.endLevel);
    // A marker text: with the level ended it must still stand, while a counter already at 0 is
    // written out again as x0.
    morvekText->text = "untouched";
    SetPref(keys::SurvivalMode, 1);  // the Morvek only loses hit points in survival
    Hit(e.damage, 1);
    // Off again before the next row, so that its Morvek wakes in the same mode as the first one
    // did.
    SetPref(keys::SurvivalMode, 0);
    EXPECT_FLOAT_EQ(e.damage->hitPoints, 0);
    EXPECT_EQ(Get(keys::Morveknumber), c.after);
    EXPECT_EQ(morvekText->text, c.shown);
  }
}

}  // namespace
}  // namespace game::damage_test
