// A static collider moved during a frame is where that frame's queries look for it: moved
// by a script, by the query right after the move; moved by animation, by LateUpdate.
#include <functional>

#include "engine/reflect/Reflect.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

namespace engine::physics_test {
namespace {

// Stands in for the animation module: in phase 7 it moves one object, as a clip would.
Ref<GameObject> g_animated;
Vector3 g_pose{0, 0, 0};
class ClipStandIn : public GameSystem {
 public:
  void Animate(float) override {
    if (GameObject* go = g_animated.get()) go->transform()->SetPosition(g_pose);
  }
};
const bool kRegistered =
    (Game::RegisterSystem(SystemOrder::Animation, [](Game&) { return std::make_unique<ClipStandIn>(); }), true);

// Casts down +Z in LateUpdate and keeps the distance (-1: nothing hit).
class LateProbe : public Component {
 public:
  float distance = -2;
  void LateUpdate() override {
    RaycastHit hit;
    distance = Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 50) ? hit.distance : -1;
  }
};
TOVAK_REGISTER(LateProbe, Component) {}

TEST(AnimatedCollider, IsSeenByLateUpdateQueriesInTheFrameItMoved) {
  Game game;
  GameObject* door = MakeBox(game, "Door", {5, 0, 5});  // beside the ray, no body
  auto* probe = game.CreateObject("Probe")->AddComponent<LateProbe>();
  g_animated = door;
  g_pose = {5, 0, 5};
  for (int i = 0; i < 120; ++i) game.Frame(1.0f / 60);  // long enough still to count as settled
  EXPECT_FLOAT_EQ(probe->distance, -1) << "the door stands beside the ray";
  g_pose = {0, 0, 5};  // the clip swings it across
  game.Frame(1.0f / 60);
  EXPECT_NEAR(probe->distance, 4.5f, 1e-3) << "the query sees the pose animation gave it this frame";
  g_animated = nullptr;
}

// In Update, once armed: moves something, then casts down +Z at once (-1: nothing hit).
class MoveThenProbe : public Component {
 public:
  std::function<void()> move;
  bool armed = false;
  float distance = -2;
  void Update() override {
    if (!armed) return;
    armed = false;
    move();
    RaycastHit hit;
    distance = Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 50) ? hit.distance : -1;
  }
};
TOVAK_REGISTER(MoveThenProbe, Component) {}

TEST(ScriptedCollider, IsSeenByTheQueryRightAfterItsMoveAfterStandingStill) {
  // A 1 m cube beside the ray, under a parent without a collider; then the move that puts
  // its near face 4.5 m down the ray. A quarter turn that takes local +X to world +Z.
  const Quaternion turn = FromToRotation({1, 0, 0}, {0, 0, 1});
  struct Case {
    const char* name;
    std::function<void(Transform& parent, Transform& cube, BoxCollider& box)> place;
    std::function<void(Transform& parent, Transform& cube)> move;
  };
  const Case cases[] = {
      {"moved by position", [](Transform&, Transform& t, BoxCollider&) { t.SetPosition({10, 0, 5}); },
       [](Transform&, Transform& t) { t.SetPosition({0, 0, 5}); }},
      {"moved by rotation",
       [](Transform&, Transform& t, BoxCollider& box) {
         box.center = {4, 0, 0};  // turning about its origin swings the cube onto the ray
         t.SetPosition({0, 0, 1});
         t.SetRotation({1, 0, 0, 0});
       },
       [&](Transform&, Transform& t) { t.SetRotation(turn); }},
      {"moved by its parent",
       [](Transform& p, Transform& t, BoxCollider&) {
         t.SetLocalPosition({0, 0, 5});
         p.SetPosition({10, 0, 0});
       },
       [](Transform& p, Transform&) { p.SetPosition({0, 0, 0}); }},
      {"turned by its parent",
       [](Transform& p, Transform& t, BoxCollider&) {
         p.SetPosition({0, 0, 1});
         p.SetRotation({1, 0, 0, 0});
         t.SetLocalPosition({4, 0, 0});
       },
       [&](Transform& p, Transform&) { p.SetRotation(turn); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game game;
    GameObject* parent = game.CreateObject("Parent");
    GameObject* cube = MakeBox(game, "Cube", {0, 0, 0});
    cube->transform()->SetParent(parent->transform());
    c.place(*parent->transform(), *cube->transform(), *cube->GetComponent<BoxCollider>());
    auto* probe = game.CreateObject("Probe")->AddComponent<MoveThenProbe>();
    probe->move = [&] { c.move(*parent->transform(), *cube->transform()); };
    for (int i = 0; i < 120; ++i) game.Frame(1.0f / 60);  // 2 s standing still
    RaycastHit hit;
    ASSERT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 50)) << "the cube stands beside the ray";
    probe->armed = true;
    game.Frame(1.0f / 60);
    EXPECT_NEAR(probe->distance, 4.5f, 1e-3f);
    // Moved away again: the next query no longer sees it where it was.
    c.place(*parent->transform(), *cube->transform(), *cube->GetComponent<BoxCollider>());
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 50));
  }
}

}  // namespace
}  // namespace engine::physics_test
