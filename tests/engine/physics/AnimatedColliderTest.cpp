// A static collider that animation moves in a frame is where queries in that frame's
// LateUpdate look for it.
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

}  // namespace
}  // namespace engine::physics_test
