// The shipped sandbox scene loads cleanly and settles without anything falling out.
#include "engine/content/ContentLibrary.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

namespace engine::physics_test {
namespace {

// Loads the scene from the source tree's content, steps the game, then checks that the bodies
// stayed above y 0 and within 12 of the centre in x and z, that the platform is in place and that
// a downward ray finds the landing.
TEST(PhysicsSandbox, LoadsAndSettles) {
  GameConfig config;
  config.contentRoot = std::filesystem::path(TOVAK_SOURCE_DIR) / "content";
  Game game(config);
  ASSERT_TRUE(game.LoadSceneNow("Sandbox"));
  EXPECT_EQ(game.content().errorCount(), 0u);
  Step(game, 250);
  PhysicsWorld* world = game.Find<PhysicsWorld>();
  EXPECT_GE(world->colliderCount(), 20);
  EXPECT_EQ(world->jointCount(), 1);
  for (Rigidbody* rb : game.FindObjectsOfType<Rigidbody>()) {
    SCOPED_TRACE(rb->gameObject()->path());
    const Vector3 p = rb->transform()->position();
    EXPECT_GT(p.y, 0.0f);
    EXPECT_LT(std::abs(p.x), 12.0f);
    EXPECT_LT(std::abs(p.z), 12.0f);
  }
  EXPECT_TRUE(Near(game.Find("Platform")->transform()->position(), {0, 2.5f, -6}));
  RaycastHit hit;
  // Fatal, since hit.collider is dereferenced next. The ray drops 4 from y 5.
  ASSERT_TRUE(Physics::Raycast({6, 5, 5.6f}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.collider->gameObject()->name(), "Landing");
  EXPECT_NEAR(hit.point.y, 1.0f, 1e-3f);
}

}  // namespace
}  // namespace engine::physics_test
