#pragma once
// Triangle geometry for levels: `vertices` (local units) and `triangles` (three indices
// per triangle into `vertices`). Static and kinematic use is exact; on a dynamic body the
// mesh stands in as its convex hull (Bullet does not move concave meshes), with a warning.
// Triangles with an index out of range are content errors: reported once and left out.
#include "engine/physics/Collider.h"

namespace engine {

class MeshCollider final : public Collider {
 public:
  std::vector<Vector3> vertices;
  std::vector<int> triangles;

  // ---- Builders for level geometry; each appends to the lists ----
  // An axis-aligned box (outward-facing, 12 triangles).
  void AddBox(const Vector3& center, const Vector3& size);
  // A quad a-b-c-d as two triangles (a, b, c) and (a, c, d).
  void AddQuad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d);
  void AddTriangle(const Vector3& a, const Vector3& b, const Vector3& c);
  void Clear();

  btCollisionShape* BuildShape(const Vector3& scale, bool forDynamicBody) const override;
  Vector3 shapeCenter() const override { return Vector3(0); }
  void AppendScaledTriangles(const Vector3& scale, std::vector<Vector3>& vertices,
                             std::vector<int>& indices) const override;
  void AppendShapeKey(std::vector<float>& key) const override;
  float Volume(const Vector3& scale) const override;

 private:
  // Index triples that are in range; reports the first bad one once per change.
  void ValidTriangles(std::vector<int>& out) const;
  mutable std::size_t reportedKey_ = 0;
};

}  // namespace engine
