// Enemy attacks: bursts, aim and spread, what the ray strikes first and what that takes,
// the shot sound by kind, and an attack switched off at death.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/MeshRenderer.h"
#include "game/level/LevelProgressBar.h"
#include "tests/game/combat/FakeEnemy.h"
#include "tests/game/enemies/PerceptionRig.h"

namespace game::enemy_test {

// Records what the kid bar is given.
class KidBarRecorder : public engine::Component, public LevelProgressBar {
 public:
  // Two lists keep the two calls apart, so a test can tell which of them was made, how often and
  // with what value.
  std::vector<double> kid, slender;
  void AddValue(double v) override { slender.push_back(v); }
  void AddValuekid(double v) override { kid.push_back(v); }
};
// Registered so that a scene's JSON can create the component by its type name.
TOVAK_REGISTER(KidBarRecorder, engine::Component) {}

namespace {
using namespace std::string_literals;
using engine::Time;
using engine::Vector3;

// The enemy aims at the player's chest: every shot lands on the capsule.
void AimAtPlayer(EnemyRig& rig, AI& ai) {
  ai.target = rig.playerTransform();
  // Without a TargetAIComponent the target is treated as the player. The eye height of 0 then
  // matters: a standing player's aim point may be lifted by it, and here that lift comes to
  // nothing.
  ai.TargetAIComponent.Reset();
  ai.targetEyeHeight = 0;
  // This is the position at the time of the call, so a test has to aim again after the player or
  // the aim point has changed.
  ai.lastVisibleTargetPosition = rig.playerTransform()->position();
}

void MakeVulnerable(EnemyRig& rig) {
  rig.vitals->invulnerable = false;
  // Enough to outlast the longest test: 24 bursts of at most four shots, each costing the player
  // at most 10, come to 960.
  rig.vitals->hitPoints = 100000;
}

TEST(EnemyAttack, ABurstHoldsThreeOrFourShotsAtTheFireRateEachDealingOneToTwiceTheDamage) {
  // The string is spliced into the rig's own list of objects, hence the leading comma. A yaw of
  // 180 turns the gunner at z = 10 round to face the player.
  EnemyRig rig(", "s + EnemyJson({.name = "Gunner",
                                  .z = 10,
                                  .yaw = 180,
                                  .ai = R"(, "robot": true)",
                                  .attack = R"(, "inaccuracy": 0.2, "firesnd": "Sounds/Explosion")"}));
  AI* ai = rig.Enemy("Gunner");
  NPCAttack* attack = rig.Attack("Gunner");
  ASSERT_TRUE(ai && attack);
  MakeVulnerable(rig);
  AimAtPlayer(rig, *ai);
  std::set<int> sizes;
  for (int burst = 0; burst < 24; ++burst) {
    SCOPED_TRACE(testing::Message() << "burst " << burst);
    std::vector<float> shotTimes;
    float hp = rig.vitals->hitPoints;
    // A shot is recognised by a new shootStartTime. Health is noted on each call, shot or not, so
    // the loss that is compared belongs to the latest shot alone. That holds only if record runs
    // after each single frame, since two shots between calls would count as one.
    auto record = [&] {
      if (shotTimes.empty() || attack->shootStartTime != shotTimes.back()) {
        shotTimes.push_back(attack->shootStartTime);
        EXPECT_GE(attack->damageAmt, 10.0f);
        EXPECT_LE(attack->damageAmt, 20.0f);
        EXPECT_TRUE(attack->hitObject);
        // The player takes half of what a shot deals.
        EXPECT_NEAR(hp - rig.vitals->hitPoints, attack->damageAmt * 0.5f, 1e-2f);
      }
      hp = rig.vitals->hitPoints;
    };
    attack->Fire();
    // Recorded before the first frame as well, so that a shot let off inside Fire itself is not
    // missed.
    record();
    // The limit of 120 frames keeps a burst that never finishes from hanging the test; the
    // assertion after the loop then reports it.
    for (int frame = 0; frame < 120 && !attack->doneShooting; ++frame) {
      rig.game.Frame(kDt);
      record();
    }
    ASSERT_TRUE(attack->doneShooting);
    EXPECT_EQ(attack->shotsFired, 0);
    sizes.insert(static_cast<int>(shotTimes.size()));
    for (size_t i = 1; i < shotTimes.size(); ++i) EXPECT_GE(shotTimes[i] - shotTimes[i - 1], attack->fireRate);
    rig.Step(0.3f);
  }
  // The size is drawn anew for each burst, and over 24 bursts both sizes have to turn up and no
  // third one. With even draws, the chance of seeing just one size is about one in eight million.
  EXPECT_EQ(sizes, (std::set<int>{3, 4}));
}

TEST(EnemyAttack, ABurstEndsWhenTheTargetIsLost) {
  EnemyRig rig(", "s + EnemyJson({.name = "Gunner", .z = 10, .yaw = 180}));
  AI* ai = rig.Enemy("Gunner");
  NPCAttack* attack = rig.Attack("Gunner");
  ASSERT_TRUE(ai && attack);
  AimAtPlayer(rig, *ai);
  attack->Fire();
  // The target goes away in the middle of the burst. This early way out also has to set
  // doneShooting and clear shotsFired, the same end state that a full burst leaves.
  ai->target.Reset();
  rig.Step(0.5f);
  EXPECT_TRUE(attack->doneShooting);
  EXPECT_EQ(attack->shotsFired, 0);
}

TEST(EnemyAttack, NoSpreadWithinTwoAndAHalfMetres) {
  EnemyRig rig(", "s + EnemyJson({.name = "Aimer", .x = 30, .z = 30}) + ", " +
               EnemyJson({.name = "Other", .x = -30, .z = 30}));
  AI *ai = rig.Enemy("Aimer"), *other = rig.Enemy("Other");
  NPCAttack* attack = rig.Attack("Aimer");
  ASSERT_TRUE(ai && other && attack);
  enum Target { Enemy, PlayerStanding, PlayerCrouched };
  // Spread begins beyond 2.5 m, so 2 and 2.4 give none and 3 does. The lift by the eye height
  // comes in beyond the same distance, but only for a player who stands: neither an enemy nor a
  // crouching player is aimed at higher.
  struct Case {
    const char* what;
    Target target;
    float distance;
    float inaccuracy;
    bool spread;
    bool raised;  // the aim point lifted by the target eye height once more
  } cases[] = {
      {"enemy at 2 m", Enemy, 2.0f, 0.5f, false, false},
      {"enemy at 3 m", Enemy, 3.0f, 0.5f, true, false},
      {"standing player at 2.4 m", PlayerStanding, 2.4f, 0.5f, false, false},
      {"standing player at 3 m", PlayerStanding, 3.0f, 0.5f, true, true},
      {"standing player at 3 m, no spread", PlayerStanding, 3.0f, 0, false, true},
      {"crouching player at 3 m, no spread", PlayerCrouched, 3.0f, 0, false, false},
  };
  const Vector3 origin = ai->transform()->position();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // This one reference decides how the target is treated: set, it is an enemy; null, it is the
    // player.
    ai->TargetAIComponent = c.target == Enemy ? other : nullptr;
    ai->targetEyeHeight = 0.5f;
    rig.walker->crouched = c.target == PlayerCrouched;
    attack->inaccuracy = c.inaccuracy;
    const Vector3 p = origin + Vector3(0, 0, c.distance);
    ai->lastVisibleTargetPosition = p;
    const Vector3 expected = p + Vector3(0, c.raised ? 0.5f : 0.0f, 0);
    // A single random offset could happen to be near zero, so eight shots are fired. One shot off
    // the point proves spread, and where none is expected all eight have to be exact.
    bool anyOff = false;
    for (int shot = 0; shot < 8; ++shot) {
      attack->FireOneShot();
      const Vector3 off = attack->targetPos - expected;
      anyOff = anyOff || engine::Magnitude(off) > 1e-4f;
      // The limit holds for each axis by itself, so the whole offset may be longer than the
      // inaccuracy: with 0.5 on all three axes it is about 0.87.
      for (int axis = 0; axis < 3; ++axis) EXPECT_LE(std::fabs(off[axis]), c.inaccuracy + 1e-4f);
    }
    EXPECT_EQ(anyOff, c.spread);
    // The ray starts at the shooter's eyes, whatever kind of target it is aimed at.
    EXPECT_NEAR(attack->rayOrigin.y, origin.y + ai->eyeHeight, 1e-5f);
  }
  rig.walker->crouched = false;
}

TEST(EnemyAttack, WhatTheRayStrikesFirstTakesTheShot) {
  // Put between the gunner and the player in turn: a wall on layer 0, a fence on layer 10, a
  // kid on layer 0 and a loose crate; and a fake enemy part to the side.
  EnemyRig rig(R"(,
    {"name": "Bar", "components": [{"type": "KidBarRecorder"}]},
    {"name": "Wall", "position": [50, 1, 5], "components": [{"type": "BoxCollider", "size": [4, 4, 0.3]}]},
    {"name": "Fence", "layer": 10, "position": [50, 1, 6], "components": [{"type": "BoxCollider", "size": [4, 4, 0.3]}]},
    {"name": "Crate", "position": [50, 1.2, 4], "components": [{"type": "BoxCollider", "size": [0.5, 0.5, 0.5]}, {"type": "Rigidbody", "mass": 1}]},
    {"name": "Kid", "tag": "kid", "position": [50, 1.2, 3], "components": [{"type": "BoxCollider", "size": [0.5, 0.5, 0.5]}]},
    {"name": "Dummy", "layer": 13, "position": [6, 1.2, 10], "components": [{"type": "FakeAI"}, {"type": "BoxCollider", "size": [0.6, 2, 0.6]},
      {"type": "FakeEnemyPart", "AIComponent": {"ref": "Dummy", "component": "FakeAI"}}]},
  )"s + EnemyJson({.name = "Gunner", .z = 10, .yaw = 180, .attack = R"(, "inaccuracy": 0, "isMeleeAttack": true)"}));
  AI* ai = rig.Enemy("Gunner");
  NPCAttack* attack = rig.Attack("Gunner");
  ASSERT_TRUE(ai && attack);
  MakeVulnerable(rig);
  auto* bar = rig.game.Find("Bar")->GetComponent<KidBarRecorder>();
  auto* part = rig.game.Find("Dummy")->GetComponent<combat_test::FakeEnemyPart>();

  struct Case {
    const char* blocker;  // object moved between the two, or none
    bool playerHurt;
    size_t kidCalls;
  } cases[] = {{nullptr, true, 0}, {"Wall", false, 0}, {"Fence", false, 0}, {"Kid", false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.blocker ? c.blocker : "open line");
    engine::GameObject* blocker = c.blocker ? rig.game.Find(c.blocker) : nullptr;
    // Only x changes, so a blocker keeps its own z between the two. After its row it goes back to
    // x = 50, or it would still stand in the line of the next one.
    auto moveX = [](engine::GameObject* go, float x) {
      Vector3 p = go->transform()->position();
      p.x = x;
      go->transform()->SetPosition(p);
    };
    if (blocker) moveX(blocker, 0);
    AimAtPlayer(rig, *ai);
    const float hp = rig.vitals->hitPoints;
    const int shots = attack->shotsFired;
    // The bar keeps what it recorded in earlier rows, so it is emptied to count this shot alone.
    bar->kid.clear();
    attack->FireOneShot();
    EXPECT_EQ(attack->shotsFired, shots + 1);  // a blocked shot counts all the same
    // True in all four rows: hitObject tells that the ray struck something, not that it struck the
    // player.
    EXPECT_TRUE(attack->hitObject);
    EXPECT_EQ(rig.vitals->hitPoints < hp, c.playerHurt);
    EXPECT_EQ(bar->kid.size(), c.kidCalls);
    if (c.kidCalls) {
      EXPECT_DOUBLE_EQ(bar->kid[0], 0.1);
    }
    if (blocker) moveX(blocker, 50);
  }

  // A loose crate in the way is pushed along the shot.
  engine::GameObject* crate = rig.game.Find("Crate");
  crate->transform()->SetPosition(Vector3(0, 1.2f, 4));
  rig.game.Frame(kDt);
  AimAtPlayer(rig, *ai);
  attack->FireOneShot();
  // The push shows as speed once physics has stepped. The shot flies from z = 10 towards the
  // player, so the crate's velocity along z comes out negative.
  rig.Step(0.05f);
  EXPECT_LT(crate->GetComponent<engine::Rigidbody>()->velocity().z, -0.05f);
  crate->transform()->SetPosition(Vector3(50, 1.2f, 4));
  rig.game.Frame(kDt);

  // An enemy body part takes the shot as an enemy's, with no direction and the shooter's position.
  ai->TargetAIComponent = ai;  // any enemy target: aimed without the player's eye height
  // The Dummy stands beside the gunner, at x = 6 and the same z, so this shot goes across and not
  // towards the player. The aim height of 1.6 is inside its box, which reaches from 0.2 to 2.2.
  ai->lastVisibleTargetPosition = rig.game.Find("Dummy")->transform()->position() + Vector3(0, 0.4f, 0);
  attack->FireOneShot();
  ASSERT_EQ(part->taken.size(), 1u);
  const Hit& h = part->taken[0];
  EXPECT_EQ(h.kind, HitKind::EnemyShot);
  EXPECT_GE(h.amount, 10.0f);
  EXPECT_LE(h.amount, 20.0f);
  EXPECT_FLOAT_EQ(h.amount, attack->damageAmt);
  EXPECT_EQ(h.attacker, ai->transform());
  EXPECT_EQ(h.attackerPosition, ai->transform()->position());
  EXPECT_EQ(h.direction, Vector3(0, 0, 0));
  // This comes from the isMeleeAttack flag in the gunner's JSON; the shot is still of the kind
  // EnemyShot.
  EXPECT_TRUE(h.melee);
  // A brian-kind part takes nothing.
  part->brian = true;
  attack->FireOneShot();
  // The one entry is from the shot before, and no second one was added.
  EXPECT_EQ(part->taken.size(), 1u);
}

TEST(EnemyAttack, AShotOnTheLeanColliderHurtsThePlayer) {
  EnemyRig rig(", "s + EnemyJson({.name = "Gunner", .x = 0.8f, .z = 10, .yaw = 180, .attack = R"(, "inaccuracy": 0)"}));
  AI* ai = rig.Enemy("Gunner");
  NPCAttack* attack = rig.Attack("Gunner");
  ASSERT_TRUE(ai && attack && rig.walker->leanObj);
  MakeVulnerable(rig);
  // The player leans out to the right, clear of his capsule.
  rig.walker->leanObj->SetLocalPosition(Vector3(0.8f, 0.89f, 0));
  AimAtPlayer(rig, *ai);
  // AimAtPlayer has just set the aim to the player's own position, so this has to come after it.
  // The gunner also stands at x = 0.8, which makes the ray run straight along that side, past the
  // capsule.
  ai->lastVisibleTargetPosition = rig.walker->leanObj->position();
  const float hp = rig.vitals->hitPoints;
  attack->FireOneShot();
  ASSERT_TRUE(attack->hitObject);
  // The lean collider passes on the same half of the damage as a hit on the body does.
  EXPECT_NEAR(hp - rig.vitals->hitPoints, attack->damageAmt * 0.5f, 1e-2f);
}

TEST(EnemyAttack, ZombiesFireSilentlyRobotsAndTheMorvekAreHeard) {
  // All three enemies get the same clip, so a difference in what is heard can only come from their
  // kind.
  const std::string sound = R"(, "firesnd": "Sounds/Explosion")";
  EnemyRig rig(", "s + EnemyJson({.name = "Zombie", .x = -10, .z = 20, .attack = sound}) + ", " +
               EnemyJson({.name = "Robot", .x = 0, .z = 20, .ai = R"(, "robot": true)", .attack = sound}) + ", " +
               EnemyJson({.name = "Morvek", .x = 10, .z = 20, .ai = R"(, "morvek": true)", .attack = sound}));
  struct Case {
    const char* name;
    bool heard;
  } cases[] = {{"Zombie", false}, {"Robot", true}, {"Morvek", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AI* ai = rig.Enemy(c.name);
    NPCAttack* attack = rig.Attack(c.name);
    ASSERT_TRUE(ai && attack);
    auto* source = ai->GetComponent<engine::AudioSource>();
    source->volume = 0.5f;
    ai->TargetAIComponent.Reset();
    // The aim is 20 m further along +Z, away from the player, so the sound cannot depend on
    // hitting him.
    ai->lastVisibleTargetPosition = ai->transform()->position() + Vector3(0, 0, 20);
    attack->FireOneShot();
    // The comparison works both ways: a silent enemy must not even be given the clip, and a heard
    // one must have it and be playing it.
    EXPECT_EQ(source->clip == attack->firesnd, c.heard);
    EXPECT_EQ(source->isPlaying(), c.heard);
    if (c.heard) {
      // The pitch varies from shot to shot, with fireFxRandPitch as its lower end and 1 as its
      // upper.
      EXPECT_GE(source->pitch, attack->fireFxRandPitch);
      EXPECT_LE(source->pitch, 1.0f);
    }
  }
}

TEST(EnemyAttack, TheMuzzleFlashShowsForAThirdOfTheFireRateAfterAShot) {
  // One shot and no random extra make a burst of exactly one, so no later shot can light the flash
  // again while it is being timed.
  std::string gunner = EnemyJson(
      {.name = "Gunner",
       .z = 10,
       .yaw = 180,
       .attack =
           R"(, "burstShots": 1, "randomShots": 0, "muzzleFlash": {"ref": "Gunner/Flash", "component": "MeshRenderer"})"});
  // The flash is a second child of the enemy, hidden until a shot.
  gunner.replace(
      gunner.rfind("]}"), 2,
      R"(, {"name": "Flash", "position": [0, 0.4, 0.5], "components": [{"type": "MeshRenderer", "enabled": false}]}]})");
  EnemyRig rig(", "s + gunner);
  AI* ai = rig.Enemy("Gunner");
  NPCAttack* attack = rig.Attack("Gunner");
  ASSERT_TRUE(ai && attack && attack->muzzleFlash);
  // The JSON names only the renderer, so the attack has to derive the transform from it.
  EXPECT_EQ(attack->muzzleFlashTransform.get(), attack->muzzleFlash->transform());
  AimAtPlayer(rig, *ai);
  EXPECT_FALSE(attack->muzzleFlash->enabled());
  attack->Fire();
  rig.game.Frame(kDt);  // 0.017 s after the shot: within 0.33 × 0.097 s
  EXPECT_TRUE(attack->muzzleFlash->enabled());
  // The flag is already down while the renderer is still on, so it does not tell whether the flash
  // can be seen; the renderer does.
  EXPECT_FALSE(attack->mFlashState);
  // That makes about 0.067 s since the shot, past the 0.032 s for which the flash shows.
  rig.Step(0.05f);
  EXPECT_FALSE(attack->muzzleFlash->enabled());
}

TEST(EnemyAttack, ASwitchedOffAttackFiresNothingAndStaysOff) {
  EnemyRig rig(", "s + EnemyJson({.name = "Corpse", .z = 10, .yaw = 180, .attack = R"(, "inaccuracy": 0)"}));
  AI* ai = rig.Enemy("Corpse");
  NPCAttack* attack = rig.Attack("Corpse");
  ASSERT_TRUE(ai && attack);
  MakeVulnerable(rig);
  AimAtPlayer(rig, *ai);
  attack->SetEnabled(false);  // as at death
  const float hp = rig.vitals->hitPoints;
  // Both ways to a shot are tried. A direct call reaches a disabled component all the same, so
  // each method has to check for that itself.
  attack->Fire();
  attack->FireOneShot();
  rig.Step(0.3f);
  // Starting a burst must not switch the component back on, or a dead enemy would go on shooting.
  EXPECT_FALSE(attack->enabled());
  EXPECT_EQ(attack->shotsFired, 0);
  EXPECT_EQ(rig.vitals->hitPoints, hp);
}

TEST(EnemyAttack, TwoEnemiesOnOneSpotAimAtEachOtherWithoutABrokenDirection) {
  // A spawner puts its enemies on one spot: one's target point is the other's eyes.
  EnemyRig rig(", "s + EnemyJson({.name = "First", .z = 20}) + ", " +
               EnemyJson({.name = "Second", .z = 20, .faction = 1}));
  AI *first = rig.Enemy("First"), *second = rig.Enemy("Second");
  NPCAttack* attack = rig.Attack("First");
  ASSERT_TRUE(first && second && attack);
  // Both enemies are registered before the search, and their factions differ, so the first can be
  // given the second as its closest target.
  rig.Register(first);
  rig.Register(second);
  rig.registry->FindClosestTarget(first->gameObject(), first, first->transform()->position(), 30, 2);
  ASSERT_EQ(first->TargetAIComponent.get(), second);
  first->CanSeeTarget();
  auto finite = [](const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
  // Dividing a zero-length vector by its length gives values that are not numbers, and these would
  // pass on into the aim and the ray. The distance may be 0, but the direction has to stay finite.
  EXPECT_TRUE(finite(first->targetDirection));
  EXPECT_FLOAT_EQ(first->targetDistance, 0);
  attack->FireOneShot();
  EXPECT_TRUE(finite(attack->targetDir));
  EXPECT_FALSE(attack->hitObject);
  // The shot counts although it struck nothing, just as a blocked one does, so a burst on one spot
  // can still reach its end.
  EXPECT_EQ(attack->shotsFired, 1);
}

}  // namespace
}  // namespace game::enemy_test
