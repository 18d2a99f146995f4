// Baking triangle soup into a navigation mesh, and the point and path queries on it.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

#include "engine/nav/NavMeshBuilder.h"
#include "engine/nav/NavMeshData.h"
#include "tests/engine/nav/NavTestSupport.h"

namespace {
using namespace engine;
using namespace nav_test;

class NavMeshBake : public ::testing::Test {
 protected:
  void SetUp() override {
    mesh = NavMeshBuilder::Build(FloorWithWall(), NavMeshBuildSettings{});
    ASSERT_TRUE(mesh);
  }
  std::shared_ptr<NavMeshData> mesh;
};

TEST_F(NavMeshBake, SamplePositionFindsTheNearestWalkablePoint) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    Vector3 source;
    float maxDistance;
    int areaMask;
    bool hit;
    Vector3 expected;  // checked when hit
    float tolerance;
  };
  const Case cases[] = {
      {"above the floor snaps down to it", {3, 1.0f, -7}, 2, NavMesh::AllAreas, true, {3, 0, -7}, 0.15f},
      {"below the floor snaps up to it", {3, -0.8f, 7}, 2, NavMesh::AllAreas, true, {3, 0, 7}, 0.15f},
      {"beyond maxDistance misses", {3, 1.5f, -7}, 1.0f, NavMesh::AllAreas, false, {}, 0},
      // The floor's edge is eroded by the agent radius (0.4): from outside it is found inside.
      {"beside the floor reaches its eroded edge", {10.5f, 0, 0}, 2, NavMesh::AllAreas, true, {9.6f, 0, 0}, 0.25f},
      {"far away misses", {100, 0, 100}, 5, NavMesh::AllAreas, false, {}, 0},
      {"an unbounded search finds the nearest point", {60, 0, 0}, kInfinity, NavMesh::AllAreas, true, {9.6f, 0, 0},
       0.25f},
      {"an unbounded search from very far still ends", {1e6f, 0, 0}, kInfinity, NavMesh::AllAreas, true, {9.6f, 0, 0},
       10},
      {"an area mask without the walkable area misses", {3, 0.5f, -7}, 2, 0x2, false, {}, 0},
      {"a zero distance misses", {3, 0, -7}, 0, NavMesh::AllAreas, false, {}, 0},
      {"a NaN distance misses", {3, 0, -7}, nan, NavMesh::AllAreas, false, {}, 0},
      {"a NaN point misses", {nan, 0, -7}, 2, NavMesh::AllAreas, false, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NavMeshHit hit;
    const bool found = mesh->SamplePosition(c.source, hit, c.maxDistance, c.areaMask);
    EXPECT_EQ(found, c.hit);
    EXPECT_EQ(hit.hit, c.hit);
    if (c.hit) {
      EXPECT_NEAR(hit.position.x, c.expected.x, c.tolerance);
      EXPECT_NEAR(hit.position.y, c.expected.y, c.tolerance);
      EXPECT_NEAR(hit.position.z, c.expected.z, c.tolerance);
      EXPECT_NEAR(hit.distance, Distance(c.source, hit.position), 1e-3f);
    } else {
      EXPECT_EQ(hit.distance, kInfinity);
    }
  }
}

TEST_F(NavMeshBake, TheInsideAndTopOfATallBoxAreNotWalkable) {
  // From the middle of the wall at floor height the nearest mesh is beside the wall,
  // at least the agent radius clear of it, never under or on it.
  for (Vector3 p : {Vector3(0, 0.1f, 0), Vector3(2, 1.5f, 0), Vector3(-3, 3.2f, 0)}) {
    NavMeshHit hit;
    ASSERT_TRUE(mesh->SamplePosition(p, hit, 5, NavMesh::AllAreas));
    EXPECT_GT(kWall.FlatDistance(hit.position), 0.35f) << hit.position.x << "," << hit.position.y << "," << hit.position.z;
    EXPECT_NEAR(hit.position.y, 0, 0.15f);
  }
}

