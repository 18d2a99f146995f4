/*
 * Ties a collider to the game's PhysicsWorld and turns its shape into world-space triangles.
 * Enabling looks the world up and registers; disabling, destroying and deleting leave through the
 * stored world_ pointer. The attached body is searched for in the hierarchy on each call, and
 * static geometry is decided from that. The free functions supply the scale floor, the outward
 * winding and the sphere and capsule mesh.
 */
#include "engine/physics/Collider.h"

#include <algorithm>

#include "engine/runtime/Game.h"
#include "engine/core/Log.h"
#include "engine/physics/BulletUtil.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Reflect.h"

namespace engine {

Collider::~Collider() {
  // Normally gone by OnDisable; a collider deleted without its hooks must still leave.
  if (proxy_ && world_) world_->Unregister(*this, false);
  // Here rather than in OnDestroy, which a collider never switched on does not get (the
  // copies of a pool are made inactive and ignore the player from the start).
  if (ignoresIn_) ignoresIn_->ForgetIgnoredPairsOf(*this);
}

// Starts at the collider's own object and climbs. A disabled Rigidbody is passed over, so an
// enabled one further up can still be the result.
Rigidbody* Collider::attachedRigidbody() const {
  for (const Transform* t = transform(); t; t = t->parent())
    for (const auto& c : t->gameObject()->components())
      if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->enabled()) return rb;
  return nullptr;
}

bool Collider::isStaticGeometry() const {
  return !isTrigger && isActiveAndEnabled() && attachedRigidbody() == nullptr;
}

void Collider::AppendWorldTriangles(std::vector<Vector3>& vertices, std::vector<int>& indices) const {
  const Transform* t = transform();
  std::vector<Vector3> local;
  std::vector<int> localIdx;
  // SafeScale drops signs, so scale (-1, 1, 1) gives the same triangles as (1, 1, 1).
  AppendScaledTriangles(SafeScale(t->lossyScale()), local, localIdx);
  const Vector3 p = t->position();
  const Quaternion q = t->rotation();
  // Local indices start at 0 and must be shifted past the existing vertices: with 8 already there,
  // local index 3 becomes 11.
  const int base = static_cast<int>(vertices.size());
  vertices.reserve(vertices.size() + local.size());
  for (const Vector3& v : local) vertices.push_back(p + q * v);
  indices.reserve(indices.size() + localIdx.size());
  for (int i : localIdx) indices.push_back(base + i);
}

void Collider::OnEnable() {
  if (auto* w = game().Find<PhysicsWorld>()) w->Register(*this);
}

void Collider::OnDisable() {
  if (world_) world_->Unregister(*this);
}

void Collider::OnDestroy() {
  if (world_) world_->Unregister(*this);
}

// ---- Shared mesh helpers ----

Vector3 SafeScale(const Vector3& s) {
  auto f = [](float v) { return std::max(std::abs(v), 1e-4f); };
  return {f(s.x), f(s.y), f(s.z)};
}

void WindOutward(const Vector3& inside, std::size_t firstIndex, const std::vector<Vector3>& vertices,
                 std::vector<int>& indices) {
  for (std::size_t i = firstIndex; i + 2 < indices.size(); i += 3) {
    const Vector3& a = vertices[indices[i]];
    const Vector3& b = vertices[indices[i + 1]];
    const Vector3& c = vertices[indices[i + 2]];
    // Compares the triangle's normal with the direction from the inside point to its centroid.
    // Swapping two corners flips the normal; a degenerate triangle gives 0 and stays as it is.
    if (Dot(Cross(b - a, c - a), (a + b + c) / 3.0f - inside) < 0) std::swap(indices[i + 1], indices[i + 2]);
  }
}

void AppendRoundedMesh(const Vector3& center, float radius, float halfLength, int axis,
                       std::vector<Vector3>& vertices, std::vector<int>& indices) {
  constexpr int kSegments = 8;
  constexpr int kRings = 6;  // latitude bands, pole to pole; the equator splits for a capsule
  const int base = static_cast<int>(vertices.size());
  const std::size_t firstIndex = indices.size();
  // Built with the straight part along Y, then the axes are swapped into place.
  auto place = [&](Vector3 v) {
    // Both cases are quarter turns, not mirrorings: (0, 1, 0) goes to (1, 0, 0) for axis 0 and to
    // (0, 0, -1) for axis 2.
    if (axis == 0) v = Vector3(v.y, -v.x, v.z);
    else if (axis == 2) v = Vector3(v.x, v.z, -v.y);
    return center + v;
  };
  std::vector<std::vector<int>> rings;
  vertices.push_back(place({0, radius + halfLength, 0}));
  const int top = base;
  for (int r = 1; r < kRings; ++r) {
    const float phi = kPi * static_cast<float>(r) / kRings;  // from the top pole
    const float y = radius * std::cos(phi);
    const float ring = radius * std::sin(phi);
    // The equator is r = 3. A capsule gets it twice, at +halfLength and -halfLength, and the band
    // between the copies is the straight side. That makes 6 rings and 50 vertices, against 5 rings
    // and 42 for a sphere.
    const int copies = (r * 2 == kRings && halfLength > 0) ? 2 : 1;
    for (int k = 0; k < copies; ++k) {
      const float offset = (r * 2 < kRings || (copies == 2 && k == 0)) ? halfLength : -halfLength;
      std::vector<int> ids;
      for (int s = 0; s < kSegments; ++s) {
        const float th = 2 * kPi * static_cast<float>(s) / kSegments;
        ids.push_back(static_cast<int>(vertices.size()));
        vertices.push_back(place({ring * std::cos(th), y + offset, ring * std::sin(th)}));
      }
      rings.push_back(std::move(ids));
    }
  }
  vertices.push_back(place({0, -radius - halfLength, 0}));
  const int bottom = static_cast<int>(vertices.size()) - 1;
  auto tri = [&](int a, int b, int c) {
    indices.push_back(a);
    indices.push_back(b);
    indices.push_back(c);
  };
  for (int s = 0; s < kSegments; ++s) tri(top, rings.front()[s], rings.front()[(s + 1) % kSegments]);
  // Joins each ring to the next with two triangles per segment; the modulo closes the ring from
  // segment 7 back to 0.
  for (std::size_t r = 0; r + 1 < rings.size(); ++r)
    for (int s = 0; s < kSegments; ++s) {
      const int n = (s + 1) % kSegments;
      tri(rings[r][s], rings[r + 1][s], rings[r + 1][n]);
      tri(rings[r][s], rings[r + 1][n], rings[r][n]);
    }
  for (int s = 0; s < kSegments; ++s) tri(bottom, rings.back()[(s + 1) % kSegments], rings.back()[s]);
  WindOutward(center, firstIndex, vertices, indices);
}

TOVAK_REGISTER(Collider, Component) {
  t.Field("isTrigger", &Collider::isTrigger);
  t.ReadOnly("attachedRigidbody", &Collider::attachedRigidbody);
  t.ReadOnly("isStaticGeometry", &Collider::isStaticGeometry);
}

}  // namespace engine
