// Agents moved by the navigation system: walking, stopping, holding, avoiding each other,
// and staying safe without a mesh under them.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/nav/NavMeshData.h"
#include "engine/nav/NavSystem.h"
#include "tests/engine/nav/NavTestSupport.h"

namespace {
using namespace engine;
using namespace nav_test;

class NavAgent : public ::testing::Test {
 protected:
  // The game member is constructed before SetUp() runs, so the mesh is baked with a game already
  // there. A failed assert here makes gtest skip the test body.
  void SetUp() override { ASSERT_TRUE(NavMesh::Bake(FloorWithWall())); }
  Game game;
};

TEST_F(NavAgent, WalksAroundTheWallAndStopsWithinTheStoppingDistance) {
  struct Case {
    float stoppingDistance;
    bool autoBraking;
  };
  // The cases share one game and run in sequence: stop on the goal, stop 1.5 short of it, and stop
  // somewhere within 1.0 without braking.
  for (Case c : {Case{0, true}, Case{1.5f, true}, Case{1.0f, false}}) {
    SCOPED_TRACE(testing::Message() << "stoppingDistance " << c.stoppingDistance << " autoBraking " << c.autoBraking);
    NavMeshAgent* a = SpawnAgent(game, {0, 0, -6});
    a->stoppingDistance = c.stoppingDistance;
    a->autoBraking = c.autoBraking;
    const Vector3 goal(0, 0, 6);
    ASSERT_TRUE(a->isOnNavMesh());
    ASSERT_TRUE(a->SetDestination(goal));
    EXPECT_TRUE(a->hasPath());
    EXPECT_EQ(a->pathStatus(), NavMeshPathStatus::PathComplete);
    // The straight line from z = -6 to z = 6 is only 12 long, so a value above 14 must include the
    // detour.
    EXPECT_GT(a->remainingDistance(), 14.0f) << "measured along the way round, not straight through";
    bool faced = false;
    int frames = 0;
    // The loop allows 900 frames but the check after it demands rest before frame 600, so a slow
    // agent is still measured before it fails.
    for (; frames < 60 * 15; ++frames) {
      game.Frame(1.0f / 60.0f);
      const Vector3 p = a->transform()->position();
      ASSERT_GT(kWall.FlatDistance(p), 0.3f) << "walked into the wall at frame " << frames;
      const Vector3 v = a->velocity();
      // Facing is judged only at a fair speed, where the direction of motion means something. The
      // dot product with the normalised velocity must pass 0.95, about 18 degrees, and once is
      // enough because turning lags behind at corners.
      if (std::hypot(v.x, v.z) > 2.0f) {
        const Vector3 f = a->transform()->forward();
        faced = faced || (f.x * v.x + f.z * v.z) / std::hypot(v.x, v.z) > 0.95f;
      }
      // The agent starts from rest, so without the 30 frame delay its first slow frames could end
      // the loop.
      if (frames > 30 && Magnitude(v) < 1e-3f) break;
    }
    const float left = Flat(a->transform()->position(), goal);
    EXPECT_LE(left, c.stoppingDistance + 0.1f);
    // Without braking the agent may coast on toward the goal, so only the upper bound above
    // applies to that case.
    if (c.autoBraking) {
      EXPECT_GE(left, c.stoppingDistance - 0.1f) << "went past the stopping point";
    }
    EXPECT_LT(frames, 60 * 10) << "never came to rest";
    EXPECT_TRUE(faced) << "the body never turned toward its motion";
    EXPECT_NEAR(a->remainingDistance(), left, 0.1f);
    // The agent goes, and a frame runs, before the next case spawns another at the same spot;
    // otherwise the two would get in each other's way.
    game.Destroy(a->gameObject());
    game.Frame(1.0f / 60.0f);
  }
}

TEST_F(NavAgent, AnAgentOffTheMeshIsInertAndSafe) {
  // Two ways of being off the mesh: beside the floor, and right over it but 10 up.
  NavMeshAgent* far = SpawnAgent(game, {100, 0, 100});
  NavMeshAgent* above = SpawnAgent(game, {0, 10, -6});
  for (NavMeshAgent* a : {far, above}) {
    const Vector3 start = a->transform()->position();
    EXPECT_FALSE(a->isOnNavMesh());
    EXPECT_FALSE(a->SetDestination({0, 0, 6}));
    EXPECT_FALSE(a->hasPath());
    EXPECT_EQ(a->remainingDistance(), 0);
    a->ResetPath();
    EXPECT_FALSE(a->Warp({50, 0, 50}));
    RunFor(game, 0.5f);
    // Compared exactly: an agent off the mesh must not have its position changed at all, not even
    // by a snap or by rounding.
    EXPECT_EQ(a->transform()->position(), start);
    EXPECT_EQ(a->velocity(), Vector3(0));
  }
  // Warping onto the mesh puts it there; moving the object there does too.
  ASSERT_TRUE(far->Warp({3, 0.5f, -6}));
  EXPECT_TRUE(far->isOnNavMesh());
  EXPECT_NEAR(far->transform()->position().y, 0, 0.15f);
  // Unlike Warp(), whose effect is checked at once, a moved transform is given a frame to be
  // noticed.
  above->transform()->SetPosition({-3, 0.2f, -6});
  game.Frame(1.0f / 60.0f);
  EXPECT_TRUE(above->isOnNavMesh());
  EXPECT_TRUE(above->SetDestination({-3, 0, 6}));
}

// Uses a Game of its own because the fixture's SetUp() would bake a mesh.
TEST(NavAgentWithoutMesh, NothingIsBakedAndNothingBreaks) {
  Game game;
  NavMeshAgent* a = SpawnAgent(game, {0, 0, 0});
  EXPECT_FALSE(a->isOnNavMesh());
  EXPECT_FALSE(a->SetDestination({1, 0, 1}));
  EXPECT_FALSE(a->Warp({1, 0, 1}));
  NavMeshHit hit;
  EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 0}, hit, 10, NavMesh::AllAreas));
  EXPECT_EQ(hit.position, Vector3(0));
  NavMeshPath path;
  EXPECT_FALSE(NavMesh::CalculatePath({0, 0, 0}, {1, 0, 1}, NavMesh::AllAreas, path));
  RunFor(game, 0.2f);
  // A mesh baked later picks up the agents already there.
  ASSERT_TRUE(NavMesh::Bake(FloorWithWall()));
  // No frame has run since the bake, so Bake() itself must have placed the waiting agent.
  EXPECT_TRUE(a->isOnNavMesh());
  EXPECT_TRUE(a->SetDestination({3, 0, -6}));
}

