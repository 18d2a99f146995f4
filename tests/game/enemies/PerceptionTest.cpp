// What enemies perceive (hearing, the lean, the behind test, sight through the player) and
// whom the registry picks, on the game's player rig with enemies built as the levels build them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/CapsuleCollider.h"
#include "game/combat/Layers.h"
#include "game/enemies/LeanColliderDamage.h"
#include "game/enemies/LocationDamage.h"
#include "game/player/SmoothMouseLook.h"
#include "tests/game/enemies/PerceptionRig.h"

namespace game::enemy_test {
namespace {
using namespace std::string_literals;
using engine::Time;
using engine::Vector3;

// Puts enemies around the player rig, writes the times and flags their senses read, calls
// CanSeeTarget or FindClosestTarget by hand and checks the target and flags left on the AI. Those
// fields last from call to call, so table rows begin by wiping them here; an attackedTime of -16
// makes the last hit more than 16 seconds old, which leaves the enemy calm. CanSeeTarget judges
// the target already set, so sight tests choose one first, while hearing may supply it. The lean
// and use tests at the end run whole frames with buttons or fields set, because there the player's
// own components do the work.
void ClearTarget(AI& ai) {
  ai.target.Reset();
  ai.TargetAIComponent.Reset();
  ai.heardPlayer = ai.heardTarget = ai.pursueTarget = ai.targetVisible = ai.playerIsBehind = false;
  ai.timeout = 0;
  ai.attackedTime = -16;
}

// The wall stands halfway, at z = 14, and cuts the line of sight, so a target gained here can come
// from hearing alone.
TEST(EnemyHearing, AShotIsHeardTwoSecondsThroughWallsUnlessSilencedOrCoveredByADrop) {
  // 29 m from the player, behind a wall; the enemy faces the player.
  EnemyRig rig(
      R"(, {"name": "Wall", "position": [0, 1, 14], "components": [{"type": "BoxCollider", "size": [10, 4, 0.5]}]},)"s +
      EnemyJson({.name = "Listener", .z = 29, .yaw = 180}));
  AI* ai = rig.Enemy("Listener");
  WeaponBehavior* weapon = rig.Weapon();
  ASSERT_TRUE(ai && weapon) << "the rig starts with a weapon out";
  // The first row is the one that is heard; each later row changes a single value of it, so that
  // value is what silences the shot.
  struct Case {
    const char* what;
    float shotAge;
    bool silenced;
    float dropAge;
    int faction;
    bool heard;
  } cases[] = {
      {"fired 1.9 s ago", 1.9f, false, 100, 2, true},
      {"fired 2.1 s ago", 2.1f, false, 100, 2, false},
      {"silenced", 1.9f, true, 100, 2, false},
      {"an object was dropped 2 s ago", 1.9f, false, 2, 2, false},
      {"a friend the player has not hurt", 1.9f, false, 100, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearTarget(*ai);
    ai->factionNum = c.faction;
    const float now = Time::time();
    // The shot is dated back instead of being fired and waited for, which puts the rows 0.1 s to
    // either side of the two second limit.
    weapon->shootStartTime = now - c.shotAge;
    weapon->firing.silentShots = c.silenced;
    // The clock has run for little more than a second, so a drop 100 s ago gets a negative time
    // near -99 and stands for no drop at all.
    rig.walker->dropTime = now - c.dropAge;
    ai->CanSeeTarget();
    EXPECT_EQ(ai->heardPlayer, c.heard);
    EXPECT_EQ(ai->target.get(), c.heard ? rig.playerTransform() : nullptr);
    if (c.heard) {
      EXPECT_NEAR(ai->targetEyeHeight, 0.5f, 1e-4f);  // a quarter of the standing capsule
      // The timeout is a point in game time, not a duration: heard at 1.2 s, it would read 7.2.
      EXPECT_NEAR(ai->timeout, now + 6, 1e-4f);
    }
  }
  weapon->firing.silentShots = false;
}

TEST(EnemyRegistry, TheCrouchingAndPronePlayerIsNoticedOnlyCloser) {
  EnemyRig rig(", "s + EnemyJson({.name = "Seeker", .z = 40, .yaw = 180}));
  AI* ai = rig.Enemy("Seeker");
  ASSERT_TRUE(ai);
  enum Posture { Stand, Crouch, Prone };
  // The rows sit 0.1 m to either side of the limits: 12 m crouched, 9 m prone and the full range
  // of 30 m standing. Having heard the player lifts the crouching limit, as 29 m shows, and
  // faction 1 does not pick him even at 1 m.
  struct Case {
    Posture posture;
    float distance;
    bool heard;
    int faction;
    bool picked;
  } cases[] = {
      {Crouch, 11.9f, false, 2, true}, {Crouch, 12.1f, false, 2, false}, {Prone, 8.9f, false, 2, true},
      {Prone, 9.1f, false, 2, false},  {Stand, 29.9f, false, 2, true},   {Stand, 30.1f, false, 2, false},
      {Crouch, 29.0f, true, 2, true},  {Stand, 1.0f, false, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "posture " << c.posture << " at " << c.distance << " m, faction " << c.faction);
    ClearTarget(*ai);
    ai->heardPlayer = c.heard;
    rig.walker->crouched = c.posture == Crouch;
    rig.walker->prone = c.posture == Prone;
    // The search measures from the position it is given, so the distance is set here and the enemy
    // itself can stay at z = 40.
    const Vector3 myPos = rig.playerTransform()->position() + Vector3(0, 0, c.distance);
    // The faction is an argument too: the last row asks as faction 1 although the enemy's own
    // factionNum is still 2.
    rig.registry->FindClosestTarget(ai->gameObject(), ai, myPos, 30, c.faction);
    EXPECT_EQ(ai->target.get(), c.picked ? rig.playerTransform() : nullptr);
  }
  rig.walker->crouched = rig.walker->prone = false;
}

TEST(EnemyRegistry, FactionsPickTheirFoesAndOfTwoAtOneDistanceTheEarlierRegistered) {
  // Creation order is registration order: the enemies join the registry on their first frame.
  for (bool leftFirst : {true, false}) {
    SCOPED_TRACE(leftFirst ? "left registered first" : "right registered first");
    // Both stand exactly 5 m from the asker at x = 0, so distance cannot decide and only the order
    // in the registry is left.
    const EnemySpec left{.name = "Left", .x = -5, .z = 20}, right{.name = "Right", .x = 5, .z = 20};
    EnemyRig rig(", "s + EnemyJson(leftFirst ? left : right) + ", " + EnemyJson(leftFirst ? right : left) + ", " +
                 EnemyJson({.name = "Asker", .z = 20, .faction = 1}));
    AI *l = rig.Enemy("Left"), *r = rig.Enemy("Right"), *asker = rig.Enemy("Asker");
    ASSERT_TRUE(l && r && asker);
    // Register skips an enemy already in the list. These calls matter just for those that have not
    // joined by themselves, and they keep the same order as the scene.
    rig.Register(leftFirst ? l : r);
    rig.Register(leftFirst ? r : l);
    rig.Register(asker);
    rig.registry->FindClosestTarget(asker->gameObject(), asker, asker->transform()->position(), 30, 1);
    AI* first = leftFirst ? l : r;
    EXPECT_EQ(asker->TargetAIComponent.get(), first);
    EXPECT_EQ(asker->target.get(), first->transform());
    EXPECT_FLOAT_EQ(asker->targetEyeHeight, first->eyeHeight);
    EXPECT_NEAR(asker->lastVisibleTargetPosition.y, first->transform()->position().y + first->eyeHeight, 1e-4f);
  }

  // Who picks whom: the nearer enemy at 4 m, the farther at 8 m, the asker 25 m from the player.
  EnemyRig rig(", "s + EnemyJson({.name = "Near", .x = 4, .z = 25}) + ", " +
               EnemyJson({.name = "Far", .x = 8, .z = 25}) + ", " + EnemyJson({.name = "Asker", .z = 25}));
  AI *near = rig.Enemy("Near"), *far = rig.Enemy("Far"), *asker = rig.Enemy("Asker");
  ASSERT_TRUE(near && far && asker);
  for (AI* ai : {near, far, asker}) rig.Register(ai);
  // Read a row as asker, near, far. In {1, 1, 3} the nearer enemy is of the asker's own faction
  // and is passed over for the one at 8 m; in {1, 2, 3} both are foes and 4 m wins. Faction 4
  // takes neither 1 nor 2, and {2, 2, 2} leaves no foe.
  struct Case {
    int mine, nearFaction, farFaction;
    AI* expected;
  } cases[] = {
      {1, 2, 3, near}, {1, 1, 3, far},  {2, 2, 1, far},     {2, 3, 2, near},
      {3, 3, 2, far},  {3, 1, 3, near}, {4, 1, 2, nullptr}, {2, 2, 2, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "faction " << c.mine << " among " << c.nearFaction << " and " << c.farFaction);
    // Needed for the rows that expect nobody: without it the enemy found in an earlier row could
    // still be standing there.
    ClearTarget(*asker);
    near->factionNum = c.nearFaction;
    far->factionNum = c.farFaction;
    rig.registry->FindClosestTarget(asker->gameObject(), asker, asker->transform()->position(), 30, c.mine);
    // Only the enemy part of the target is compared. In a row without a foe the player, 25 m away,
    // may still be the target.
    EXPECT_EQ(asker->TargetAIComponent.get(), c.expected);
  }
  // The player nearer than the best enemy is picked instead, and the enemy target cleared.
  ClearTarget(*asker);
  near->factionNum = far->factionNum = 1;
  // Filled in beforehand so that the null expected below proves the search clears it. Seen from
  // (0, 1, 3) the player is about 3 m away and this enemy about 22 m, so both are within the 30 m
  // range.
  asker->TargetAIComponent = near;
  rig.registry->FindClosestTarget(asker->gameObject(), asker, Vector3(0, 1, 3), 30, 2);
  EXPECT_EQ(asker->target.get(), rig.playerTransform());
  EXPECT_EQ(asker->TargetAIComponent.get(), nullptr);
}

TEST(EnemySight, ACalmEnemyIsBlindBehindItButNotToASprinterAndTheFlagNeverLingers) {
  EnemyRig rig(", "s + EnemyJson({.name = "Calm", .z = 3, .yaw = 0}) + ", " +
               EnemyJson({.name = "Facing", .x = 6, .z = 3, .yaw = 180}));
  // Calm looks along +z with the player 3 m behind its back. Facing looks along -z, with the
  // player about 63 degrees to the side of its view, so being in front does not mean being looked
  // at squarely.
  AI *calm = rig.Enemy("Calm"), *facing = rig.Enemy("Facing");
  ASSERT_TRUE(calm && facing);
  struct Case {
    const char* what;
    AI* enemy;
    bool sprinting;
    float hitAgo;  // seconds since the enemy was last hit
    bool visible;
  } cases[] = {
      {"standing still behind", calm, false, 100, false},
      {"sprinting behind", calm, true, 100, true},
      {"behind an enemy hit 3 s ago", calm, false, 3, true},
      {"in front", facing, false, 100, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearTarget(*c.enemy);
    c.enemy->attackedTime = Time::time() - c.hitAgo;
    // Written straight into the walker. No frame runs before CanSeeTarget, so the player's own
    // movement code cannot set it back.
    rig.walker->sprintActive = c.sprinting;
    c.enemy->TargetPlayer();
    c.enemy->CanSeeTarget();
    EXPECT_EQ(c.enemy->targetVisible, c.visible);
    // One expected value serves all three flags because the rows have a single cause for blocked
    // sight: the player behind a calm enemy.
    EXPECT_EQ(c.enemy->playerIsBehind, !c.visible);
    EXPECT_EQ(c.enemy->sightBlocked, !c.visible);
  }

  // Once the behind test stops running (a sprint, the target out of sight range), the flag is down.
  ClearTarget(*calm);
  rig.walker->sprintActive = false;
  calm->TargetPlayer();
  calm->CanSeeTarget();
  // The flag must be seen up before each way of ending the test; otherwise finding it down later
  // would prove nothing.
  ASSERT_TRUE(calm->playerIsBehind);
  rig.walker->sprintActive = true;
  calm->CanSeeTarget();
  EXPECT_FALSE(calm->playerIsBehind);
  rig.walker->sprintActive = false;
  calm->CanSeeTarget();
  ASSERT_TRUE(calm->playerIsBehind);
  // With a reach of 1 the player at 3 m is too far off, so the call leaves before the behind test
  // and must lower the flag on that path as well.
  calm->attackRangeAmt = 1;  // the player now lies beyond sight
  calm->CanSeeTarget();
  EXPECT_FALSE(calm->playerIsBehind);
  EXPECT_TRUE(calm->sightBlocked);
  EXPECT_FALSE(calm->targetVisible);
}

TEST(EnemySight, AFriendDoesNotSeeThroughThePlayer) {
  // The player stands between Friend and Foe; a second pair stands clear of him.
  EnemyRig rig(", "s + EnemyJson({.name = "Foe", .z = 5, .yaw = 180}) + ", " +
               EnemyJson({.name = "Friend", .z = -5, .faction = 1}) + ", " +
               EnemyJson({.name = "Foe2", .x = 4, .z = 5, .yaw = 180}) + ", " +
               EnemyJson({.name = "Friend2", .x = 4, .z = -5, .faction = 1}));
  AI *foe = rig.Enemy("Foe"), *friend1 = rig.Enemy("Friend"), *foe2 = rig.Enemy("Foe2"),
     *friend2 = rig.Enemy("Friend2");
  ASSERT_TRUE(foe && friend1 && foe2 && friend2);
  for (AI* ai : {foe, friend1, foe2, friend2}) rig.Register(ai);
  // Foe2 is nearer to Friend2 than Foe; Friend's nearest foe is Foe.
  rig.registry->FindClosestTarget(friend1->gameObject(), friend1, friend1->transform()->position(), 30, 1);
  // From Friend2 it is 10 m to Foe2 and about 10.8 m to Foe; for Friend the figures are reversed.
  // Each looks straight along its own x, one line through the player and one 4 m beside him.
  rig.registry->FindClosestTarget(friend2->gameObject(), friend2, friend2->transform()->position(), 30, 1);
  ASSERT_EQ(friend1->TargetAIComponent.get(), foe);
  ASSERT_EQ(friend2->TargetAIComponent.get(), foe2);
  friend1->CanSeeTarget();
  friend2->CanSeeTarget();
  EXPECT_FALSE(friend1->targetVisible);
  EXPECT_TRUE(friend1->sightBlocked);
  EXPECT_TRUE(friend2->targetVisible);
  EXPECT_EQ(friend2->attackHit.collider->gameObject()->name(), "Body");

  // A blocked foe that is attacking nearby is heard instead.
  foe->attackTime = Time::time() + 1;
  friend1->CanSeeTarget();
  EXPECT_TRUE(friend1->heardTarget);
  EXPECT_NEAR(friend1->timeout, Time::time() + 6, 1e-4f);

  // A dead target is let go.
  foe2->SetEnabled(false);
  friend2->CanSeeTarget();
  EXPECT_EQ(friend2->target.get(), nullptr);
  EXPECT_EQ(friend2->TargetAIComponent.get(), nullptr);
  EXPECT_FALSE(friend2->targetVisible);
}

TEST(EnemySight, TheLeanObjectIsPursuedOnlyBeyondTwoMetresAndWhileTheLeanShows) {
  EnemyRig rig(", "s + EnemyJson({.name = "Far", .z = 5, .yaw = 180}) + ", " +
               EnemyJson({.name = "Close", .x = 1.2f, .z = 1.2f, .yaw = 225}));
  AI *far = rig.Enemy("Far"), *close = rig.Enemy("Close");
  ASSERT_TRUE(far && close && rig.walker->leanObj);
  engine::Transform* lean = rig.walker->leanObj.get();
  // A lean counts by its size, not its sign: -0.6 is pursued and 0.05 is not. Close stands at
  // (1.2, 1.2), which is sqrt(2.88) = 1.7 m away and inside the two metre limit.
  struct Case {
    const char* what;
    AI* enemy;
    float leanAmt;
    bool alert;
    bool pursued;
  } cases[] = {
      {"5 m, leaning, has heard the player", far, 1, true, true},
      {"5 m, leaning the other way", far, -0.6f, true, true},
      {"5 m, barely leaning", far, 0.05f, true, false},
      {"5 m, leaning, calm", far, 1, false, false},
      {"1.7 m, leaning", close, 1, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearTarget(*c.enemy);
    c.enemy->TargetPlayer();
    // Set after ClearTarget, which lowers it, and right before the look, so the row alone decides
    // whether the enemy is alert.
    c.enemy->heardPlayer = c.alert;
    rig.walker->leanAmt = c.leanAmt;
    c.enemy->CanSeeTarget();
    EXPECT_EQ(c.enemy->target.get(), c.pursued ? lean : rig.playerTransform());
    EXPECT_EQ(c.enemy->pursueTarget, c.pursued);
    if (c.pursued) {
      // No eye height is added, as the lean object itself already rides at camera height.
      EXPECT_FLOAT_EQ(c.enemy->targetEyeHeight, 0);
      EXPECT_TRUE(c.enemy->targetVisible);
    }
  }
  // The lean ends: the enemy goes back to the player.
  ClearTarget(*far);
  far->TargetPlayer();
  far->heardPlayer = true;
  rig.walker->leanAmt = 1;
  far->CanSeeTarget();
  ASSERT_EQ(far->target.get(), lean);
  // Nothing is cleared between the two looks: the enemy still holds the lean object and must swap
  // it for the player, taking the eye height from 0 back to 0.5.
  rig.walker->leanAmt = 0;
  far->CanSeeTarget();
  EXPECT_EQ(far->target.get(), rig.playerTransform());
  EXPECT_NEAR(far->targetEyeHeight, 0.5f, 1e-4f);
}

// Perception targets the player's lean object; the attack's search must know it for the same
// object (it once looked for the lean collider's own transform, a child, and took the pursued
// lean object for an unknown target: the search gave up at once).
TEST(EnemySight, ASearchForThePursuedLeanObjectKeepsTheChase) {
  EnemyRig rig(", "s + EnemyJson({.name = "Hunter", .z = 5, .yaw = 180}));
  AI* ai = rig.Enemy("Hunter");
  ASSERT_TRUE(ai && rig.walker->leanObj);
  ai->target = rig.walker->leanObj.get();
  ai->pursueTarget = ai->heardPlayer = ai->damaged = true;
  ai->attackFinished = true;
  // A marker value. It is compared exactly, because a search that knows its target must leave the
  // timeout alone.
  ai->timeout = 99;
  ai->SearchTarget(Vector3(0, 0, 0));
  EXPECT_EQ(ai->timeout, 99) << "the lean object is a known target";
  EXPECT_TRUE(ai->damaged);
}

TEST(PlayerLean, TheLeanObjectFollowsTheLeanAtCameraHeight) {
  EnemyRig rig("");
  engine::Transform* lean = rig.walker->leanObj.get();
  ASSERT_TRUE(lean && rig.walker->leanCol);
  EXPECT_EQ(rig.walker->leanCol->gameObject()->layer(), kPlayerViewLayer);
  EXPECT_NE(rig.walker->leanCol->gameObject()->GetComponent<LeanColliderDamage>(), nullptr);
  rig.game.input().SetButton("Lean Right", true);
  // The lean builds up over frames, so the button is held for half a second, and the return to 0
  // gets the same time.
  rig.Step(0.5f);
  EXPECT_GT(rig.walker->leanPos, 0.3f);
  EXPECT_NEAR(lean->localPosition().x, rig.walker->leanPos, 1e-5f);
  EXPECT_NEAR(lean->localPosition().y, rig.walker->midPos, 1e-5f);
  rig.game.input().SetButton("Lean Right", false);
  rig.Step(0.5f);
  EXPECT_NEAR(lean->localPosition().x, 0, 1e-5f);
  // The capsule enemies read, and its height as crouching changes it.
  ASSERT_NE(rig.walker->capsule(), nullptr);
  // A quarter of these 2 m is the 0.5 eye height that enemies take for a standing player in the
  // tests above.
  EXPECT_FLOAT_EQ(rig.walker->capsuleHeight(), 2.0f);
  rig.game.input().SetButton("Crouch", true);
  rig.Step(0.1f);
  // The height is read after the button is up again, so the crouch has to outlast the press.
  rig.game.input().SetButton("Crouch", false);
  rig.Step(0.1f);
  EXPECT_FLOAT_EQ(rig.walker->capsuleHeight(), rig.walker->crouchingCapsuleHeight);
}

TEST(PlayerLean, DropTimeRecordsWhenACarriedObjectIsLetGo) {
  EnemyRig rig("");
  const float before = rig.walker->dropTime;
  rig.walker->holdingObject = true;
  rig.Step(0.2f);
  EXPECT_EQ(rig.walker->dropTime, before);
  rig.walker->holdingObject = false;
  // Exactly one frame: the drop is stamped with that frame's time, and further frames would move
  // the clock away from it.
  rig.game.Frame(kDt);
  EXPECT_NEAR(rig.walker->dropTime, Time::time(), 1e-5f);
}

// ---------------------------------------------------------------- the use action

void Tap(EnemyRig& rig) {
  rig.game.input().SetButton("Use", true);
  rig.game.Frame(kDt);
  rig.game.input().SetButton("Use", false);
  rig.game.Frame(kDt);
}

TEST(PlayerUse, ABackstabNeedsALiveEnemyPartWithThePlayerBehindIt) {
  // The enemy stands 1.5 m before the camera, turned away or towards the player.
  EnemyRig rig(", "s + EnemyJson({.name = "Victim", .z = 1.5f, .yaw = 0}));
  AI* ai = rig.Enemy("Victim");
  ASSERT_TRUE(ai && rig.vitals);
  auto* vitals = ai->GetComponent<CharacterDamage>();
  struct Case {
    const char* what;
    float yaw;
    float hitPoints;
    bool alive;
    bool backstab;
  } cases[] = {
      {"turned away", 0, 100, true, true},
      {"facing the player", 180, 100, true, false},
      {"turned away, no hit points left", 0, 0, true, false},
      {"turned away, dead", 0, 100, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearTarget(*ai);
    // The last look may have left the enemy disabled. It is enabled for the perception calls, and
    // only then does the row decide whether it lives.
    ai->SetEnabled(true);
    ai->transform()->SetRotation(engine::Euler(0, c.yaw, 0));
    vitals->hitPoints = c.hitPoints;
    ai->TargetPlayer();
    ai->CanSeeTarget();
    // Comes after CanSeeTarget on purpose: the dead enemy keeps the flag saying the player is
    // behind it, so the refusal must come from its death.
    ai->SetEnabled(c.alive);
    rig.game.Frame(kDt);
    EXPECT_EQ(rig.vitals->canBackstab, c.backstab);
  }
  // Looking away from the enemy ends it.
  ai->SetEnabled(true);
  vitals->hitPoints = 100;
  ai->transform()->SetRotation(engine::Euler(0, 0, 0));
  // The target from the last row is still set, so one look is enough to bring the behind flag up
  // again.
  ai->CanSeeTarget();
  rig.game.Frame(kDt);
  ASSERT_TRUE(rig.vitals->canBackstab);
  // Turns the view a quarter circle to the side; half a second lets the camera get there before
  // the backstab is checked.
  rig.game.FindObjectOfType<SmoothMouseLook>()->rotationX = 90;
  rig.Step(0.5f);
  EXPECT_FALSE(rig.vitals->canBackstab);
}

TEST(PlayerUse, AFriendlyCharacterShowsThePickupReticle) {
  EnemyRig rig(", "s +
               EnemyJson({.name = "Buddy", .z = 1.5f, .yaw = 180, .faction = 1, .ai = R"(, "followOnUse": true)"}));
  AI* buddy = rig.Enemy("Buddy");
  ASSERT_TRUE(buddy);
  engine::GameObject* reticle = rig.game.Find("HUD/PickupReticle");
  ASSERT_TRUE(reticle);
  rig.game.Frame(kDt);
  EXPECT_TRUE(reticle->activeSelf());
  // The character stays under the camera with followOnUse set, so the change of faction alone must
  // hide the reticle.
  buddy->factionNum = 2;
  rig.game.Frame(kDt);
  EXPECT_FALSE(reticle->activeSelf());
}

TEST(PlayerUse, FollowersAreSentToTheGroundPointedAtAtMostTwiceASecond) {
  EnemyRig rig(
      ", " + EnemyJson({.name = "Follower", .x = -3, .z = -3, .faction = 1, .ai = R"(, "followPlayer": true)"}) + ", " +
      EnemyJson({.name = "Ordered", .x = 3, .z = -3, .faction = 1, .ai = R"(, "orderedMove": true)"}) + ", " +
      EnemyJson(
          {.name = "Leader", .x = -6, .z = -3, .faction = 1, .ai = R"(, "followPlayer": true, "leadPlayer": true)"}) +
      ", " + EnemyJson({.name = "Idle", .x = 6, .z = -3, .faction = 1}) + ", " +
      EnemyJson({.name = "Foe", .x = 9, .z = -3, .ai = R"(, "followPlayer": true)"}));
  std::vector<AI*> all;
  for (const char* n : {"Follower", "Ordered", "Leader", "Idle", "Foe"}) {
    all.push_back(rig.Enemy(n));
    ASSERT_TRUE(all.back()) << n;
    rig.Register(all.back());
  }
  // Makes sure that the list filled above is the one the player's component refers to.
  ASSERT_EQ(rig.vitals->NPCRegistryComponent.get(), rig.registry);
  // Look down at the floor 3.27 m ahead: beyond the use reach.
  rig.game.FindObjectOfType<SmoothMouseLook>()->rotationY = -30;
  rig.Step(1);
  // A marker far behind the player. The spot pointed at lies ahead of him, so a z above -50 means
  // the enemy was sent.
  for (AI* ai : all) ai->startPosition = Vector3(0, 0, -50);
  Tap(rig);
  const Vector3 cam = rig.game.mainCamera()->transform()->position();
  // The floor's top is at y = 0 and the view dips 30 degrees, so the ray to it is cam.y / sin 30,
  // twice the camera height. At about 1.89 m that is 3.78 m along the ray and 3.27 m over the
  // ground.
  const Vector3 spot = cam + rig.game.mainCamera()->transform()->forward() * (cam.y / std::sin(engine::kDeg2Rad * 30));
  // In the order of the names above. Follower and Ordered go; Leader stays because it leads, Idle
  // because it neither follows nor has an order, Foe because it is of faction 2.
  const bool sent[] = {true, true, false, false, false};
  for (size_t i = 0; i < all.size(); ++i) {
    SCOPED_TRACE(all[i]->gameObject()->name());
    EXPECT_EQ(all[i]->startPosition.z > -50, sent[i]);
    if (sent[i]) {
      EXPECT_NEAR(all[i]->startPosition.x, spot.x, 0.05f);
      EXPECT_NEAR(all[i]->startPosition.z, spot.z, 0.05f);
      EXPECT_NEAR(all[i]->startPosition.y, 0, 0.01f);
      EXPECT_TRUE(all[i]->orderedMove);
      EXPECT_FALSE(all[i]->followPlayer);
    }
  }
  // Another tap within half a second sends nobody; one after it does.
  all[0]->followPlayer = true;
  all[0]->startPosition = Vector3(0, 0, -50);
  // Its press comes two frames after the first one, about 0.03 s, so it falls well inside the half
  // second.
  Tap(rig);
  EXPECT_EQ(all[0]->startPosition.z, -50);
  rig.Step(0.5f);
  Tap(rig);
  EXPECT_GT(all[0]->startPosition.z, -50);
}

}  // namespace
}  // namespace game::enemy_test
