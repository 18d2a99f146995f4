/*
 * Keeps a triangle list that level code can fill through the Add methods, and derives the Bullet
 * shape, the baking triangles, the shape key and a volume from it. ValidTriangles filters the
 * indices before either shape or baking triangles are made, so out-of-range ones are not used to
 * read vertices there. BuildShape then picks an empty shape, a convex hull or an exact triangle
 * mesh. The shape key takes the lists unfiltered.
 */
#include "engine/physics/MeshCollider.h"

#include <functional>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/BulletUtil.h"
#include "engine/reflect/Reflect.h"

namespace engine {
namespace {

// Bullet's mesh shape only points at its triangles; this one owns them.
struct MeshHolder {
  std::unique_ptr<btTriangleMesh> mesh;
};
// The holder must stay the first base: bases are constructed in order, so the mesh exists when
// Bullet's constructor reads it, and it is destroyed only after Bullet's part is gone.
class OwnedMeshShape : private MeshHolder, public btBvhTriangleMeshShape {
 public:
  explicit OwnedMeshShape(std::unique_ptr<btTriangleMesh> m)
      : MeshHolder{std::move(m)}, btBvhTriangleMeshShape(mesh.get(), true) {}
};

}  // namespace

// Adds three vertices of its own and shares none with earlier triangles; base has to be read
// before the insert.
void MeshCollider::AddTriangle(const Vector3& a, const Vector3& b, const Vector3& c) {
  const int base = static_cast<int>(vertices.size());
  vertices.insert(vertices.end(), {a, b, c});
  triangles.insert(triangles.end(), {base, base + 1, base + 2});
}

void MeshCollider::AddQuad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d) {
  const int base = static_cast<int>(vertices.size());
  vertices.insert(vertices.end(), {a, b, c, d});
  triangles.insert(triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void MeshCollider::AddBox(const Vector3& center, const Vector3& size) {
  const Vector3 h = glm::abs(size) * 0.5f;
  const int base = static_cast<int>(vertices.size());
  const std::size_t first = triangles.size();
  for (int i = 0; i < 8; ++i)
    vertices.push_back(center + Vector3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z));
  static const int faces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
  for (const auto& f : faces)
    for (int k : {f[0], f[1], f[2], f[0], f[2], f[3]}) triangles.push_back(base + k);
  // Only the triangles added by this call are rewound; those before first keep the winding they
  // were given.
  WindOutward(center, first, vertices, triangles);
}

void MeshCollider::Clear() {
  vertices.clear();
  triangles.clear();
}

void MeshCollider::ValidTriangles(std::vector<int>& out) const {
  // Built from the two list sizes. The final | 1 keeps it non-zero, so it cannot match the initial
  // reportedKey_ of 0.
  const std::size_t key = std::hash<std::size_t>{}(vertices.size() * 1000003u + triangles.size()) | 1u;
  bool reported = reportedKey_ == key;
  auto report = [&](const std::string& what) {
    if (reported) return;
    reported = true;
    reportedKey_ = key;
    Log::Error(Str("MeshCollider on \"", gameObject() ? gameObject()->path() : std::string("?"), "\": ", what));
  };
  if (triangles.size() % 3 != 0) report(Str("triangles has ", triangles.size(), " indices, not a multiple of 3; the rest is left out"));
  const int n = static_cast<int>(vertices.size());
  // Leftover indices never start a triangle: with 7 indices the loop runs for i = 0 and 3, and
  // index 6 is dropped.
  for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
    const int a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
    if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) {
      report(Str("triangle ", i / 3, " has an index outside 0..", n - 1, "; left out"));
      continue;
    }
    out.insert(out.end(), {a, b, c});
  }
}

btCollisionShape* MeshCollider::BuildShape(const Vector3& scale, bool forDynamicBody) const {
  std::vector<int> tris;
  ValidTriangles(tris);
  // Callers still get a shape to own when no triangle is usable, not null.
  if (tris.empty()) return new btEmptyShape();
  if (forDynamicBody) {
    Log::Warning(Str("MeshCollider on \"", gameObject()->path(), "\" is on a dynamic body; its convex hull stands in"));
    auto* hull = new btConvexHullShape();
    // Passing false puts off the bounding box update, which recalcLocalAabb then does once for all
    // points. A vertex shared by several triangles is added once for each use.
    for (int i : tris) hull->addPoint(ToBt(vertices[i] * scale), false);
    hull->recalcLocalAabb();
    return hull;
  }
  auto mesh = std::make_unique<btTriangleMesh>();
  for (std::size_t i = 0; i < tris.size(); i += 3)
    mesh->addTriangle(ToBt(vertices[tris[i]] * scale), ToBt(vertices[tris[i + 1]] * scale),
                      ToBt(vertices[tris[i + 2]] * scale));
  return new OwnedMeshShape(std::move(mesh));
}

void MeshCollider::AppendScaledTriangles(const Vector3& scale, std::vector<Vector3>& out,
                                         std::vector<int>& indices) const {
  std::vector<int> tris;
  ValidTriangles(tris);
  const int base = static_cast<int>(out.size());
  // Copies every vertex, even unused ones, so the indices need only the base offset and no
  // remapping.
  for (const Vector3& v : vertices) out.push_back(v * scale);
  for (int i : tris) indices.push_back(base + i);
}

void MeshCollider::AppendShapeKey(std::vector<float>& key) const {
  key.reserve(key.size() + vertices.size() * 3 + triangles.size() + 2);
  // Each list is preceded by its length, which marks where vertices end and triangles begin.
  key.push_back(static_cast<float>(vertices.size()));
  for (const Vector3& v : vertices) key.insert(key.end(), {v.x, v.y, v.z});
  key.push_back(static_cast<float>(triangles.size()));
  for (int i : triangles) key.push_back(static_cast<float>(i));
}

// Measures the scaled bounding box, not the enclosed space, so open meshes get a volume too. A
// flat 10 by 10 floor counts as 0.01 thick and gives 1.
float MeshCollider::Volume(const Vector3& scale) const {
  if (vertices.empty()) return 1e-6f;
  Vector3 lo = vertices[0] * scale, hi = lo;
  for (const Vector3& v : vertices) {
    lo = glm::min(lo, v * scale);
    hi = glm::max(hi, v * scale);
  }
  const Vector3 d = glm::max(hi - lo, Vector3(1e-2f));
  return d.x * d.y * d.z;
}

TOVAK_REGISTER(MeshCollider, Collider) {
  t.Field("vertices", &MeshCollider::vertices);
  t.Field("triangles", &MeshCollider::triangles);
}

}  // namespace engine