TEST_F(NavAgent, ADestinationOnAnUnreachableIslandLeadsToTheNearestReachablePoint) {
  NavMeshSource s = FloorWithWall();
  // Covers 4.5 to 7.5 in x and z with its top at 0.75 + 1.5 / 2 = 1.5, the height of the
  // destination below.
  const Box platform{{6, 0.75f, 6}, {3, 1.5f, 3}};
  s.AddBox(platform.center, platform.size);
  ASSERT_TRUE(NavMesh::Bake(s));
  NavMeshAgent* a = SpawnAgent(game, {6, 0, -6});
  ASSERT_TRUE(a->SetDestination({6, 1.5f, 6}));
  EXPECT_EQ(a->pathStatus(), NavMeshPathStatus::PathPartial);
  // The agent has no speed before its first frame, so the time condition keeps the wait from
  // ending before it sets off.
  RunUntil(game, 10, [&] { return game.time().time > 1 && Magnitude(a->velocity()) < 1e-3f; });
  const Vector3 p = a->transform()->position();
  EXPECT_NEAR(p.y, 0, 0.15f) << "stays on the floor";
  EXPECT_GT(platform.FlatDistance(p), 0.3f);
  // Half the platform is 1.5 and the agent radius 0.4, so the nearest standing point is about 1.9
  // from the centre; 2.6 leaves some slack.
  EXPECT_LT(Flat(p, {6, 0, 6}), 2.6f) << "stopped short of the reachable edge";
  EXPECT_EQ(a->pathStatus(), NavMeshPathStatus::PathPartial);
}

TEST_F(NavAgent, TimeScaleZeroFreezesAgentsAndTheyCarryOnAfter) {
  NavMeshAgent* a = SpawnAgent(game, {-3, 0, -6});
  NavMeshAgent* b = SpawnAgent(game, {-3.3f, 0, -6});  // overlapping: the crowd would push them apart
  ASSERT_TRUE(a->SetDestination({-3, 0, 6}));
  RunFor(game, 0.5f);
  const Vector3 pa = a->transform()->position(), pb = b->transform()->position();
  const Quaternion ra = a->transform()->rotation();
  Time::SetTimeScale(0);
  RunFor(game, 1.0f);
  // Exact comparisons, so even a tiny push between the overlapping agents or a slight turn would
  // fail.
  EXPECT_EQ(a->transform()->position(), pa);
  EXPECT_EQ(b->transform()->position(), pb);
  EXPECT_EQ(a->transform()->rotation(), ra);
  // Orders given while frozen wait for time to run.
  ASSERT_TRUE(b->SetDestination({3, 0, -6}));
  game.Frame(1.0f / 60.0f);
  EXPECT_EQ(b->transform()->position(), pb);
  Time::SetTimeScale(1);
  RunFor(game, 0.5f);
  EXPECT_GT(Distance(a->transform()->position(), pa), 0.5f);
  EXPECT_GT(Distance(b->transform()->position(), pb), 0.5f);
}

