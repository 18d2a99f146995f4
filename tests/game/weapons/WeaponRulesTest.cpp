// The weapon's rules without a scene: loading rounds, the shot timing on the audio clock and
// the sprint pose.
#include <gtest/gtest.h>

#include <string>

#include "game/weapons/WeaponRules.h"

namespace game {
namespace {

TEST(Magazine, LoadsNoMoreThanTheReserveHoldsAndHandsBackAnOverfill) {
  struct Case {
    int magazine, reserve, rounds;
    int moved, magazineAfter, reserveAfter;
  };
  for (Case c : {Case{10, 100, 20, 20, 30, 80},  // a magazine refill
                 Case{10, 5, 20, 5, 15, 0},      // a short reserve gives what it has
                 Case{0, 0, 30, 0, 0, 0},        // nothing to give
                 Case{30, 50, 0, 0, 30, 50},     // full already
                 Case{32, 10, -2, -2, 30, 12}}) {  // an over-full magazine hands its surplus back
    SCOPED_TRACE(std::to_string(c.magazine) + "/" + std::to_string(c.reserve) + " +" + std::to_string(c.rounds));
    int magazine = c.magazine, reserve = c.reserve;
    EXPECT_EQ(Magazine::Load(magazine, reserve, c.rounds), c.moved);
    EXPECT_EQ(magazine, c.magazineAfter);
    EXPECT_EQ(reserve, c.reserveAfter);
    EXPECT_EQ(magazine + reserve, c.magazine + c.reserve) << "no round is made or lost";
  }
  int magazine = 12, reserve = 40;
  EXPECT_EQ(Magazine::Fill(magazine, reserve, 30), 18);
  EXPECT_EQ(magazine, 30);
  EXPECT_EQ(reserve, 22);
}

TEST(ShotTiming, KeepsTheCadenceRestartsAfterAPauseAndLimitsSlowMotion) {
  const ShotTiming timing{0.1f, 0.1, 0.1};  // the pause window is fireRate once the weapon is set up
  double next = 1.0;
  // Within 0.8 × fireRate of the last shot nothing is made, and the schedule is left alone.
  EXPECT_FALSE(ShotDue(timing, 1.07, 1.0, next, 1, 5, -1));
  EXPECT_DOUBLE_EQ(next, 1.0);
  // Past the pause the schedule restarts from now, not from a stale next time.
  next = 0.5;
  EXPECT_TRUE(ShotDue(timing, 2.0, 1.0, next, 1, 5, -1));
  EXPECT_DOUBLE_EQ(next, 2.0);
  // Held fire: the shot due at 1.1 is accepted up to schedulingTime early...
  next = 1.1;
  EXPECT_TRUE(ShotDue(timing, 1.081, 1.0, next, 1, 5, -1));
  EXPECT_DOUBLE_EQ(next, 1.1) << "inside the pause window the schedule stands";
  // ...but not earlier than that.
  next = 1.3;
  EXPECT_FALSE(ShotDue(timing, 1.09, 1.0, next, 1, 5, -1));
  // In slow motion at most one shot per fireRate of game time.
  next = 2.0;
  EXPECT_FALSE(ShotDue(timing, 2.0, 1.0, next, 0.5f, 5.05f, 5.0f));
  EXPECT_TRUE(ShotDue(timing, 2.0, 1.0, next, 0.5f, 5.2f, 5.0f));
}

TEST(SprintPose, FollowsTheMovementAndWhatStopsASprint) {
  SprintState running;
  running.sprinting = running.moving = true;
  running.vertical = 1;
  struct Case {
    const char* what;
    void (*change)(SprintState&);
    SprintPose pose;
  };
  const Case cases[] = {
      {"running forward", [](SprintState&) {}, SprintPose::Running},
      {"standing on the sprint", [](SprintState& s) { s.vertical = 0; }, SprintPose::Idle},
      {"any direction counts", [](SprintState& s) { s.vertical = 0, s.forwardSprintOnly = false; }, SprintPose::Running},
      {"not sprinting", [](SprintState& s) { s.sprinting = false; }, SprintPose::None},
      {"reloading", [](SprintState& s) { s.reloading = true; }, SprintPose::None},
      {"reloading on the run", [](SprintState& s) { s.reloading = s.sprintReload = true; }, SprintPose::Running},
      {"crouched", [](SprintState& s) { s.crouched = true; }, SprintPose::None},
      {"aiming a firearm", [](SprintState& s) { s.zoomed = true; }, SprintPose::None},
      {"aiming a melee weapon", [](SprintState& s) { s.zoomed = s.melee = true; }, SprintPose::Running},
      {"cancelled", [](SprintState& s) { s.cancelSprint = true; }, SprintPose::None},
      {"in the air after a jump", [](SprintState& s) { s.grounded = false, s.jumping = true; }, SprintPose::None},
      {"falling", [](SprintState& s) { s.fallingDistance = 1; }, SprintPose::None},
      {"firing", [](SprintState& s) { s.fireHold = true; }, SprintPose::None},
      {"crawling sideways", [](SprintState& s) { s.sprinting = false, s.prone = true, s.vertical = 0, s.horizontal = 1; },
       SprintPose::Running},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SprintState s = running;
    c.change(s);
    EXPECT_EQ(DecideSprintPose(s), c.pose);
  }
  // A firearm in the sprint pose never shoots: aiming it already ends the sprint.
  EXPECT_FALSE(ShootsWhileRunning(running));
}

}  // namespace
}  // namespace game
