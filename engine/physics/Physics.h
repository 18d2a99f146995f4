#pragma once
// Static facade over the current game's physics world (Game::Current()), and the enums
// and constants game code passes to it. Calls with no current game or no physics world
// are logged and return nothing.
//
// Queries take a layer mask (bit n = layer n; default all) and a trigger option; by
// default (UseGlobal with queriesHitTriggers on) trigger colliders are hit.
//
// Casts that start inside a collider: a ray, line or sphere cast ignores every collider
// that already contains (or, for spheres, overlaps) its starting point and reports only
// surfaces it enters along the way. Use CheckSphere / OverlapSphere to find what the start
// overlaps. Triangle meshes are one-sided for rays: a ray hits a triangle only from the
// front (the side Cross(b - a, c - a) points to); sphere casts meet them from either side.
//
// Hits are sorted nearest first; their pointers stay valid until the next destroy pass.
#include <vector>

#include "engine/math/Math.h"
#include "engine/physics/RaycastHit.h"

namespace engine {

class Collider;

enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

struct Physics {
  static constexpr int kAllLayers = ~0;
  static constexpr float kMaxQueryDistance = 1.0e5f;  // infinite casts stop here

  // ---- World settings ----
  static Vector3 gravity();
  static void SetGravity(const Vector3& g);  // default (0, -9.81, 0)
  // The layer collision matrix (32 × 32, symmetric): ignored pairs neither collide nor
  // raise trigger events. Layers outside 0..31 are logged and ignored.
  static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layerA, int layerB);
  // Per-pair ignore; kept while either collider is disabled or inactive, dropped when one
  // is destroyed.
  static void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
  static bool GetIgnoreCollision(const Collider& a, const Collider& b);
  // What UseGlobal means for triggers (default true: hit them).
  static bool queriesHitTriggers();
  static void SetQueriesHitTriggers(bool hit);
  // Queries bring moved static and kinematic colliders up to date first (default on);
  // off, they see the world as of the last step or SyncTransforms.
  static bool autoSyncTransforms();
  static void SetAutoSyncTransforms(bool on);
  static void SyncTransforms();

  // ---- Queries ----
  static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = kInfinity,
                      int layerMask = kAllLayers, QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance = kInfinity,
                      int layerMask = kAllLayers, QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                            float maxDistance = kInfinity, int layerMask = kAllLayers,
                                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static bool Linecast(const Vector3& start, const Vector3& end, int layerMask = kAllLayers,
                       QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static bool Linecast(const Vector3& start, const Vector3& end, RaycastHit& hit, int layerMask = kAllLayers,
                       QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance = kInfinity, int layerMask = kAllLayers,
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static std::vector<RaycastHit> SphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                                               float maxDistance = kInfinity, int layerMask = kAllLayers,
                                               QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // RaycastAll and SphereCastAll into the caller's list (cleared first; empty without a
  // world): a list kept from one call to the next makes repeated queries allocation-free.
  static void RaycastNonAlloc(std::vector<RaycastHit>& out, const Vector3& origin, const Vector3& direction,
                              float maxDistance = kInfinity, int layerMask = kAllLayers,
                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static void SphereCastNonAlloc(std::vector<RaycastHit>& out, const Vector3& origin, float radius,
                                 const Vector3& direction, float maxDistance = kInfinity, int layerMask = kAllLayers,
                                 QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static bool CheckSphere(const Vector3& position, float radius, int layerMask = kAllLayers,
                          QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // A capsule between the centres of its two end spheres.
  static bool CheckCapsule(const Vector3& start, const Vector3& end, float radius, int layerMask = kAllLayers,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // Colliders touching or inside the sphere, in registration order.
  static std::vector<Collider*> OverlapSphere(const Vector3& position, float radius, int layerMask = kAllLayers,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
};

}  // namespace engine