TEST_F(NavMeshBake, CalculatePathGoesAroundTheWall) {
  NavMeshPath path;
  ASSERT_TRUE(mesh->CalculatePath({0, 0, -5}, {0, 0, 5}, NavMesh::AllAreas, path));
  EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
  ASSERT_GE(path.corners.size(), 3u);
  EXPECT_NEAR(path.corners.front().z, -5, 0.1f);
  EXPECT_NEAR(path.corners.back().z, 5, 0.1f);
  // Round an end of the wall (x beyond ±5.4): about 2 × √(5.4² + 5²) ≈ 14.7 m.
  EXPECT_GT(path.length(), 14.0f);
  EXPECT_LT(path.length(), 16.5f);
  for (std::size_t i = 1; i < path.corners.size(); ++i) {
    // No leg of the route comes nearer the wall than the agent radius, less a voxel of slack.
    for (float t = 0; t <= 1; t += 0.05f)
      EXPECT_GT(kWall.FlatDistance(Lerp(path.corners[i - 1], path.corners[i], t)), 0.25f);
  }
}

TEST(NavMeshBakeInput, AnUnreachableIslandGivesAPartialPath) {
  // A platform 1.5 m high (above the 0.4 m climb) is walkable on top but not reachable.
  NavMeshSource s;
  s.AddBox(kFloor.center, kFloor.size);
  s.AddBox({5, 0.75f, 5}, {4, 1.5f, 4});
  auto mesh = NavMeshBuilder::Build(s, {});
  ASSERT_TRUE(mesh);
  NavMeshHit top;
  ASSERT_TRUE(mesh->SamplePosition({5, 1.6f, 5}, top, 0.5f, NavMesh::AllAreas));
  EXPECT_NEAR(top.position.y, 1.5f, 0.15f);
  NavMeshPath path;
  ASSERT_TRUE(mesh->CalculatePath({-5, 0, -5}, {5, 1.5f, 5}, NavMesh::AllAreas, path));
  EXPECT_EQ(path.status, NavMeshPathStatus::PathPartial);
  // It ends on the floor next to the platform (the corner nearest the goal is at x, z ≈ 2.6).
  EXPECT_NEAR(path.corners.back().y, 0, 0.15f);
  EXPECT_LT(Flat(path.corners.back(), {5, 0, 5}), 4.5f);
  EXPECT_GT(Box({5, 0.75f, 5}, {4, 1.5f, 4}).FlatDistance(path.corners.back()), 0.3f);
}

TEST(NavMeshBakeInput, OpenSurfacesAreWalkableWhicheverWayTheyFace) {
  for (bool flipped : {false, true}) {
    SCOPED_TRACE(flipped ? "wound clockwise from above" : "wound counter-clockwise from above");
    NavMeshSource s;
    std::vector<int> tris = flipped ? std::vector<int>{0, 2, 1, 0, 3, 2} : std::vector<int>{0, 1, 2, 0, 2, 3};
    s.AddShape({{-8, 0, -8}, {8, 0, -8}, {8, 0, 8}, {-8, 0, 8}}, tris);
    auto mesh = NavMeshBuilder::Build(s, {});
    ASSERT_TRUE(mesh);
    NavMeshHit hit;
    EXPECT_TRUE(mesh->SamplePosition({1, 0.5f, 1}, hit, 1, NavMesh::AllAreas));
  }
}

TEST(NavMeshBakeInput, BadTrianglesAreSkippedAndTheRestIsBaked) {
  NavMeshSource s;
  s.AddBox(kFloor.center, kFloor.size);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  s.vertices.push_back({nan, 0, 0});
  const int bad = static_cast<int>(s.vertices.size()) - 1;
  for (int i : {0, 1, bad, 0, 1, 9999, -1, 0, 1}) s.indices.push_back(i);
  LogCapture log;
  auto mesh = NavMeshBuilder::Build(s, {});
  ASSERT_TRUE(mesh);
  EXPECT_EQ(log.warnings("3 triangle(s)"), 1);
  NavMeshHit hit;
  EXPECT_TRUE(mesh->SamplePosition({0, 0.5f, 0}, hit, 1, NavMesh::AllAreas));

  // A shape's indices are its own: one past its corners must not borrow the next shape's.
  NavMeshSource shapes;
  shapes.AddShape({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2, 0, 2, 3, 0, 1});
  EXPECT_EQ(shapes.triangleCount(), 1);
  EXPECT_EQ(log.warnings("1 triangle(s) with corners outside"), 1);
}

