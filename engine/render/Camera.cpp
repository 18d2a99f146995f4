/*
 * Picks the main camera and maps points between world, viewport and screen. Both directions take
 * the frustum's shape from Slopes, so they agree with each other, and the projection matrix clamps
 * the field of view the same way. Nothing is cached: each call reads the current fields and
 * transform.
 */
#include "engine/render/Camera.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/runtime/Game.h"

namespace engine {

Camera* Camera::main() {
  Game* g = Game::CurrentOrNull();
  return g ? main(*g) : nullptr;
}

Camera* Camera::main(const Game& game) {
  // With several candidates, the order of this list decides; inactive objects and disabled cameras
  // are passed over and the search goes on.
  for (GameObject* go : game.FindGameObjectsWithTag("MainCamera")) {
    if (!go->activeInHierarchy()) continue;
    for (Camera* c : go->GetComponents<Camera>())
      if (c->enabled()) return c;
  }
  return nullptr;
}

Vector2 Camera::Slopes(const Vector2& screenSize) const {
  // A degenerate screen or field of view still gives finite numbers rather than NaN.
  const float w = screenSize.x > 0 ? screenSize.x : 1.0f;
  const float h = screenSize.y > 0 ? screenSize.y : 1.0f;
  // The clamp keeps the tangent above zero and away from its pole at 90 degrees. For 60 degrees on
  // a 1920 x 1080 screen, ty is tan(30°), about 0.577, and the x slope is about 1.026.
  const float fov = Clamp(fieldOfView, 1e-3f, 179.0f);
  const float ty = std::tan(fov * kDeg2Rad * 0.5f);
  return {ty * (w / h), ty};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world, const Vector2& screenSize) const {
  const Vector3 vp = WorldToViewportPoint(world, screenSize);
  return {vp.x * screenSize.x, vp.y * screenSize.y, vp.z};
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world, const Vector2& screenSize) const {
  const Transform* t = transform();
  // Undoes the camera's position, then its rotation; the transform's scale plays no part.
  const Vector3 v = Inverse(t->rotation()) * (world - t->position());
  const Vector2 s = Slopes(screenSize);
  // On the camera plane itself the point has no projection; keep it finite.
  const float z = std::fabs(v.z) < 1e-6f ? (v.z < 0 ? -1e-6f : 1e-6f) : v.z;
  // Dividing by z times the slope gives -1..1 across the screen, which is then moved to 0..1. The
  // z returned is the true one, without the nudge: check that it is positive, because points
  // behind the camera also get x and y, mirrored.
  return {(v.x / (z * s.x)) * 0.5f + 0.5f, (v.y / (z * s.y)) * 0.5f + 0.5f, v.z};
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen, const Vector2& screenSize) const {
  const Vector2 s = Slopes(screenSize);
  const float w = screenSize.x > 0 ? screenSize.x : 1.0f;
  const float h = screenSize.y > 0 ? screenSize.y : 1.0f;
  // Pixel 1440 of 1920 gives nx = 0.5; at distance 10 with an x slope of 1.026 that is 5.13 units
  // to the right.
  const float nx = screen.x / w * 2.0f - 1.0f;
  const float ny = screen.y / h * 2.0f - 1.0f;
  const Vector3 v(nx * s.x * screen.z, ny * s.y * screen.z, screen.z);
  const Transform* t = transform();
  return t->position() + t->rotation() * v;
}

Ray Camera::ScreenPointToRay(const Vector2& screen, const Vector2& screenSize) const {
  const Vector3 nearPoint = ScreenToWorldPoint({screen.x, screen.y, nearClipPlane}, screenSize);
  // A second point on the same pixel, one unit deeper, so the difference runs along the line of
  // sight. Its length is 1 at the screen centre and grows towards the edges.
  const Vector3 farPoint = ScreenToWorldPoint({screen.x, screen.y, nearClipPlane + 1.0f}, screenSize);
  return Ray(nearPoint, farPoint - nearPoint);
}

Matrix4x4 Camera::worldToCameraMatrix() const {
  const Transform* t = transform();
  // Built from position and rotation only, to match WorldToViewportPoint.
  const Matrix4x4 camToWorld = glm::translate(Matrix4x4(1), t->position()) * glm::mat4_cast(t->rotation());
  return glm::inverse(camToWorld);
}

Matrix4x4 Camera::projectionMatrix(float aspect) const {
  const float fov = Clamp(fieldOfView, 1e-3f, 179.0f);
  return glm::perspectiveLH_NO(fov * kDeg2Rad, aspect > 0 ? aspect : 1.0f, nearClipPlane, farClipPlane);
}

TOVAK_REGISTER(Camera, Component) {
  t.Field("fieldOfView", &Camera::fieldOfView);
  t.Field("nearClipPlane", &Camera::nearClipPlane);
  t.Field("farClipPlane", &Camera::farClipPlane);
  t.Field("depth", &Camera::depth);
  t.Field("clearFlags", &Camera::clearFlags);
  t.Field("backgroundColor", &Camera::backgroundColor);
}

}  // namespace engine
