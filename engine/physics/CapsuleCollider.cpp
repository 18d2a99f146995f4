/*
 * Reduces the fields and a scale to one radius and one straight middle length, and uses that pair
 * for the Bullet shape, the triangles and the volume, so all three describe the same capsule. The
 * shape key holds the raw fields instead and does not depend on the scale.
 */
#include "engine/physics/CapsuleCollider.h"

#include <algorithm>

#include "engine/physics/BulletUtil.h"
#include "engine/reflect/Reflect.h"

namespace engine {

int CapsuleCollider::axis() const { return direction < 0 ? 0 : (direction > 2 ? 2 : direction); }

// With axis 1 and scale (2, 5, 3), a radius of 0.5 becomes 1.5; the 5 is left to the height.
float CapsuleCollider::ScaledRadius(const Vector3& scale) const {
  const int a = axis();
  float s = 0;
  for (int i = 0; i < 3; ++i)
    if (i != a) s = std::max(s, std::abs(scale[i]));
  return std::max(std::abs(radius) * s, 1e-4f);
}

// Height 2 at axis scale 1 leaves 1 for a scaled radius of 0.5; for 1.5 the difference is -1,
// clamped to 0.
float CapsuleCollider::ScaledCylinderLength(const Vector3& scale) const {
  return std::max(0.0f, std::abs(height * scale[axis()]) - 2 * ScaledRadius(scale));
}

btCollisionShape* CapsuleCollider::BuildShape(const Vector3& scale, bool) const {
  const float r = ScaledRadius(scale);
  const float len = ScaledCylinderLength(scale);
  switch (axis()) {
    case 0: return new btCapsuleShapeX(r, len);
    case 2: return new btCapsuleShapeZ(r, len);
    default: return new btCapsuleShape(r, len);
  }
}

void CapsuleCollider::AppendScaledTriangles(const Vector3& scale, std::vector<Vector3>& vertices,
                                            std::vector<int>& indices) const {
  AppendRoundedMesh(center * scale, ScaledRadius(scale), ScaledCylinderLength(scale) * 0.5f, axis(), vertices,
                    indices);
}

void CapsuleCollider::AppendShapeKey(std::vector<float>& key) const {
  key.insert(key.end(), {center.x, center.y, center.z, radius, height, static_cast<float>(direction)});
}

float CapsuleCollider::Volume(const Vector3& scale) const {
  const float r = ScaledRadius(scale);
  // The two caps together make one full sphere, hence the 4/3 r term.
  return kPi * r * r * (ScaledCylinderLength(scale) + 4.0f / 3.0f * r);
}

TOVAK_REGISTER(CapsuleCollider, Collider) {
  t.Field("center", &CapsuleCollider::center);
  t.Field("radius", &CapsuleCollider::radius);
  t.Field("height", &CapsuleCollider::height);
  t.Field("direction", &CapsuleCollider::direction);
}

}  // namespace engine
