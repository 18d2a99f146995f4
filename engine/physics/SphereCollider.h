#pragma once
// A sphere of `radius` around `center`. Under non-uniform scale the largest axis scales
// the radius (the shape stays a sphere).
#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider final : public Collider {
 public:
  Vector3 center{0, 0, 0};
  float radius = 0.5f;

  btCollisionShape* BuildShape(const Vector3& scale, bool forDynamicBody) const override;
  Vector3 shapeCenter() const override { return center; }
  void AppendScaledTriangles(const Vector3& scale, std::vector<Vector3>& vertices,
                             std::vector<int>& indices) const override;
  void AppendShapeKey(std::vector<float>& key) const override;
  float Volume(const Vector3& scale) const override;
};

}  // namespace engine
