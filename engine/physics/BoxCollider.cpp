/*
 * Turns a centre and edge lengths into a Bullet box, a triangle mesh, a volume and a shape key.
 * BuildShape leaves the centre out, since shapeCenter reports it separately, while
 * AppendScaledTriangles adds the scaled centre itself. Extents go through an absolute value, so a
 * negative size or scale gives the same extents as a positive one.
 */
#include "engine/physics/BoxCollider.h"

#include <algorithm>

#include "engine/physics/BulletUtil.h"
#include "engine/reflect/Reflect.h"

namespace engine {

btCollisionShape* BoxCollider::BuildShape(const Vector3& scale, bool) const {
  Vector3 half = glm::abs(size * scale) * 0.5f;
  // A zero size or scale on an axis still yields a box 0.001 thick.
  half = glm::max(half, Vector3(5e-4f));
  auto* box = new btBoxShape(ToBt(half));
  // Bullet keeps the margin inside the extents; thin boxes need a thinner one.
  const float minHalf = std::min({half.x, half.y, half.z});
  // A smallest half extent of 0.5 gives the 0.04 cap; 0.01 gives 0.0025.
  box->setMargin(std::min(0.04f, minHalf * 0.25f));
  return box;
}

void BoxCollider::AppendScaledTriangles(const Vector3& scale, std::vector<Vector3>& vertices,
                                        std::vector<int>& indices) const {
  const Vector3 c = center * scale;
  const Vector3 h = glm::abs(size * scale) * 0.5f;
  const int base = static_cast<int>(vertices.size());
  const std::size_t first = indices.size();
  for (int i = 0; i < 8; ++i)
    vertices.push_back(c + Vector3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z));
  // Two triangles per face, corners by bit pattern (x = 1, y = 2, z = 4).
  static const int faces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
  for (const auto& f : faces) {
    for (int k : {f[0], f[1], f[2], f[0], f[2], f[3]}) indices.push_back(base + k);
  }
  // Settles the winding, so the face table only has to list corners in order around each face.
  WindOutward(c, first, vertices, indices);
}

void BoxCollider::AppendShapeKey(std::vector<float>& key) const {
  key.insert(key.end(), {center.x, center.y, center.z, size.x, size.y, size.z});
}

float BoxCollider::Volume(const Vector3& scale) const {
  const Vector3 s = glm::abs(size * scale);
  return s.x * s.y * s.z;
}

TOVAK_REGISTER(BoxCollider, Collider) {
  t.Field("center", &BoxCollider::center);
  t.Field("size", &BoxCollider::size);
}

}  // namespace engine
