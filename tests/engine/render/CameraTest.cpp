// Camera projections (left-handed, perspective) and finding the main camera.
#include <gtest/gtest.h>

#include "engine/runtime/Game.h"
#include "engine/render/Camera.h"

namespace engine::test {
namespace {

// Compares each component with an absolute tolerance, so a failure names the axis that is off.
void ExpectNear(const Vector3& a, const Vector3& b, float tol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// Checks the projection from several sides: known points, the way to the screen and back, the ray
// through a pixel, and the matrices.
TEST(Camera, ProjectionRoundTripsAndKnownPoints) {
  struct Case {
    Vector3 position;
    Vector3 euler;
    float fov;
    Vector2 screen;
  };
  // A plain view first, then turned and moved cameras, with a wide and a tall screen, so that
  // mixing up width and height or dropping the rotation shows.
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 0}, 60, {800, 600}},
      {{3, 1.7f, -5}, {20, 135, 0}, 75, {1920, 1080}},
      {{-2, 10, 4}, {80, -30, 10}, 30, {640, 960}},
  };
  for (const Case& c : cases) {
    // The field of view differs in each case and so identifies the failing one.
    SCOPED_TRACE(c.fov);
    Game game;
    auto* cam = game.CreateObject("Cam")->AddComponent<Camera>();
    cam->fieldOfView = c.fov;
    cam->transform()->SetPosition(c.position);
    cam->transform()->SetEulerAngles(c.euler);
    const Transform* t = cam->transform();

    // Straight ahead lands in the middle, at its distance; right is right, up is up.
    const Vector3 ahead = cam->WorldToScreenPoint(t->position() + t->forward() * 7.0f, c.screen);
    // For the first case this is (400, 300, 7): x and y are pixels, z is the distance along the
    // view direction.
    ExpectNear(ahead, {c.screen.x / 2, c.screen.y / 2, 7}, 1e-2f);
    const Vector3 right = cam->WorldToScreenPoint(t->position() + t->forward() * 7.0f + t->right(), c.screen);
    const Vector3 up = cam->WorldToScreenPoint(t->position() + t->forward() * 7.0f + t->up(), c.screen);
    EXPECT_GT(right.x, c.screen.x / 2);
    EXPECT_GT(up.y, c.screen.y / 2);
    // A point on the top edge of the view is at the top of the screen.
    const float edge = std::tan(c.fov * kDeg2Rad / 2) * 7.0f;
    // The field of view is vertical, so half the visible height at distance 7 is tan(fov / 2) * 7,
    // about 4.04 for 60 degrees. A point that far up must land at y = 600 on the 800 by 600
    // screen.
    EXPECT_NEAR(cam->WorldToScreenPoint(t->position() + t->forward() * 7.0f + t->up() * edge, c.screen).y, c.screen.y,
                0.05f);

    // Two opposite corners and an inner pixel, each at another depth.
    for (const Vector3 screen : {Vector3(0, 0, 1), Vector3(c.screen.x, c.screen.y, 50), Vector3(123, 45, 3.5f)}) {
      const Vector3 world = cam->ScreenToWorldPoint(screen, c.screen);
      // The allowed error grows with depth: 0.002 at depth 1, 0.1 at depth 50.
      ExpectNear(cam->WorldToScreenPoint(world, c.screen), screen, 2e-3f * std::max(1.0f, screen.z));
      // The ray through a pixel starts on the near plane and passes through its points.
      const Ray ray = cam->ScreenPointToRay({screen.x, screen.y}, c.screen);
      // The dot product with forward keeps only the depth, so the sideways offset of the pixel
      // does not matter.
      EXPECT_NEAR(Dot(ray.origin - t->position(), t->forward()), cam->nearClipPlane, 1e-4f);
      const Vector3 toPoint = Normalized(world - ray.origin);
      // Two unit vectors have a dot product of 1 only when they point the same way.
      EXPECT_NEAR(Dot(toPoint, ray.direction), 1.0f, 1e-5f);
    }
    // The matrices agree with the direct projection.
    const Vector3 p = t->position() + t->forward() * 12.0f + t->right() * 2.0f - t->up();
    // Applied from right to left: world to camera space, then to clip space. The aspect is width
    // over height.
    const Vector4 clip = cam->projectionMatrix(c.screen.x / c.screen.y) * cam->worldToCameraMatrix() * Vector4(p, 1);
    const Vector3 vp = cam->WorldToViewportPoint(p, c.screen);
    // Dividing by w gives -1 to 1; half of that plus 0.5 maps it to the viewport's 0 to 1, with
    // the centre at 0.5.
    EXPECT_NEAR(clip.x / clip.w * 0.5f + 0.5f, vp.x, 1e-4f);
    EXPECT_NEAR(clip.y / clip.w * 0.5f + 0.5f, vp.y, 1e-4f);
    // w carries the view depth, and p was placed 12 units ahead.
    EXPECT_NEAR(clip.w, 12.0f, 1e-3f);
  }
}

TEST(Camera, BehindAndDegenerateInputsStayFinite) {
  Game game;
  auto* cam = game.CreateObject("Cam")->AddComponent<Camera>();
  const Vector3 behind = cam->WorldToScreenPoint({0, 0, -5}, {800, 600});
  EXPECT_LT(behind.z, 0);
  // This point lies beside the camera at depth 0, where a plain perspective division would divide
  // by zero.
  const Vector3 onPlane = cam->WorldToScreenPoint({1, 0, 0}, {800, 600});
  EXPECT_TRUE(std::isfinite(onPlane.x) && std::isfinite(onPlane.y));
  // Combines a view with no opening angle and a screen without size, whose aspect would be 0 / 0.
  cam->fieldOfView = 0;
  const Vector3 zeroScreen = cam->ScreenToWorldPoint({1, 1, 1}, {0, 0});
  EXPECT_TRUE(std::isfinite(zeroScreen.x) && std::isfinite(zeroScreen.y));
}

TEST(Camera, MainIsTheFirstEnabledCameraOnAnActiveTaggedObject) {
  Game game;
  EXPECT_EQ(Camera::main(), nullptr);
  // Each of these three cameras misses one condition: the tag, an active object, or being enabled.
  auto* untagged = game.CreateObject("Untagged")->AddComponent<Camera>();
  GameObject* hidden = game.CreateObject("Hidden");
  hidden->SetTag("MainCamera");
  hidden->AddComponent<Camera>();
  hidden->SetActive(false);
  GameObject* off = game.CreateObject("Off");
  off->SetTag("MainCamera");
  off->AddComponent<Camera>()->SetEnabled(false);
  EXPECT_EQ(Camera::main(), nullptr);
  GameObject* real = game.CreateObject("Real");
  real->SetTag("MainCamera");
  auto* cam = real->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), cam);
  // Naming the game must give the same camera as the call without arguments.
  EXPECT_EQ(Camera::main(game), cam);
  EXPECT_NE(Camera::main(), untagged);
}

}  // namespace
}  // namespace engine::test
