#pragma once
// An oriented box: `size` edge lengths around `center`, both in local units (scaled by the
// transform's lossy scale).
#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider final : public Collider {
 public:
  Vector3 center{0, 0, 0};
  Vector3 size{1, 1, 1};

  btCollisionShape* BuildShape(const Vector3& scale, bool forDynamicBody) const override;
  Vector3 shapeCenter() const override { return center; }
  void AppendScaledTriangles(const Vector3& scale, std::vector<Vector3>& vertices,
                             std::vector<int>& indices) const override;
  void AppendShapeKey(std::vector<float>& key) const override;
  float Volume(const Vector3& scale) const override;
};

}  // namespace engine
