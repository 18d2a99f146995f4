#pragma once
// The physics world of one game (a GameSystem): a Bullet dynamics world holding the live
// colliders, bodies and joints, stepped once per fixed step after every FixedUpdate, with
// the contact callbacks of that step dispatched right after it.
//
// Sync rules: before each step the world reads the transforms of static colliders,
// kinematic bodies and triggers that changed, and teleports dynamic bodies whose transform
// was set by hand; after the step it writes the transforms of dynamic bodies that moved
// (parents before children). Queries (while autoSyncTransforms is on) first read every
// body and trigger, and the static colliders that were created or moved within the last
// second of steps or whose transform, or an ancestor's, changed since the last sync: the
// world watches the chains of static colliders (Transform::SetWatched), so a query sees a
// move made just before it without comparing every static collider. A query made when no
// transform changed since the last sync, as Transform::changeCount() tells, reads nothing.
// Every static collider is compared at each step, after animation (phase 7) and by
// SyncTransforms(). Shape fields, body tuning fields and re-parenting are read at the
// next step; a new collider is built at the next query or step.
//
// Contact callbacks go to every component of each side's object, and of the body's object
// when the collider sits on a child; targets destroyed in the meantime are skipped.
// Enter/Stay/Exit pairs are per collider pair, in a fixed order (by creation), so the same
// inputs give the same calls. Only pairs with a component overriding a contact hook on
// either side are kept: a listener added during a contact hears it begin at the next step. Trigger events need a body (kinematic counts) on one side;
// collision events need a dynamic body on one side.
#include <memory>
#include <vector>

#include "engine/runtime/Game.h"
#include "engine/math/Math.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"

namespace engine {

class Collider;
class Rigidbody;
class CharacterJoint;

class PhysicsWorld final : public GameSystem {
 public:
  explicit PhysicsWorld(Game& game);
  ~PhysicsWorld() override;

  // Phase 4: sync, one Bullet step of `dt`, write-back, contact callbacks.
  void FixedStep(float dt) override;
  // Phase 7, after animation: reads every moved static collider, so that LateUpdate
  // queries see what Update, routines and animation moved.
  void AfterAnimate(float dt) override;

  // ---- Settings ----
  Vector3 gravity() const;
  void SetGravity(const Vector3& g);
  void IgnoreLayerCollision(int a, int b, bool ignore);
  bool GetIgnoreLayerCollision(int a, int b) const;
  // A pair ignore survives deactivation of either collider and ends when either is destroyed.
  void IgnoreCollision(const Collider& a, const Collider& b, bool ignore);
  bool GetIgnoreCollision(const Collider& a, const Collider& b) const;
  bool queriesHitTriggers = true;
  bool autoSyncTransforms = true;
  // Reads moved transforms now (what queries do by themselves while autoSyncTransforms).
  void SyncTransforms();

  // ---- Queries (see Physics.h for the rules) ----
  bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit* hit, float maxDistance, int layerMask,
               QueryTriggerInteraction triggers);
  std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                                     QueryTriggerInteraction triggers);
  bool Linecast(const Vector3& start, const Vector3& end, RaycastHit* hit, int layerMask, QueryTriggerInteraction triggers);
  bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit* hit, float maxDistance,
                  int layerMask, QueryTriggerInteraction triggers);
  std::vector<RaycastHit> SphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                                        float maxDistance, int layerMask, QueryTriggerInteraction triggers);
  bool CheckSphere(const Vector3& position, float radius, int layerMask, QueryTriggerInteraction triggers);
  bool CheckCapsule(const Vector3& start, const Vector3& end, float radius, int layerMask,
                    QueryTriggerInteraction triggers);
  std::vector<Collider*> OverlapSphere(const Vector3& position, float radius, int layerMask,
                                       QueryTriggerInteraction triggers);

  // ---- Counts, for tests and tools ----
  int colliderCount() const;
  int bodyCount() const;
  int jointCount() const;  // constraints currently built
  // Sizes of the world's own bookkeeping, for tests that check nothing grows across scene
  // loads and object churn.
  struct Bookkeeping {
    int ignoredPairs = 0;       // pairs kept by IgnoreCollision
    int ignoringColliders = 0;  // colliders that are in one of those pairs
    int contactPairs = 0;       // pairs touching as of the last step
    int hotColliders = 0;       // static colliders every query re-reads
    int looseColliders = 0;     // static colliders outside the ray tree
    int bulletObjects = 0;      // objects in the Bullet world
    int overlappingPairs = 0;   // Bullet broadphase pairs
  };
  Bookkeeping bookkeeping() const;

  // ---- Used by the components ----
  void Register(Collider& c);
  // `notify`: send the exit calls of its contacts (not from a destructor).
  void Unregister(Collider& c, bool notify = true);
  void Register(Rigidbody& rb);
  void Unregister(Rigidbody& rb);
  void Register(CharacterJoint& j);
  void Unregister(CharacterJoint& j);
  // Drops every ignored pair the collider is in (it is being destroyed).
  void ForgetIgnoredPairsOf(const Collider& c);
  // Body operations (no-ops for bodies not in the world).
  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  // The sphere casts' shared sweep: every hit sorted by distance (at most one unless `all`).
  std::vector<RaycastHit> SweepSphere(const Vector3& origin, float radius, const Vector3& direction, float maxDistance,
                                      int layerMask, QueryTriggerInteraction triggers, bool all);
  std::unique_ptr<Impl> impl_;
};

// The current game's physics world, or null (and a log line naming `caller`).
PhysicsWorld* CurrentPhysicsWorld(const char* caller);

}  // namespace engine
