/*
 * Turns a sphere's centre and radius into a Bullet shape, a triangle mesh, a shape key and a
 * volume, with one scale rule for the radius throughout.
 */
#include "engine/physics/SphereCollider.h"

#include <algorithm>

#include "engine/physics/BulletUtil.h"
#include "engine/reflect/Reflect.h"

namespace engine {
namespace {
// Absolute values let mirrored scales work: (1, -3, 2) gives 3, so a radius of 0.5 becomes 1.5.
float MaxAxis(const Vector3& s) { return std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)}); }
}  // namespace

btCollisionShape* SphereCollider::BuildShape(const Vector3& scale, bool) const {
  // The floor keeps a zero radius or scale from producing an empty shape.
  return new btSphereShape(std::max(std::abs(radius) * MaxAxis(scale), 1e-4f));
}

void SphereCollider::AppendScaledTriangles(const Vector3& scale, std::vector<Vector3>& vertices,
                                           std::vector<int>& indices) const {
  AppendRoundedMesh(center * scale, std::abs(radius) * MaxAxis(scale), 0, 1, vertices, indices);
}

void SphereCollider::AppendShapeKey(std::vector<float>& key) const {
  key.insert(key.end(), {center.x, center.y, center.z, radius});
}

float SphereCollider::Volume(const Vector3& scale) const {
  const float r = std::abs(radius) * MaxAxis(scale);
  return 4.0f / 3.0f * kPi * r * r * r;
}

TOVAK_REGISTER(SphereCollider, Collider) {
  t.Field("center", &SphereCollider::center);
  t.Field("radius", &SphereCollider::radius);
}

}  // namespace engine
