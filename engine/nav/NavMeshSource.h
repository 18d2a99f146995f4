#pragma once
// World-space triangle soup a navigation mesh is baked from. Triangles are grouped into
// shapes (one per collider); a shape that is closed and convex (a box, a hull) is baked as
// solid, so the floor it stands on is not left walkable inside it.
#include <cstdint>
#include <vector>

#include "engine/math/Math.h"

namespace engine {

struct NavMeshSource {
  struct Shape {
    int firstTriangle = 0;
    int triangleCount = 0;
  };

  std::vector<Vector3> vertices;
  std::vector<int> indices;  // three per triangle, into vertices
  // Ranges of triangles; triangles outside every shape are baked as open surfaces.
  std::vector<Shape> shapes;

  // Appends a mesh as one shape (indices relative to `verts`).
  void AddShape(const std::vector<Vector3>& verts, const std::vector<int>& tris);
  // Appends an oriented box of full extents `size` as one shape.
  void AddBox(const Vector3& center, const Vector3& size, const Quaternion& rotation = IdentityQuaternion());
  int triangleCount() const { return static_cast<int>(indices.size() / 3); }
  bool empty() const { return indices.size() < 3; }
  void Clear();
  // Content hash over vertices, indices and shapes (same input, same hash).
  std::uint64_t Hash() const;
};

}  // namespace engine
