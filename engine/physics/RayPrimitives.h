#pragma once
// Exact ray tests for the primitive shapes, as free functions without world state (Bullet's
// general convex cast is an iterative solver, several times slower). Internal to the
// physics module, like BulletUtil.h: it names Bullet's vector type, so never include it
// from a public header.
//
// All rays are `from` + t * `delta` with t in [0, 1], in the shape's own frame (centred on
// the shape). A hit gives the entry fraction `t` and the outward unit normal there. A ray
// that starts inside (or on the surface of) the shape reports nothing, as Bullet's own
// test does, and so does a ray that only leaves the shape or a zero-length one.
#include <LinearMath/btVector3.h>

class btCollisionShape;

namespace engine {

// A sphere of radius `radius` about `center`.
bool RaySphere(const btVector3& from, const btVector3& delta, const btVector3& center, float radius, float& t,
               btVector3& normal);
// An axis-aligned box about the origin with these half extents.
bool RayBox(const btVector3& from, const btVector3& delta, const btVector3& halfExtents, float& t, btVector3& normal);
// A capsule about the origin: a core segment of half length `halfHeight` along axis `up`
// (0..2), rounded by `radius`.
bool RayCapsule(const btVector3& from, const btVector3& delta, int up, float radius, float halfHeight, float& t,
                btVector3& normal);

// Spheres, boxes (with their margin) and capsules: the shapes RayPrimitive answers.
bool IsPrimitive(const btCollisionShape* shape);
// The test above that fits the shape; false for any other shape.
bool RayPrimitive(const btCollisionShape* shape, const btVector3& from, const btVector3& delta, float& t,
                  btVector3& normal);

// Whether the segment `from` + s * `delta`, s in [0, limit], meets the closed box [mn, mx]
// (touching its boundary counts). An axis the segment does not move along needs `from`
// within the box's slab on it.
bool SegmentMeetsBox(const btVector3& from, const btVector3& delta, const btVector3& mn, const btVector3& mx,
                     float limit);

}  // namespace engine
