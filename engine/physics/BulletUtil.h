#pragma once
// Conversions between engine math and Bullet, and the mesh helpers the shapes share.
// Internal to the physics module: only its .cpp files include this (it pulls in Bullet).
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <vector>

#include "engine/math/Math.h"

namespace engine {

inline btVector3 ToBt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
inline Vector3 FromBt(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quaternion FromBt(const btQuaternion& q) { return MakeQuaternion(q.x(), q.y(), q.z(), q.w()); }
inline btTransform ToBt(const Vector3& p, const Quaternion& q) { return btTransform(ToBt(q), ToBt(p)); }
inline bool FiniteVector3(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A sphere (halfLength 0) or capsule around `center`, its straight part along `axis`
// (0..2), as a coarse closed mesh wound outward.
void AppendRoundedMesh(const Vector3& center, float radius, float halfLength, int axis,
                       std::vector<Vector3>& vertices, std::vector<int>& indices);

// Turns each new triangle (from `firstIndex` on) to face away from `inside`; for convex
// shapes, where that decides the outward side.
void WindOutward(const Vector3& inside, std::size_t firstIndex, const std::vector<Vector3>& vertices,
                 std::vector<int>& indices);

// Absolute value per axis, with a floor so that no shape collapses to nothing.
Vector3 SafeScale(const Vector3& scale);

}  // namespace engine
