// A scene's navigation mesh exists before the scene wakes: what an enemy does in its enable
// step (check that it stands on the mesh, set off somewhere) works whatever the order of
// its components, and loading a scene again takes its mesh from the cache.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/nav/NavMeshData.h"
#include "engine/nav/NavSystem.h"
#include "tests/engine/TempContent.h"
#include "tests/engine/nav/NavTestSupport.h"

namespace engine::test {

// What an enemy's enable step saw of the agent on its object.
struct AgentSeen {
  bool onMesh = false;
  bool destinationTaken = false;
};
inline std::map<std::string, AgentSeen>& Seen() {
  static std::map<std::string, AgentSeen> seen;
  return seen;
}

class AgentWatcher final : public Component {
 public:
  Vector3 goal{0, 0, 6};
  void OnEnable() override {
    NavMeshAgent* a = gameObject()->GetComponent<NavMeshAgent>();
    AgentSeen& s = Seen()[gameObject()->name()];
    s.onMesh = a && a->isOnNavMesh();
    s.destinationTaken = a && a->SetDestination(goal);
  }
};

// Switches its own object off as it wakes, before the components after it wake.
class SwitchOffOnAwake final : public Component {
 public:
  void Awake() override { gameObject()->SetActive(false); }
};

TOVAK_REGISTER(AgentWatcher, Component) { t.Field("goal", &AgentWatcher::goal); }
TOVAK_REGISTER(SwitchOffOnAwake, Component) {}

}  // namespace engine::test

namespace {
using namespace engine;
using namespace nav_test;

std::string Floor(float size) {
  std::string s = R"({"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [)";
  s += std::to_string(size) + ", 1, " + std::to_string(size) + "]}]}";
  return s;
}

class NavBeforeEnable : public testing_support::TempContent {
 protected:
  NavBeforeEnable() : TempContent("nav-enable") {}
  void SetUp() override {
    TempContent::SetUp();
    test::Seen().clear();
    // The watcher comes before the agent on "Guard" and after it on "Scout"; "Lost" stands
    // far from any floor.
    std::string level = R"({"objects": [)" + Floor(20) + R"(,
      {"name": "Guard", "position": [2, 0, -4], "components": [{"type": "AgentWatcher"}, {"type": "NavMeshAgent"}]},
      {"name": "Scout", "position": [-2, 0, -4], "components": [{"type": "NavMeshAgent"}, {"type": "AgentWatcher"}]},
      {"name": "Lost", "position": [0, 0, 60], "components": [{"type": "NavMeshAgent"}, {"type": "AgentWatcher"}]}
    ]})";
    Write("scenes/Level.json", level);
    Write("scenes/Yard.json", R"({"objects": [)" + Floor(30) + "]}");
    // An agent placed ahead of its wake-up whose object goes off before the agent wakes.
    Write("scenes/Trap.json", R"({"objects": [)" + Floor(20) + R"(,
      {"name": "Sleeper", "components": [{"type": "SwitchOffOnAwake"}, {"type": "NavMeshAgent"}]}]})");
    Write("build.json", R"({"scenes": ["Level", "Yard", "Trap"]})");
    game = MakeGame();
  }
  NavSystem& nav() { return game->Require<NavSystem>(); }
  std::unique_ptr<Game> game;
};

TEST_F(NavBeforeEnable, AgentsEnabledByTheSceneAreOnTheMeshInTheirFirstHook) {
  LogCapture quiet;
  ASSERT_TRUE(game->LoadSceneNow("Level"));
  for (const char* name : {"Guard", "Scout"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(test::Seen()[name].onMesh);
    EXPECT_TRUE(test::Seen()[name].destinationTaken);
  }
  EXPECT_FALSE(test::Seen()["Lost"].onMesh);
  EXPECT_FALSE(test::Seen()["Lost"].destinationTaken);
  EXPECT_EQ(nav().agentCount(), 3);

  // The orders given in the enable step are walked.
  NavMeshAgent* guard = game->Find("Guard")->GetComponent<NavMeshAgent>();
  RunUntil(*game, 5, [&] { return Flat(guard->transform()->position(), {0, 0, 6}) < 0.2f; });
  EXPECT_LT(Flat(guard->transform()->position(), {0, 0, 6}), 0.2f);
  EXPECT_EQ(nav().buildCount(), 1) << "the bake after the scene woke found the same geometry";
}

TEST_F(NavBeforeEnable, LoadingASceneAgainTakesItsMeshFromTheCache) {
  LogCapture quiet;
  ASSERT_TRUE(game->LoadSceneNow("Level"));
  const NavMeshData* level = NavMesh::current();
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(nav().buildCount(), 1);

  struct Step {
    const char* scene;
    int builds;        // meshes built so far
    bool levelsMesh;   // the mesh is the one first baked for Level
  };
  const Step steps[] = {{"Level", 1, true}, {"Yard", 2, false}, {"Level", 2, true}, {"Yard", 2, false}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.scene);
    test::Seen().clear();
    ASSERT_TRUE(game->LoadSceneNow(s.scene));
    game->Frame(1.0f / 60.0f);
    EXPECT_EQ(nav().buildCount(), s.builds);
    EXPECT_EQ(NavMesh::current() == level, s.levelsMesh);
    if (s.levelsMesh) {
      EXPECT_TRUE(test::Seen()["Guard"].onMesh) << "the cached mesh was there before the scene woke";
      EXPECT_EQ(nav().agentCount(), 3);
    } else {
      EXPECT_EQ(nav().agentCount(), 0);
    }
  }
}

// Placed early, such an agent never enables: it must leave the crowd, also when its scene
// goes before any frame ran (it is deleted without an OnDestroy).
TEST_F(NavBeforeEnable, AnAgentSwitchedOffBeforeItWokeLeavesTheCrowd) {
  LogCapture quiet;
  ASSERT_TRUE(game->LoadSceneNow("Trap"));
  GameObject* sleeper = game->activeScene().FindPath("Sleeper");
  ASSERT_NE(sleeper, nullptr);
  EXPECT_FALSE(sleeper->activeInHierarchy());
  game->Frame(1.0f / 60.0f);
  EXPECT_EQ(nav().agentCount(), 0);

  ASSERT_TRUE(game->LoadSceneNow("Trap"));
  ASSERT_TRUE(game->LoadSceneNow("Level"));
  EXPECT_EQ(nav().agentCount(), 3);
  RunFor(*game, 0.2f);
  EXPECT_EQ(nav().agentCount(), 3);
}

}  // namespace