TEST(NavMeshBakeInput, NothingToBakeGivesNoMesh) {
  LogCapture log;
  EXPECT_FALSE(NavMeshBuilder::Build(NavMeshSource{}, {}));
  EXPECT_EQ(log.lines(), 0) << "a scene without geometry is normal";
  NavMeshSource wallsOnly;
  wallsOnly.AddShape({{0, 0, 0}, {0, 3, 0}, {0, 3, 5}}, {0, 1, 2});
  EXPECT_FALSE(NavMeshBuilder::Build(wallsOnly, {}));
  EXPECT_EQ(log.warnings("nothing walkable"), 1);
}

TEST(NavMeshBakeInput, UnusableSettingsAreReplacedNotObeyed) {
  NavMeshBuildSettings bad;
  bad.cellSize = 0;
  bad.cellHeight = -1;
  bad.agentSlope = std::numeric_limits<float>::quiet_NaN();
  LogCapture log;
  auto mesh = NavMeshBuilder::Build(FloorWithWall(), bad);
  ASSERT_TRUE(mesh);
  EXPECT_EQ(log.warnings("settings adjusted"), 1);
  EXPECT_EQ(mesh->settings().cellSize, NavMeshBuildSettings{}.cellSize);
  EXPECT_EQ(mesh->settings().agentSlope, NavMeshBuildSettings{}.agentSlope);

  // A kilometre at a centimetre a cell would be millions of tiles: refused at once.
  NavMeshBuildSettings fine;
  fine.cellSize = 0.01f;
  NavMeshSource huge;
  huge.AddBox({0, -0.5f, 0}, {1000, 1, 1000});
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(NavMeshBuilder::Build(huge, fine));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
  EXPECT_EQ(log.warnings("too many tiles"), 1);
}

TEST(NavMeshBakeInput, SlopesSteeperThanTheLimitAreNotWalkable) {
  // Two ramps rising 4 m over 8 m (26.6°) and over 2.5 m (58°), each an open quad.
  LogCapture quiet;
  auto rampTop = [](float run) {
    NavMeshSource s;
    s.AddShape({{-4, 0, 0}, {4, 0, 0}, {4, 4, run}, {-4, 4, run}}, {0, 1, 2, 0, 2, 3});
    return NavMeshBuilder::Build(s, {});
  };
  auto gentle = rampTop(8);
  ASSERT_TRUE(gentle);
  NavMeshHit hit;
  EXPECT_TRUE(gentle->SamplePosition({0, 2.2f, 4}, hit, 0.5f, NavMesh::AllAreas));
  EXPECT_FALSE(rampTop(2.5f)) << "a 58 degree slope baked walkable";
}

// Each way of cutting the walkable area into regions and polygons still yields a mesh
// that routes round the wall, and the polygon settings reach the bake (they change it).
TEST(NavMeshBakeInput, RegionAndPolygonSettingsShapeTheMeshAndAllRouteRoundTheWall) {
  struct Case {
    const char* what;
    NavMeshBuildSettings settings;
  };
  auto with = [](auto change) {
    NavMeshBuildSettings s;
    change(s);
    return s;
  };
  const Case cases[] = {
      {"defaults (watershed)", {}},
      {"monotone", with([](NavMeshBuildSettings& s) { s.partition = NavMeshPartition::Monotone; })},
      {"layers", with([](NavMeshBuildSettings& s) { s.partition = NavMeshPartition::Layers; })},
      {"triangles only", with([](NavMeshBuildSettings& s) { s.vertsPerPoly = 3; })},
      {"no edge limit", with([](NavMeshBuildSettings& s) { s.edgeMaxLength = 0; })},
      {"no detail", with([](NavMeshBuildSettings& s) { s.detailSampleDistance = 0; })},
      {"coarse borders, big merges", with([](NavMeshBuildSettings& s) {
         s.edgeMaxError = 3;
         s.mergeRegionSize = 60;
         s.minRegionArea = 8 * 8 * 0.04f;
       })},
  };
  LogCapture quiet;
  int hexPolys = 0;
  for (const Case& c : cases) {
    auto mesh = NavMeshBuilder::Build(FloorWithWall(), c.settings);
    ASSERT_TRUE(mesh) << c.what;
    NavMeshPath path;
    ASSERT_TRUE(mesh->CalculatePath({0, 0, -5}, {0, 0, 5}, NavMesh::AllAreas, path)) << c.what;
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete) << c.what;
    EXPECT_GT(path.length(), 10.0f) << c.what << ": the route must leave the wall's line";
    NavMeshHit hit;
    EXPECT_FALSE(mesh->SamplePosition({0, 3.0f, 0}, hit, 0.5f, NavMesh::AllAreas)) << c.what << ": wall top walkable";
    if (c.settings.vertsPerPoly == 6 && c.settings.partition == NavMeshPartition::Watershed && hexPolys == 0)
      hexPolys = mesh->polygonCount();
    if (c.settings.vertsPerPoly == 3) {
      EXPECT_GT(mesh->polygonCount(), hexPolys) << "vertsPerPoly was not applied";
    }
  }
  EXPECT_EQ(quiet.warnings("settings adjusted"), 0);
}