TEST_F(NavAgent, DisabledAndStoppedAgentsDoNotWalk) {
  NavMeshAgent* a = SpawnAgent(game, {-3, 0, -6});
  ASSERT_TRUE(a->SetDestination({5, 0, -6}));
  RunFor(game, 0.3f);
  a->SetEnabled(false);
  EXPECT_FALSE(a->hasPath()) << "disabling drops the path";
  const Vector3 p = a->transform()->position();
  RunFor(game, 0.5f);
  EXPECT_EQ(a->transform()->position(), p);
  EXPECT_FALSE(a->SetDestination({5, 0, -6}));

  a->SetEnabled(true);
  // The order has to be given again, since disabling dropped the path and the disabled agent
  // refused a new one.
  ASSERT_TRUE(a->SetDestination({5, 0, -6}));
  a->isStopped = true;
  RunFor(game, 1.0f);  // brakes to a halt, keeping its path
  // Sampled after the braking second, so the next check measures drift alone and not the distance
  // needed to stop.
  const Vector3 held = a->transform()->position();
  RunFor(game, 0.5f);
  EXPECT_LT(Distance(a->transform()->position(), held), 1e-3f);
  EXPECT_TRUE(a->hasPath());
  // No new SetDestination() follows: the path kept during the stop must be enough to finish the
  // walk.
  a->isStopped = false;
  RunUntil(game, 6, [&] { return Flat(a->transform()->position(), {5, 0, -6}) < 0.1f; });
  EXPECT_LT(Flat(a->transform()->position(), {5, 0, -6}), 0.1f);
}

TEST_F(NavAgent, WarpMovesAtOnceAndDropsThePath) {
  NavMeshAgent* a = SpawnAgent(game, {-3, 0, -6});
  a->baseOffset = 0.5f;
  ASSERT_TRUE(a->SetDestination({5, 0, -6}));
  // The requested height of 2 is not kept: the agent lands on the mesh at about 0, plus its
  // baseOffset of 0.5.
  ASSERT_TRUE(a->Warp({4, 2.0f, 7}));
  EXPECT_FALSE(a->hasPath());
  const Vector3 p = a->transform()->position();
  EXPECT_NEAR(p.x, 4, 1e-3f);
  EXPECT_NEAR(p.y, 0.5f, 0.15f) << "the pivot sits baseOffset above the mesh";
  EXPECT_NEAR(p.z, 7, 1e-3f);
  RunFor(game, 0.5f);
  EXPECT_LT(Distance(a->transform()->position(), p), 1e-3f);
}

TEST_F(NavAgent, AgentsKeepApartWhenTheirPathsCross) {
  NavMeshAgent* a = SpawnAgent(game, {-6, 0, -6});
  NavMeshAgent* b = SpawnAgent(game, {6, 0, -6});
  ASSERT_TRUE(a->SetDestination({6, 0, -6}));
  ASSERT_TRUE(b->SetDestination({-6, 0, -6}));
  // The two agents swap places along one line, so without avoidance this would fall to almost
  // nothing. The condition passed to RunUntil() doubles as the sampler for it.
  float closest = kInfinity;
  RunUntil(game, 10, [&] {
    closest = std::min(closest, Flat(a->transform()->position(), b->transform()->position()));
    return Flat(a->transform()->position(), {6, 0, -6}) < 0.3f && Flat(b->transform()->position(), {-6, 0, -6}) < 0.3f;
  });
  // Allows the bodies to squeeze together by a fifth of their combined radii.
  EXPECT_GT(closest, (a->radius + b->radius) * 0.8f);
  EXPECT_LT(Flat(a->transform()->position(), {6, 0, -6}), 0.3f);
  EXPECT_LT(Flat(b->transform()->position(), {-6, 0, -6}), 0.3f);
}

// The same scene and orders in two games end in the same place, bit for bit.
std::vector<Vector3> RunCrowd() {
  Game game;
  // EXPECT rather than ASSERT, because a fatal gtest assertion can only be used in a function
  // returning void.
  EXPECT_TRUE(NavMesh::Bake(FloorWithWall()));
  std::vector<NavMeshAgent*> agents;
  // Places agents from x = -8 to 7.4, alternating between the two sides of the wall. Each is sent
  // to the mirrored x on the other side, so agent 0 goes from (-8, 7) to (8, -7) and the routes
  // cross. Differing speeds vary the encounters further.
  for (int i = 0; i < 12; ++i) {
    const float x = -8.0f + 1.4f * static_cast<float>(i % 12);
    agents.push_back(SpawnAgent(game, {x, 0, i % 2 ? -7.0f : 7.0f}));
    agents.back()->speed = 3.0f + 0.1f * static_cast<float>(i);
  }
  for (std::size_t i = 0; i < agents.size(); ++i) agents[i]->SetDestination({-agents[i]->transform()->position().x, 0, i % 2 ? 7.0f : -7.0f});
  std::vector<Vector3> out;
  for (int f = 0; f < 240; ++f) {
    // Every third frame is twice as long, so the result is also compared under uneven frame times.
    game.Frame(f % 3 ? 1.0f / 60.0f : 1.0f / 30.0f);
    // Samples at frames 0, 40, 80, 120, 160 and 200, which gives 6 × 12 = 72 positions for each
    // run.
    if (f % 40 == 0)
      for (NavMeshAgent* a : agents) out.push_back(a->transform()->position());
  }
  return out;
}

