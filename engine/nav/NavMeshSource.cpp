#include "engine/nav/NavMeshSource.h"

#include <cstring>

#include "engine/core/Log.h"

namespace engine {

void NavMeshSource::AddShape(const std::vector<Vector3>& verts, const std::vector<int>& tris) {
  const int base = static_cast<int>(vertices.size());
  Shape shape;
  shape.firstTriangle = triangleCount();
  vertices.insert(vertices.end(), verts.begin(), verts.end());
  // A triangle naming a corner outside this mesh would silently take one from another
  // shape: it is dropped here, as is a trailing partial triangle.
  const int n = static_cast<int>(verts.size());
  int dropped = 0;
  for (std::size_t t = 0; t + 2 < tris.size(); t += 3) {
    const int a = tris[t], b = tris[t + 1], c = tris[t + 2];
    if (a < 0 || a >= n || b < 0 || b >= n || c < 0 || c >= n) {
      ++dropped;
      continue;
    }
    indices.insert(indices.end(), {a + base, b + base, c + base});
  }
  if (dropped) Log::Warning(Str("navmesh source: ", dropped, " triangle(s) with corners outside their mesh dropped"));
  shape.triangleCount = triangleCount() - shape.firstTriangle;
  if (shape.triangleCount > 0) shapes.push_back(shape);
}

void NavMeshSource::AddBox(const Vector3& center, const Vector3& size, const Quaternion& rotation) {
  const Vector3 h = size * 0.5f;
  std::vector<Vector3> v;
  v.reserve(8);
  for (int i = 0; i < 8; ++i) {
    Vector3 corner((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
    v.push_back(center + rotation * corner);
  }
  // Outward faces, each as two triangles with the same winding seen from outside.
  static const int kTris[] = {
      0, 2, 3, 0, 3, 1,  // -Z
      4, 5, 7, 4, 7, 6,  // +Z
      0, 4, 6, 0, 6, 2,  // -X
      1, 3, 7, 1, 7, 5,  // +X
      0, 1, 5, 0, 5, 4,  // -Y
      2, 6, 7, 2, 7, 3,  // +Y
  };
  AddShape(v, std::vector<int>(std::begin(kTris), std::end(kTris)));
}

void NavMeshSource::Clear() {
  vertices.clear();
  indices.clear();
  shapes.clear();
}

std::uint64_t NavMeshSource::Hash() const {
  // FNV-1a over the raw bytes: the bake is a pure function of exactly these values.
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) {
      h ^= p[i];
      h *= 1099511628211ull;
    }
  };
  const std::uint64_t counts[] = {vertices.size(), indices.size(), shapes.size()};
  mix(counts, sizeof counts);
  for (const Vector3& v : vertices) mix(&v.x, sizeof(float) * 3);
  if (!indices.empty()) mix(indices.data(), indices.size() * sizeof(int));
  for (const Shape& s : shapes) {
    mix(&s.firstTriangle, sizeof s.firstTriangle);
    mix(&s.triangleCount, sizeof s.triangleCount);
  }
  return h;
}

}  // namespace engine
