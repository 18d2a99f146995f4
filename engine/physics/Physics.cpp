/*
 * Gives game code static access to physics by forwarding each call to the world that
 * CurrentPhysicsWorld returns, passing the name of the function called. It keeps no state of its
 * own, so settings live in that world and the lookup is repeated on every call. With no world,
 * setters do nothing, queries report no hit or an empty list, and the getters fall back to fixed
 * values. Functions that fill a caller's hit or list reset it before the lookup, so old results do
 * not survive a failed call.
 */
#include "engine/physics/Physics.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

Vector3 Physics::gravity() {
  auto* w = CurrentPhysicsWorld("Physics.gravity");
  // The fallback is a plain constant; a value given to SetGravity while there was no world is not
  // remembered.
  return w ? w->gravity() : Vector3(0, -9.81f, 0);
}
void Physics::SetGravity(const Vector3& g) {
  if (auto* w = CurrentPhysicsWorld("Physics.SetGravity")) w->SetGravity(g);
}
void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (auto* w = CurrentPhysicsWorld("Physics.IgnoreLayerCollision")) w->IgnoreLayerCollision(a, b, ignore);
}
bool Physics::GetIgnoreLayerCollision(int a, int b) {
  auto* w = CurrentPhysicsWorld("Physics.GetIgnoreLayerCollision");
  // No world means no ignored layers, so the answer is false.
  return w && w->GetIgnoreLayerCollision(a, b);
}
void Physics::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
  if (auto* w = CurrentPhysicsWorld("Physics.IgnoreCollision")) w->IgnoreCollision(a, b, ignore);
}
bool Physics::GetIgnoreCollision(const Collider& a, const Collider& b) {
  auto* w = CurrentPhysicsWorld("Physics.GetIgnoreCollision");
  return w && w->GetIgnoreCollision(a, b);
}
bool Physics::queriesHitTriggers() {
  auto* w = CurrentPhysicsWorld("Physics.queriesHitTriggers");
  // Written as !w || so that a missing world reads as true, unlike the w && form used where the
  // fallback is false.
  return !w || w->queriesHitTriggers;
}
void Physics::SetQueriesHitTriggers(bool hit) {
  if (auto* w = CurrentPhysicsWorld("Physics.SetQueriesHitTriggers")) w->queriesHitTriggers = hit;
}
bool Physics::autoSyncTransforms() {
  auto* w = CurrentPhysicsWorld("Physics.autoSyncTransforms");
  // True without a world, as for queriesHitTriggers.
  return !w || w->autoSyncTransforms;
}
void Physics::SetAutoSyncTransforms(bool on) {
  if (auto* w = CurrentPhysicsWorld("Physics.SetAutoSyncTransforms")) w->autoSyncTransforms = on;
}
// Forwards whatever autoSyncTransforms is set to; the flag is not looked at here.
void Physics::SyncTransforms() {
  if (auto* w = CurrentPhysicsWorld("Physics.SyncTransforms")) w->SyncTransforms();
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
  auto* w = CurrentPhysicsWorld("Physics.Raycast");
  // The null stands for the hit record: this overload answers only yes or no.
  return w && w->Raycast(origin, direction, nullptr, maxDistance, layerMask, triggers);
}
bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask, QueryTriggerInteraction triggers) {
  // Must come before the lookup, so that a hit reused from an earlier cast is blank even when
  // there is no world.
  hit = {};
  auto* w = CurrentPhysicsWorld("Physics.Raycast");
  return w && w->Raycast(origin, direction, &hit, maxDistance, layerMask, triggers);
}
std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                            int layerMask, QueryTriggerInteraction triggers) {
  auto* w = CurrentPhysicsWorld("Physics.RaycastAll");
  // Builds a new vector on each call; RaycastNonAlloc fills one that the caller keeps.
  return w ? w->RaycastAll(origin, direction, maxDistance, layerMask, triggers) : std::vector<RaycastHit>{};
}
void Physics::RaycastNonAlloc(std::vector<RaycastHit>& out, const Vector3& origin, const Vector3& direction,
                              float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
  // clear() keeps the vector's capacity, so a list reused every frame stops allocating here once
  // it has grown enough. Earlier contents are lost even without a world.
  out.clear();
  if (auto* w = CurrentPhysicsWorld("Physics.RaycastNonAlloc"))
    w->RaycastAll(origin, direction, maxDistance, layerMask, triggers, out);
}
void Physics::SphereCastNonAlloc(std::vector<RaycastHit>& out, const Vector3& origin, float radius,
                                 const Vector3& direction, float maxDistance, int layerMask,
                                 QueryTriggerInteraction triggers) {
  // Same contract as RaycastNonAlloc: emptied first, then filled by the world.
  out.clear();
  if (auto* w = CurrentPhysicsWorld("Physics.SphereCastNonAlloc"))
    w->SphereCastAll(origin, radius, direction, maxDistance, layerMask, triggers, out);
}
bool Physics::Linecast(const Vector3& start, const Vector3& end, int layerMask, QueryTriggerInteraction triggers) {
  auto* w = CurrentPhysicsWorld("Physics.Linecast");
  return w && w->Linecast(start, end, nullptr, layerMask, triggers);
}
bool Physics::Linecast(const Vector3& start, const Vector3& end, RaycastHit& hit, int layerMask,
                       QueryTriggerInteraction triggers) {
  // Resets the hit first, as in Raycast, so its fields are defaults when no world is there to fill
  // them.
  hit = {};
  auto* w = CurrentPhysicsWorld("Physics.Linecast");
  return w && w->Linecast(start, end, &hit, layerMask, triggers);
}
bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
  // There is no overload without a hit; callers that need only the answer must still pass one, and
  // it is overwritten.
  hit = {};
  auto* w = CurrentPhysicsWorld("Physics.SphereCast");
  return w && w->SphereCast(origin, radius, direction, &hit, maxDistance, layerMask, triggers);
}
std::vector<RaycastHit> Physics::SphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                                               float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
  auto* w = CurrentPhysicsWorld("Physics.SphereCastAll");
  return w ? w->SphereCastAll(origin, radius, direction, maxDistance, layerMask, triggers) : std::vector<RaycastHit>{};
}
bool Physics::CheckSphere(const Vector3& position, float radius, int layerMask, QueryTriggerInteraction triggers) {
  auto* w = CurrentPhysicsWorld("Physics.CheckSphere");
  // False can mean a free spot or no world at all, so it does not prove that a world was asked.
  return w && w->CheckSphere(position, radius, layerMask, triggers);
}
bool Physics::CheckCapsule(const Vector3& start, const Vector3& end, float radius, int layerMask,
                           QueryTriggerInteraction triggers) {
  auto* w = CurrentPhysicsWorld("Physics.CheckCapsule");
  return w && w->CheckCapsule(start, end, radius, layerMask, triggers);
}
std::vector<Collider*> Physics::OverlapSphere(const Vector3& position, float radius, int layerMask,
                                              QueryTriggerInteraction triggers) {
  auto* w = CurrentPhysicsWorld("Physics.OverlapSphere");
  // The list holds plain pointers, which do not keep the colliders alive; do not store it past
  // their destruction.
  return w ? w->OverlapSphere(position, radius, layerMask, triggers) : std::vector<Collider*>{};
}

}  // namespace engine
