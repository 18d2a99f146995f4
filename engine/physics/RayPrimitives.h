#pragma once
// Exact ray tests for the primitive shapes, as free functions without world state (Bullet's
// general convex cast is an iterative solver, several times slower). Internal to the
// physics module, like BulletUtil.h: it pulls in Bullet, so never include it from a public
// header. Defined here, inline: the ray walk calls them for every shape it visits, and a
// call into another file costs it about 2 % (measured with callgrind on physics_bench).
//
// All rays are `from` + t * `delta` with t in [0, 1], in the shape's own frame (centred on
// the shape). A hit gives the entry fraction `t` and the outward unit normal there. A ray
// that starts inside (or on the surface of) the shape reports nothing, as Bullet's own
// test does, and so does a ray that only leaves the shape or a zero-length one.
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

// A sphere of radius `radius` about `center`.
inline bool RaySphere(const btVector3& from, const btVector3& delta, const btVector3& center, float radius, float& t,
                      btVector3& normal) {
  const btVector3 m = from - center;
  const float cc = m.dot(m) - radius * radius;
  if (cc <= 0) return false;  // inside
  const float a = delta.dot(delta);
  const float b = m.dot(delta);
  if (b >= 0) return false;
  const float disc = b * b - a * cc;
  if (disc < 0) return false;
  const float th = (-b - std::sqrt(disc)) / a;
  if (th < 0 || th > 1) return false;
  t = th;
  normal = (m + delta * th).normalized();
  return true;
}

// An axis-aligned box about the origin with half extents `h`.
inline bool RayBox(const btVector3& from, const btVector3& delta, const btVector3& h, float& t, btVector3& normal) {
  float tNear = -BT_LARGE_FLOAT, tFar = BT_LARGE_FLOAT;
  int axis = -1;
  bool inside = true;
  for (int i = 0; i < 3; ++i) {
    if (from[i] < -h[i] || from[i] > h[i]) inside = false;
    if (std::abs(delta[i]) < 1e-12f) {
      if (from[i] < -h[i] || from[i] > h[i]) return false;
      continue;
    }
    float t0 = (-h[i] - from[i]) / delta[i];
    float t1 = (h[i] - from[i]) / delta[i];
    if (t0 > t1) std::swap(t0, t1);
    if (t0 > tNear) {
      tNear = t0;
      axis = i;
    }
    tFar = std::min(tFar, t1);
    if (tNear > tFar) return false;
  }
  if (inside || axis < 0 || tNear < 0 || tNear > 1) return false;
  t = tNear;
  normal = btVector3(0, 0, 0);
  normal[axis] = delta[axis] > 0 ? -1.0f : 1.0f;
  return true;
}

// A capsule about the origin: a core segment of half length `hh` along axis `up` (0..2),
// rounded by `r`.
inline bool RayCapsule(const btVector3& from, const btVector3& delta, int up, float r, float hh, float& t,
                       btVector3& normal) {
  // Inside: closer than r to the core segment.
  {
    btVector3 q(0, 0, 0);
    q[up] = std::max(-hh, std::min(hh, from[up]));
    if ((from - q).length2() <= r * r) return false;
  }
  bool found = false;
  float best = 2;
  btVector3 bestN;
  // The side: a cylinder about the up axis, ignoring that axis.
  btVector3 m = from, d = delta;
  m[up] = 0;
  d[up] = 0;
  const float a = d.dot(d);
  if (a > 1e-12f) {
    const float b = m.dot(d);
    const float cc = m.dot(m) - r * r;
    const float disc = b * b - a * cc;
    if (disc >= 0 && b < 0) {
      const float th = (-b - std::sqrt(disc)) / a;
      const float along = from[up] + delta[up] * th;
      if (th >= 0 && th <= 1 && along >= -hh && along <= hh) {
        found = true;
        best = th;
        bestN = (m + d * th).normalized();
      }
    }
  }
  for (float sgn : {-1.0f, 1.0f}) {
    btVector3 c(0, 0, 0);
    c[up] = sgn * hh;
    float th;
    btVector3 n;
    if (RaySphere(from, delta, c, r, th, n) && th < best) {
      const float along = from[up] + delta[up] * th;
      if (sgn * along >= hh - 1e-5f) {
        found = true;
        best = th;
        bestN = n;
      }
    }
  }
  if (!found) return false;
  t = best;
  normal = bestN;
  return true;
}

// Spheres, boxes (with their margin) and capsules: the shapes RayPrimitive answers.
inline bool IsPrimitive(const btCollisionShape* s) {
  const int type = s->getShapeType();
  return type == SPHERE_SHAPE_PROXYTYPE || type == BOX_SHAPE_PROXYTYPE || type == CAPSULE_SHAPE_PROXYTYPE;
}

// The test above that fits the shape; false for any other shape.
inline bool RayPrimitive(const btCollisionShape* shape, const btVector3& from, const btVector3& delta, float& t,
                         btVector3& normal) {
  switch (shape->getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE:
      return RaySphere(from, delta, btVector3(0, 0, 0), static_cast<const btSphereShape*>(shape)->getRadius(), t,
                       normal);
    case BOX_SHAPE_PROXYTYPE:
      return RayBox(from, delta, static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin(), t, normal);
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto* cap = static_cast<const btCapsuleShape*>(shape);
      return RayCapsule(from, delta, cap->getUpAxis(), cap->getRadius(), cap->getHalfHeight(), t, normal);
    }
    default:
      return false;
  }
}

// Whether the segment `from` + s * `delta`, s in [0, limit], meets the closed box [mn, mx]
// (touching its boundary counts). An axis the segment does not move along needs `from`
// within the box's slab on it.
inline bool SegmentMeetsBox(const btVector3& from, const btVector3& delta, const btVector3& mn, const btVector3& mx,
                            float limit) {
  float t0 = 0, t1 = limit;
  for (int i = 0; i < 3; ++i) {
    if (delta[i] == 0) {
      if (from[i] < mn[i] || from[i] > mx[i]) return false;
      continue;
    }
    float a = (mn[i] - from[i]) / delta[i], b = (mx[i] - from[i]) / delta[i];
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    if (t0 > t1) return false;
  }
  return true;
}

}  // namespace engine