// A step lower than the climb is walked onto; a higher one is not (0.9 m is what a
// crate-strewn level is baked with).
TEST(NavMeshBakeInput, TheClimbDecidesWhichStepsConnect) {
  NavMeshSource s;
  s.AddBox(kFloor.center, kFloor.size);
  s.AddBox({5, 0.4f, 5}, {4, 0.8f, 4});  // a 0.8 m platform
  LogCapture quiet;
  for (float climb : {0.9f, 0.4f}) {
    NavMeshBuildSettings settings;
    settings.agentClimb = climb;
    auto mesh = NavMeshBuilder::Build(s, settings);
    ASSERT_TRUE(mesh);
    NavMeshPath path;
    ASSERT_TRUE(mesh->CalculatePath({-5, 0, -5}, {5, 0.8f, 5}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, climb > 0.8f ? NavMeshPathStatus::PathComplete : NavMeshPathStatus::PathPartial)
        << "climb " << climb;
  }
}

// Out-of-range polygon and region settings fall back to the defaults with a note.
TEST(NavMeshBakeInput, UnusablePolygonSettingsAreReplaced) {
  struct Case {
    const char* what;
    NavMeshBuildSettings settings;
  };
  auto with = [](auto change) {
    NavMeshBuildSettings s;
    change(s);
    return s;
  };
  const Case cases[] = {
      {"vertsPerPoly", with([](NavMeshBuildSettings& s) { s.vertsPerPoly = 12; })},
      {"vertsPerPoly", with([](NavMeshBuildSettings& s) { s.vertsPerPoly = 2; })},
      {"mergeRegionSize", with([](NavMeshBuildSettings& s) { s.mergeRegionSize = -1; })},
      {"edgeMaxError", with([](NavMeshBuildSettings& s) { s.edgeMaxError = std::numeric_limits<float>::infinity(); })},
      {"edgeMaxLength", with([](NavMeshBuildSettings& s) { s.edgeMaxLength = -3; })},
      {"detailSampleMaxError", with([](NavMeshBuildSettings& s) { s.detailSampleMaxError = -1; })},
      {"partition", with([](NavMeshBuildSettings& s) { s.partition = static_cast<NavMeshPartition>(7); })},
  };
  const NavMeshBuildSettings d;
  for (const Case& c : cases) {
    std::string notes;
    const NavMeshBuildSettings fixed = c.settings.Sanitized(&notes);
    EXPECT_NE(notes.find(c.what), std::string::npos) << c.what << ": " << notes;
    EXPECT_EQ(fixed.vertsPerPoly, d.vertsPerPoly) << c.what;
    EXPECT_EQ(fixed.mergeRegionSize, d.mergeRegionSize) << c.what;
    EXPECT_EQ(fixed.edgeMaxError, d.edgeMaxError) << c.what;
    EXPECT_EQ(fixed.edgeMaxLength, d.edgeMaxLength) << c.what;
    EXPECT_EQ(fixed.detailSampleMaxError, d.detailSampleMaxError) << c.what;
    EXPECT_EQ(fixed.partition, d.partition) << c.what;
  }
}

}  // namespace