TEST(NavAgentDeterminism, TheSameInputsGiveTheSamePositions) {
  const std::vector<Vector3> first = RunCrowd();
  const std::vector<Vector3> second = RunCrowd();
  ASSERT_EQ(first.size(), second.size());
  for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], second[i]) << "sample " << i;
  EXPECT_NE(first.front(), first.back()) << "they walked";
}

TEST_F(NavAgent, MoreAgentsThanTheCrowdFirstHoldsAllWalk) {
  std::vector<NavMeshAgent*> agents;
  // Five rows of 15, spaced 1.2 apart, from z = -9 to z = -4.2. Each agent is sent 2 forward, past
  // the starting place of the row ahead, so a row cannot arrive until the one before it has moved.
  for (int i = 0; i < 75; ++i)
    agents.push_back(SpawnAgent(game, {-9.0f + 1.2f * static_cast<float>(i % 15), 0, -9.0f + 1.2f * static_cast<float>(i / 15)}));
  for (NavMeshAgent* a : agents) {
    ASSERT_TRUE(a->isOnNavMesh());
    ASSERT_TRUE(a->SetDestination(a->transform()->position() + Vector3(0, 0, 2)));
  }
  // The front row walks freely; the rows behind wait their turn but get going.
  const Vector3 back = agents.front()->transform()->position();
  // The vector's order is the reverse of the crowd's: the last agent added stands in the leading
  // row and the first in the rearmost.
  const Vector3 front = agents.back()->transform()->position();
  RunFor(game, 1.0f);
  EXPECT_GT(Distance(agents.back()->transform()->position(), front), 1.0f);
  EXPECT_GT(Distance(agents.front()->transform()->position(), back), 0.2f);
  EXPECT_TRUE(agents.front()->hasPath());
}

TEST_F(NavAgent, ARebakeKeepsAgentsHeadingForTheirDestinations) {
  NavMeshAgent* a = SpawnAgent(game, {-6, 0, -6});
  ASSERT_TRUE(a->SetDestination({6, 0, -6}));
  RunFor(game, 0.5f);
  NavMeshSource s = FloorWithWall();
  s.AddBox({5, 0.5f, 5}, {1, 1, 1});  // a change elsewhere: a new mesh
  NavMeshData* before = NavMesh::current();
  ASSERT_TRUE(NavMesh::Bake(s));
  EXPECT_NE(NavMesh::current(), before);
  // Checked before any frame runs, so the move to the new mesh, path included, must be complete
  // when Bake() returns.
  EXPECT_TRUE(a->isOnNavMesh());
  EXPECT_TRUE(a->hasPath());
  RunUntil(game, 6, [&] { return Flat(a->transform()->position(), {6, 0, -6}) < 0.1f; });
  EXPECT_LT(Flat(a->transform()->position(), {6, 0, -6}), 0.1f);
  // The same input again reuses the mesh.
  NavMeshData* now = NavMesh::current();
  ASSERT_TRUE(NavMesh::Bake(s));
  EXPECT_EQ(NavMesh::current(), now);
}

TEST_F(NavAgent, OrdersAndStateAreReachableByName) {
  NavMeshAgent* a = SpawnAgent(game, {-3, 0, -6});
  Value result;
  // The vector argument is passed as a list of three numbers and converted by the call.
  ASSERT_TRUE(a->Invoke("SetDestination", {Value(Value::List{3.0, 0.0, -6.0})}, &result));
  EXPECT_EQ(result, Value(true));
  const FieldInfo* f = a->type().FindField("remainingDistance");
  ASSERT_TRUE(f);
  EXPECT_NEAR(f->get(*a).asNumber(), 6.0, 0.1);
  // An enum field reads as the name of its value, not as a number.
  EXPECT_EQ(a->type().FindField("pathStatus")->get(*a), Value("PathComplete"));
  // An empty result from set() means the write was accepted; the next check confirms that it
  // reached the member itself.
  ASSERT_TRUE(a->type().FindField("isStopped")->set(*a, Value(true), ResolveContext{}).empty());
  EXPECT_TRUE(a->isStopped);
}

}  // namespace
