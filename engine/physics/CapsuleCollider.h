#pragma once
// A capsule around `center` along local axis `direction` (0 = X, 1 = Y, 2 = Z). `height` is
// the full length tip to tip; a height below 2 × radius makes it a sphere. Scale: the axis
// scale stretches the height, the larger of the other two the radius.
#include "engine/physics/Collider.h"

namespace engine {

class CapsuleCollider final : public Collider {
 public:
  Vector3 center{0, 0, 0};
  float radius = 0.5f;
  float height = 2.0f;
  int direction = 1;

  // Radius and straight middle length (tip to tip minus both caps) at a scale.
  float ScaledRadius(const Vector3& scale) const;
  float ScaledCylinderLength(const Vector3& scale) const;
  // The axis index after clamping `direction` to 0..2.
  int axis() const;

  btCollisionShape* BuildShape(const Vector3& scale, bool forDynamicBody) const override;
  Vector3 shapeCenter() const override { return center; }
  void AppendScaledTriangles(const Vector3& scale, std::vector<Vector3>& vertices,
                             std::vector<int>& indices) const override;
  void AppendShapeKey(std::vector<float>& key) const override;
  float Volume(const Vector3& scale) const override;
};

}  // namespace engine
