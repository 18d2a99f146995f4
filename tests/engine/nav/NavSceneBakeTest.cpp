// The navigation mesh of a scene, baked from its static colliders and settings.
#include <gtest/gtest.h>

#include "engine/nav/NavMeshData.h"
#include "engine/nav/NavMeshSettings.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "tests/engine/nav/NavTestSupport.h"

namespace {
using namespace engine;
using namespace nav_test;

// Bakes navigation meshes from small box scenes and judges them by sampling points and measuring
// paths. The fixture owns the Game, AddBox puts colliders into it, and WallBlocks asks the current
// mesh for a route across the wall. Baking and queries go through static NavMesh calls, so the
// tests change the scene or its settings, call Bake again and then query.
class NavSceneBake : public ::testing::Test {
 protected:
  BoxCollider* AddBox(const char* name, const Box& box, int layer = 0) {
    GameObject* go = game.CreateObject(name);
    go->SetLayer(layer);
    go->transform()->SetPosition(box.center);
    auto* c = go->AddComponent<BoxCollider>();
    c->size = box.size;
    return c;
  }
  // Whether an agent can walk straight through where the wall stands.
  bool WallBlocks() {
    NavMeshPath path;
    EXPECT_TRUE(NavMesh::CalculatePath({0, 0, -5}, {0, 0, 5}, NavMesh::AllAreas, path));
    // Straight across is 10 m. Round an end of the wall (x = 5, z from -0.5 to 0.5) it is at least
    // 2 * sqrt(25 + 20.25) + 1, about 14.5 m, so 12 separates the two with room for the agent
    // radius.
    return path.length() > 12;
  }
  Game game;
};

TEST_F(NavSceneBake, StaticCollidersOnWalkableLayersMakeTheMesh) {
  AddBox("Floor", kFloor);
  BoxCollider* wall = AddBox("Wall", kWall);
  ASSERT_TRUE(NavMesh::Bake());
  EXPECT_TRUE(WallBlocks());
  NavMeshHit hit;
  // The floor's top lies 1 m below this point, within the search distance of 2. The tolerance
  // leaves room for a small height error in the baked surface.
  ASSERT_TRUE(NavMesh::SamplePosition({3, 1, -7}, hit, 2, NavMesh::AllAreas));
  EXPECT_NEAR(hit.position.y, 0, 0.11f);

  struct Case {
    const char* what;
    void (*change)(BoxCollider&);
    bool blocks;
  };
  const Case cases[] = {
      {"a trigger is not geometry", [](BoxCollider& c) { c.isTrigger = true; }, false},
      {"a disabled collider is not geometry", [](BoxCollider& c) { c.SetEnabled(false); }, false},
      {"a collider on a body is not static", [](BoxCollider& c) { c.gameObject()->AddComponent<Rigidbody>(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The changed copy has to stand alone where the wall was: with the original still active, the
    // way would be blocked whatever the change did.
    GameObject* copy = game.Instantiate(*wall->gameObject());
    wall->gameObject()->SetActive(false);
    c.change(*copy->GetComponent<BoxCollider>());
    ASSERT_TRUE(NavMesh::Bake());
    EXPECT_EQ(WallBlocks(), c.blocks);
    game.Destroy(copy);
    game.Frame(1.0f / 60.0f);
    wall->gameObject()->SetActive(true);
  }
}

TEST_F(NavSceneBake, TheSceneSettingsShapeTheBake) {
  AddBox("Floor", kFloor);
  AddBox("Wall", kWall, 5);
  GameObject* s = game.CreateObject("Navigation");
  auto* settings = s->AddComponent<NavMeshSettings>();
  settings->agentRadius = 1.0f;
  ASSERT_TRUE(NavMesh::Bake());
  EXPECT_EQ(NavMesh::current()->settings().agentRadius, 1.0f);
  NavMeshHit hit;
  // The wall's near face is at z = -0.5, so a radius of 1 moves the mesh edge to z = -1.5. The
  // sample at -0.9 falls inside that margin and must snap 0.6 m back.
  ASSERT_TRUE(NavMesh::SamplePosition({0, 0, -0.9f}, hit, 3, NavMesh::AllAreas));
  EXPECT_NEAR(hit.position.z, -1.5f, 0.25f) << "kept the wider radius clear of the wall";
  EXPECT_TRUE(WallBlocks());

  settings->walkableLayerMask = ~(1 << 5);  // the wall's layer is left out
  // Only bit 5 is cleared, so the floor on layer 0 still gives a mesh and the path runs straight
  // through the wall.
  ASSERT_TRUE(NavMesh::Bake());
  EXPECT_FALSE(WallBlocks());
}

TEST_F(NavSceneBake, AScenelessGameHasNoMeshAndAnEmptyBakeDropsTheOldOne) {
  // Created before the first bake, so the count at the end covers both failed bakes: having
  // nothing to bake is reported by the return value, not as an error.
  LogCapture log;
  EXPECT_FALSE(NavMesh::Bake());
  EXPECT_EQ(NavMesh::current(), nullptr);
  AddBox("Floor", kFloor);
  ASSERT_TRUE(NavMesh::Bake());
  NavMeshAgent* a = SpawnAgent(game, {0, 0, 0});
  EXPECT_TRUE(a->isOnNavMesh());
  game.ResetScene("Empty");
  EXPECT_FALSE(NavMesh::Bake());
  EXPECT_EQ(NavMesh::current(), nullptr);
  EXPECT_EQ(log.count("error: "), 0);
}

// The mesh is reused only for the same input: a change of any setting that shapes it
// (here the polygon size and the partition) bakes again; the mesh keeps what it was
// baked with.
TEST_F(NavSceneBake, ChangedPolygonSettingsBakeAgain) {
  AddBox("Floor", kFloor);
  AddBox("Wall", kWall, 5);
  auto* settings = game.CreateObject("Navigation")->AddComponent<NavMeshSettings>();
  ASSERT_TRUE(NavMesh::Bake());
  const NavMeshData* first = NavMesh::current();
  // Kept as a number because a later bake replaces the mesh. The pointer itself is only compared
  // after the next bake, not read through.
  const int hexPolys = first->polygonCount();
  ASSERT_TRUE(NavMesh::Bake());
  EXPECT_EQ(NavMesh::current(), first) << "the same input baked again";
  // Triangles cover the same floor with more pieces than polygons of more corners do, so a higher
  // count shows that the mesh was really rebuilt.
  settings->vertsPerPoly = 3;
  ASSERT_TRUE(NavMesh::Bake());
  EXPECT_GT(NavMesh::current()->polygonCount(), hexPolys);
  EXPECT_EQ(NavMesh::current()->settings().vertsPerPoly, 3);
  settings->partition = NavMeshPartition::Monotone;
  ASSERT_TRUE(NavMesh::Bake());
  EXPECT_EQ(NavMesh::current()->settings().partition, NavMeshPartition::Monotone);
}

}  // namespace
