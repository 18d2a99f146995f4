// Routes: the waypoint order, walking a route, stopping at its end, and the set-up that
// puts an enemy on it.
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "tests/game/enemies/BehaviourRig.h"

namespace game::behaviour_test {
namespace {

using RouteWalk = BehaviourRig;

// 1-based index of a waypoint in its group, 0 when it is none of them.
int IndexOf(WaypointGroup& group, const engine::Transform* t) {
  const auto& points = group.Points();
  for (std::size_t i = 0; i < points.size(); ++i)
    if (points[i].get() == t) return static_cast<int>(i) + 1;
  return 0;
}

TEST_F(RouteWalk, NextWaypointRunsToTheEndAndBackAgain) {
  struct Case {
    int count;
    std::vector<int> walk;  // 1-based, starting at the first waypoint
  };
  for (const Case& c : {Case{4, {1, 2, 3, 4, 3, 2, 1, 2, 3}}, Case{2, {1, 2, 1, 2, 1}}, Case{3, {1, 2, 3, 2, 1, 2}}}) {
    SCOPED_TRACE(testing::Message() << c.count << " waypoints");
    std::vector<Vector3> points;
    for (int i = 0; i < c.count; ++i) points.push_back({static_cast<float>(i) * 4, 0, 10});
    WaypointGroup* group = Route(points);
    AI* ai = Enemy("Picker", {0, 0, 0}, [&](AI& a) { a.waypointGroup = group; });
    engine::Transform* current = group->Points()[0].get();
    std::vector<int> walked{1};
    for (std::size_t step = 1; step < c.walk.size(); ++step) {
      current = ai->PickNextWaypoint(current, IndexOf(*group, current) - 1);
      walked.push_back(IndexOf(*group, current));
    }
    EXPECT_EQ(walked, c.walk);
  }
}

TEST_F(RouteWalk, AWaypointIndexOutsideTheGroupStillGivesOneOfItsWaypoints) {
  WaypointGroup* group = Route({{0, 0, 10}, {4, 0, 10}, {8, 0, 10}});
  AI* ai = Enemy("Picker", {0, 0, 0}, [&](AI& a) { a.waypointGroup = group; });
  for (int i : {-1, 3, 7}) {
    SCOPED_TRACE(i);
    EXPECT_NE(IndexOf(*group, ai->PickNextWaypoint(nullptr, i)), 0);
  }
}

// Four waypoints along a line, 5 m apart: the enemy walks them 1, 2, 3, 4, 3, 2, 1, 2, ...
// and with patrolOnce stops at the fourth and stands watch there.
TEST_F(RouteWalk, AnEnemyWalksItsRouteOrStopsAtTheEndWithPatrolOnce) {
  const std::vector<Vector3> points{{-8, 0, 0}, {-3, 0, 0}, {2, 0, 0}, {7, 0, 0}};
  for (bool once : {false, true}) {
    SCOPED_TRACE(once ? "patrolOnce" : "back and forth");
    WaypointGroup* group = Route(points);
    AI* ai = Enemy(once ? "Once" : "Patrol", {-8, 0, -8}, [&](AI& a) {
      a.waypointGroup = group;
      a.patrolOnce = once;
      a.walkSpeed = 3;
    });
    ai->SpawnNPC();
    ASSERT_TRUE(ai->IsRoutineRunning("Patrol"));
    std::vector<int> walked{IndexOf(*group, ai->curWayPoint.get())};
    const bool ended = RunUntil(60, [&] {
      const int now = IndexOf(*group, ai->curWayPoint.get());
      if (now != walked.back()) walked.push_back(now);
      return walked.size() >= 8 || ai->IsRoutineRunning("StandWatch");
    });
    ASSERT_TRUE(ended) << "the route was not walked";
    if (!once) {
      EXPECT_EQ(walked, (std::vector<int>{1, 2, 3, 4, 3, 2, 1, 2}));
      EXPECT_TRUE(ai->IsRoutineRunning("Patrol"));
    } else {
      EXPECT_EQ(walked, (std::vector<int>{1, 2, 3, 4}));
      EXPECT_FALSE(ai->IsRoutineRunning("Patrol"));
      EXPECT_NEAR(ai->startPosition.x, 7, 1e-4);
      Run(3);
      EXPECT_TRUE(ai->IsRoutineRunning("StandWatch"));
      EXPECT_LT(engine::Distance(ai->transform()->position(), points[3]), ai->pickNextDestDist);
    }
    game.Destroy(ai->gameObject());
    game.Destroy(group->gameObject());
    game.Frame(kDt);
  }
}

TEST_F(RouteWalk, AGroupThatHasNotWokenYetStillGivesItsRoute) {
  // The route object is switched on only after the enemy: its own hooks have not run yet.
  WaypointGroup* group = Route({{0, 0, 5}, {5, 0, 5}}, /*active=*/false);
  AI* ai = Enemy("Early", {0, 0, 0}, [&](AI& a) {
    a.waypointGroup = group;
    a.firstWaypoint = 2;
  });
  ai->SpawnNPC();
  EXPECT_TRUE(ai->IsRoutineRunning("Patrol"));
  EXPECT_FALSE(ai->IsRoutineRunning("StandWatch"));
  EXPECT_EQ(IndexOf(*group, ai->curWayPoint.get()), 2);
  EXPECT_NEAR(ai->startPosition.x, 5, 1e-4);
}

TEST_F(RouteWalk, WithoutTheFirstWaypointOrWithStandWatchTheEnemyGuardsItsPlace) {
  struct Case {
    const char* name;
    int firstWaypoint;
    bool standWatch;
  };
  for (Case c : {Case{"no such waypoint", 5, false}, Case{"stand watch", 1, true}, Case{"zero", 0, false}}) {
    SCOPED_TRACE(c.name);
    WaypointGroup* group = Route({{0, 0, 5}, {5, 0, 5}});
    AI* ai = Enemy(c.name, {3, 0, -3}, [&](AI& a) {
      a.waypointGroup = group;
      a.firstWaypoint = c.firstWaypoint;
      a.standWatch = c.standWatch;
    });
    ai->SpawnNPC();
    EXPECT_TRUE(ai->IsRoutineRunning("StandWatch"));
    EXPECT_FALSE(ai->IsRoutineRunning("Patrol"));
    EXPECT_NEAR(ai->startPosition.z, -3, 1e-4);
  }
}

TEST_F(RouteWalk, AnEnemyOffTheNavigationMeshSaysSoAndStaysInert) {
  const std::size_t from = engine::Log::NextLineNumber();
  const bool echo = engine::Log::echo();
  engine::Log::SetEcho(false);
  AI* ai = Enemy("Lost", {200, 0, 200}, [](AI& a) { a.spawned = false; });
  engine::Log::SetEcho(echo);
  int said = 0;
  for (const std::string& line : engine::Log::LinesSince(from))
    if (line.find("<color=red>NPC can't find Navmesh:</color> Please bake Navmesh for this scene or reposition NPC "
                  "closer to navmesh.") != std::string::npos)
      ++said;
  EXPECT_EQ(said, 1);
  EXPECT_FALSE(ai->IsRoutineRunning("StandWatch"));
  EXPECT_FALSE(ai->IsRoutineRunning("PlayFootSteps"));
  Run(1);
  EXPECT_EQ(ai->transform()->position(), Vector3(200, 0, 200));
}

// A spawner calls SpawnNPC on a copy whose template lacked `spawned`: the copy already ran it
// when enabled, and must still end up with one footstep loop and one watch sequence.
TEST_F(RouteWalk, ASecondSpawnKeepsOneOfEachSequence) {
  WaypointGroup* group = Route({{0, 0, 8}, {6, 0, 8}});
  AI* ai = Enemy("Copy", {0, 0, 0}, [&](AI& a) {
    a.spawned = false;
    a.standWatch = true;  // the template guards; the spawner sends the copy on a route
    a.footSteps = {Clip("step", 5)};
    a.walkStepTime = 1;
    a.walkSpeed = 2;
  });
  ASSERT_TRUE(ai->IsRoutineRunning("StandWatch"));
  ai->spawned = true;
  ai->standWatch = false;
  ai->walkOnPatrol = true;
  ai->waypointGroup = group;
  ai->SpawnNPC();
  EXPECT_TRUE(ai->IsRoutineRunning("Patrol"));
  EXPECT_FALSE(ai->IsRoutineRunning("StandWatch")) << "patrol and stand watch compete for the agent";
  // Clips of 5 s stepped once a second: one loop leaves about as many voices as seconds walked.
  Run(2.5f);
  ASSERT_GT(ai->stepInterval, 0) << "not walking";
  const int voices = Voices();
  EXPECT_GE(voices, 2);
  EXPECT_LE(voices, 3) << "two footstep loops";
}

}  // namespace
}  // namespace game::behaviour_test
