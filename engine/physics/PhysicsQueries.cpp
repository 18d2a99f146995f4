// The queries of the physics world: rays (through its own query trees, with the exact tests
// of RayPrimitives.h for the primitive shapes), sphere sweeps and overlap tests.
#include <algorithm>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/RayPrimitives.h"

namespace engine {
namespace {

// Which colliders a query may report.
struct QueryFilter {
  const PhysicsWorld::Impl* impl;
  // One bit per layer; ~0 stands for every layer and spares Accept the game object lookup.
  int mask;
  bool triggers;
  // Before any shape test: a body is worth testing when one of its parts may be reported
  // (a hit on a compound is then resolved to its part and checked again).
  bool AcceptObject(const btCollisionObject* o) const {
    if (o->getUserIndex() == kTagBody) {
      // One acceptable part is enough to let the whole body through, so a collector must still
      // call Accept on the part that was really hit.
      for (const ColliderProxy* p : static_cast<const BodyProxy*>(o->getUserPointer())->parts)
        if (Accept(p)) return true;
      return false;
    }
    if (o->getUserIndex() != kTagCollider) return false;
    return Accept(static_cast<const ColliderProxy*>(o->getUserPointer()));
  }
  bool Accept(const ColliderProxy* p) const {
    if (!p) return false;
    if (p->trigger && !triggers) return false;
    if (mask == ~0) return true;
    const int layer = p->collider->gameObject()->layer();
    // The unsigned cast keeps the shift well behaved when bit 31 is set and the int is negative.
    // Mask 0x20 with layer 5 gives 1, with layer 4 it gives 2, whose low bit is 0.
    return (static_cast<unsigned>(mask) >> layer) & 1u;
  }
};

struct Candidate {
  ColliderProxy* proxy;
  // Position along the query path from 0 at its start to 1 at its end; MakeHit turns it into a
  // distance. The normal and point beside it are in world space.
  float fraction;
  Vector3 normal;
  Vector3 point;
};

// Keeps the nearest hit of each collider (all) or the nearest overall.
void Keep(std::vector<Candidate>& hits, bool all, const Candidate& c) {
  if (!all) {
    // On a tie the collider registered first wins, whatever order the objects came in.
    if (hits.empty()) hits.push_back(c);
    else if (c.fraction < hits[0].fraction || (c.fraction == hits[0].fraction && c.proxy->order < hits[0].proxy->order))
      hits[0] = c;
    return;
  }
  for (Candidate& h : hits)
    if (h.proxy == c.proxy) {
      // A mesh can report several triangles for one ray. With hits at 0.6 and then 0.3 the entry
      // is replaced, so the list still holds the collider once.
      if (c.fraction < h.fraction) h = c;
      return;
    }
  hits.push_back(c);
}

// Gathers ray hits from two sources, the exact primitive tests in RayWalker and Bullet's
// rayTestSingle, so both pass through the same part lookup and filter. m_closestHitFraction is the
// shared bound that lets the tree walks and shape tests skip whatever lies farther away.
struct RayCollector final : btCollisionWorld::RayResultCallback {
  RayCollector(QueryFilter f, bool a, const btVector3& from, const btVector3& to) : filter(f), all(a), from_(from), to_(to) {
    // Triangles struck from behind give no hit, so a ray starting inside a mesh passes out through
    // its faces.
    m_flags |= btTriangleRaycastCallback::kF_FilterBackfaces;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.AcceptObject(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    // Shape info is absent when the object is not split into children or triangles; -1 tells
    // Resolve that there is no index to use.
    const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    const int part = r.m_localShapeInfo ? r.m_localShapeInfo->m_shapePart : -1;
    ColliderProxy* p = filter.impl->Resolve(r.m_collisionObject, index, part);
    // A rejected hit must leave the bound alone, or an ignored part would hide acceptable
    // colliders behind it.
    if (!filter.Accept(p)) return m_closestHitFraction;
    // A local normal only needs the object's rotation, since a direction is not affected by its
    // position.
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    const Candidate c{p, r.m_hitFraction, Normalized(FromBt(n)), FromBt(from_.lerp(to_, r.m_hitFraction))};
    if (all) {
      // The bound stays at its initial 1 in this mode, because lowering it would cull colliders
      // behind the first one.
      Keep(hits, true, c);
      return m_closestHitFraction;
    }
    // The nearest hit alone needs no list (a ray per agent per poll must not allocate).
    if (!any || c.fraction < nearest.fraction) nearest = c;
    any = true;
    m_collisionObject = r.m_collisionObject;
    // Lowering the bound makes later tests stop at this hit: after one at 0.4, a shape entered at
    // 0.7 is not reported any more.
    m_closestHitFraction = nearest.fraction;
    return m_closestHitFraction;
  }
  QueryFilter filter;
  bool all;
  btVector3 from_, to_;
  std::vector<Candidate> hits;  // all: one per collider
  Candidate nearest{};          // otherwise: the nearest, when `any`
  bool any = false;
};

// Tests one object against the ray, with the exact tests of RayPrimitives.h where the shape allows.
struct RayWalker {
  // rayTestSingle takes its end points as transforms, so they are built once here and reused for
  // each object the walk visits.
  RayWalker(const btVector3& from, const btVector3& to, RayCollector& c) : from_(from), to_(to), collector(c) {
    fromT.setIdentity();
    fromT.setOrigin(from);
    toT.setIdentity();
    toT.setOrigin(to);
  }
  void Visit(btCollisionObject* obj) {
    // Nothing can be nearer than a hit at the very start. When all hits are wanted the bound stays
    // at 1 and this does not trigger.
    if (collector.m_closestHitFraction == 0) return;
    if (!collector.needsCollision(obj->getBroadphaseHandle())) return;
    const btCollisionShape* shape = obj->getCollisionShape();
    if (IsPrimitive(shape)) {
      // The ray moves into the object's space instead of the shape into the world's. A rigid
      // transform keeps proportions along the segment, so t can be compared directly with the
      // world-space fraction.
      const btTransform inv = obj->getWorldTransform().inverse();
      const btVector3 lf = inv * from_;
      float t;
      btVector3 n;
      if (RayPrimitive(shape, lf, inv * to_ - lf, t, n) && t < collector.m_closestHitFraction) {
        // The normal is still in object space, hence the false below, which makes addSingleResult
        // rotate it.
        btCollisionWorld::LocalRayResult r(obj, nullptr, n, t);
        collector.addSingleResult(r, false);
      }
    } else {
      // Compounds, meshes and other shapes go to Bullet, which calls the collector's
      // addSingleResult itself for what it hits.
      btCollisionWorld::rayTestSingle(fromT, toT, obj, shape, obj->getWorldTransform(), collector);
    }
  }
  btVector3 from_, to_;
  btTransform fromT, toT;
  RayCollector& collector;
};

// Every object the ray may meet, through the world's query trees.
void WalkRay(PhysicsWorld::Impl& m, const btVector3& from, const btVector3& to, RayCollector& collector) {
  // Has to come first: it may rebuild the trees, and with them it empties or keeps the loose list
  // walked below.
  m.PrepareRayTrees();
  RayWalker walker(from, to, collector);
  const btVector3 delta = to - from;
  // Read again through the reference each time it is called, so a hit found in the static tree
  // already shortens the loose scan and the moving tree walk.
  auto best = [&] { return collector.m_closestHitFraction; };
  m.staticTree.Walk(from, delta, [&](btCollisionObject* o) { walker.Visit(o); }, best);
  // Colliders without a body that were taken out of the static tree since its last build; each is
  // checked against its current broadphase box.
  for (ColliderProxy* p : m.loose) {
    const btBroadphaseProxy* bp = p->object->getBroadphaseHandle();
    if (SegmentMeetsBox(from, delta, bp->m_aabbMin, bp->m_aabbMax, best())) walker.Visit(p->object.get());
  }
  m.movingTree.Walk(from, delta, [&](btCollisionObject* o) { walker.Visit(o); }, best);
}

struct SweepCollector final : btCollisionWorld::ConvexResultCallback {
  // The skip list holds the colliders the sphere already overlaps at its start, which SweepSphere
  // gathers beforehand.
  SweepCollector(QueryFilter f, bool a, std::vector<ColliderProxy*> skip) : filter(f), all(a), skip_(std::move(skip)) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.AcceptObject(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    const int part = r.m_localShapeInfo ? r.m_localShapeInfo->m_shapePart : -1;
    ColliderProxy* p = filter.impl->Resolve(r.m_hitCollisionObject, index, part);
    // Skipped and filtered colliders return the old bound, so touching one at the start does not
    // end the sweep.
    if (!filter.Accept(p) || std::find(skip_.begin(), skip_.end(), p) != skip_.end()) return m_closestHitFraction;
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    Keep(hits, all, {p, r.m_hitFraction, Normalized(FromBt(n)), FromBt(r.m_hitPointLocal)});
    // Keep has just stored a hit, so hits[0] exists and is the nearest so far. In the other mode
    // the bound stays at 1 and the sweep goes on to its end.
    if (!all) m_closestHitFraction = hits[0].fraction;
    return m_closestHitFraction;
  }
  QueryFilter filter;
  bool all;
  std::vector<ColliderProxy*> skip_;
  std::vector<Candidate> hits;
};

// Every object a sphere swept from `from` to `to` may meet, through the query trees, nearest
// box first: once the nearest hit is known, objects whose boxes the sphere reaches only
// beyond it are not tested.
void WalkSweep(PhysicsWorld::Impl& m, btSphereShape& sphere, float radius, const btVector3& from, const btVector3& to,
               SweepCollector& collector) {
  m.PrepareRayTrees();
  // A sphere looks the same in any orientation, so identity rotations at both ends describe the
  // sweep fully.
  const btTransform fromT(btQuaternion::getIdentity(), from), toT(btQuaternion::getIdentity(), to);
  const btVector3 delta = to - from;
  auto visit = [&](btCollisionObject* o) {
    if (collector.m_closestHitFraction == 0 || !collector.needsCollision(o->getBroadphaseHandle())) return;
    // Bullet sweeps the sphere against this one object and hands its hits to the collector; the
    // final 0 is the allowed penetration.
    btCollisionWorld::objectQuerySingle(&sphere, fromT, toT, o, o->getCollisionShape(), o->getWorldTransform(),
                                        collector, 0);
  };
  auto best = [&] { return collector.all ? 1.0f : collector.m_closestHitFraction; };
  m.staticTree.Walk(from, delta, visit, best, radius);
  // Growing each box by the radius turns the sphere test into a segment test on the centre's path.
  // With radius 0.5 a side spanning 2 to 3 becomes 1.5 to 3.5. Corners are overestimated, which
  // costs an extra shape test but misses nothing.
  const btVector3 grow(radius, radius, radius);
  for (ColliderProxy* p : m.loose) {
    const btBroadphaseProxy* bp = p->object->getBroadphaseHandle();
    if (SegmentMeetsBox(from, delta, bp->m_aabbMin - grow, bp->m_aabbMax + grow, best())) visit(p->object.get());
  }
  m.movingTree.Walk(from, delta, visit, best, radius);
}

struct OverlapCollector final : btCollisionWorld::ContactResultCallback {
  OverlapCollector(QueryFilter f, const btCollisionObject* probe, bool first) : filter(f), probe_(probe), first_(first) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    // When one collider is enough, the remaining objects are turned away before their shapes are
    // tested.
    if (first_ && !found.empty()) return false;
    return filter.AcceptObject(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int part0, int index0,
                           const btCollisionObjectWrapper* w1, int part1, int index1) override {
    // Bullet also reports points that are close but still apart, with a positive distance. Only
    // touching or penetrating ones count, with a small tolerance for rounding.
    if (cp.getDistance() > 1e-4f) return 0;
    // Bullet may hand over the two objects in either order, so the probe is recognised by address
    // and the index and part are taken from the other side.
    const bool probeIs0 = w0->getCollisionObject() == probe_;
    const btCollisionObjectWrapper* other = probeIs0 ? w1 : w0;
    ColliderProxy* p = filter.impl->Resolve(other->getCollisionObject(), probeIs0 ? index1 : index0,
                                            probeIs0 ? part1 : part0);
    // One collider can yield many contact points, so it is added only the first time.
    if (filter.Accept(p) && std::find(found.begin(), found.end(), p) == found.end()) found.push_back(p);
    return 0;
  }
  QueryFilter filter;
  const btCollisionObject* probe_;
  bool first_;
  std::vector<ColliderProxy*> found;
};

}  // namespace

// ================================================================ Impl: query trees

void PhysicsWorld::Impl::Loosen(ColliderProxy& p) {
  // The tree is not rebuilt for one collider: its slot is emptied and rays scan it from the loose
  // list until the next build. Repeated calls leave a single entry, guarded by inLoose.
  if (p.inTree) staticTree.Forget(p.treeSlot);
  p.inTree = false;
  if (!p.inLoose) {
    loose.push_back(&p);
    p.inLoose = true;
  }
}

void PhysicsWorld::Impl::PrepareRayTrees() {
  // The loose list is scanned linearly, so at more than 64 entries the tree is rebuilt to take
  // them in again.
  if (staticTreeDirty || loose.size() > 64) {
    // A buffer shared by both builds, kept in the world so that its capacity is reused from one
    // rebuild to the next.
    std::vector<QueryTree::Item>& items = treeItems;
    items.clear();
    items.reserve(colliders.size());
    for (auto& cp : colliders) {
      ColliderProxy& p = *cp;
      // Colliders with a body belong to the moving tree, through the body itself or its riders.
      if (!p.object || p.body) continue;
      const btBroadphaseProxy* bp = p.object->getBroadphaseHandle();
      items.push_back({bp->m_aabbMin, bp->m_aabbMax, p.object.get()});
      p.inTree = true;
      // Provisional, as Build may put the item elsewhere; the slot pass after it stores the final
      // one, which Loosen depends on.
      p.treeSlot = static_cast<int>(items.size()) - 1;
      p.inLoose = false;
    }
    loose.clear();
    staticTree.Build(items);
    staticTreeDirty = false;
    // Building reorders the items; each collider learns where it went.
    staticTree.ForEachSlot([](int slot, btCollisionObject* o) { static_cast<ColliderProxy*>(o->getUserPointer())->treeSlot = slot; });
  }
  // Refits are cheap but loosen the tree as bodies wander; rebuild a few times a second.
  constexpr int kRefitsPerRebuild = 16;
  // Dirty forces a rebuild, while stale alone is settled by a refit. After 16 refits in a row the
  // next stale query rebuilds instead and the count starts again at 0.
  if (!movingTreeDirty && movingTreeStale && movingTreeRefits < kRefitsPerRebuild) {
    movingTree.Refit();
    ++movingTreeRefits;
    movingTreeStale = false;
  } else if (movingTreeDirty || movingTreeStale) {
    std::vector<QueryTree::Item>& items = treeItems;
    items.clear();
    for (auto& bp : bodies) {
      // A body outside the Bullet world has no broadphase handle to read a box from.
      if (bp->body->isInWorld()) {
        const btBroadphaseProxy* h = bp->body->getBroadphaseHandle();
        items.push_back({h->m_aabbMin, h->m_aabbMax, bp->body.get()});
      }
      // Riders are colliders of the body with a collision object of their own, so each needs its
      // own box and entry.
      for (ColliderProxy* r : bp->riders) {
        const btBroadphaseProxy* h = r->object->getBroadphaseHandle();
        items.push_back({h->m_aabbMin, h->m_aabbMax, r->object.get()});
      }
    }
    movingTree.Build(items);
    movingTreeDirty = movingTreeStale = false;
    movingTreeRefits = 0;
  }
}


// ================================================================ PhysicsWorld: queries

// ---- Queries ----

namespace {
bool HitTriggers(const PhysicsWorld& w, QueryTriggerInteraction q) {
  // An explicit Collide overrides the world's setting, UseGlobal follows it, and any other value
  // leaves triggers out.
  return q == QueryTriggerInteraction::Collide || (q == QueryTriggerInteraction::UseGlobal && w.queriesHitTriggers);
}

RaycastHit MakeHit(const Candidate& c, float length) {
  RaycastHit h;
  h.collider = c.proxy->collider;
  h.point = c.point;
  h.normal = c.normal;
  // A fraction of 0.25 on a cast of length 20 gives a distance of 5.
  h.distance = c.fraction * length;
  h.rigidbody = c.proxy->body ? c.proxy->body->rb : nullptr;
  // A collider on a body reports the body's transform, not its own, which may be that of a child
  // object.
  h.transform = h.rigidbody ? h.rigidbody->transform() : h.collider->transform();
  return h;
}

std::vector<RaycastHit> SortedHits(std::vector<Candidate>& hits, float length) {
  std::sort(hits.begin(), hits.end(), [](const Candidate& x, const Candidate& y) {
    // The trees decide the order in which hits arrive, and std::sort does not preserve it for
    // equal keys. Falling back to registration order gives tied hits a fixed sequence.
    return x.fraction != y.fraction ? x.fraction < y.fraction : x.proxy->order < y.proxy->order;
  });
  std::vector<RaycastHit> out;
  out.reserve(hits.size());
  for (const Candidate& c : hits) out.push_back(MakeHit(c, length));
  return out;
}

}  // namespace

static bool CastSetup(const Vector3& origin, const Vector3& direction, float maxDistance, Vector3& dir, float& length) {
  dir = Normalized(direction);
  // Clamping lets callers pass infinity, which would otherwise turn the end point into infinite or
  // NaN coordinates.
  length = std::min(maxDistance, Physics::kMaxQueryDistance);
  // A normalised vector has a squared length near 1, so 0.5 merely separates it from one left at
  // zero. NaN in the direction or distance fails these comparisons too.
  return FiniteVector3(origin) && SqrMagnitude(dir) > 0.5f && length > 0;
}

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit* hit, float maxDistance,
                           int layerMask, QueryTriggerInteraction triggers) {
  Vector3 dir;
  float length;
  if (!CastSetup(origin, direction, maxDistance, dir, length)) return false;
  // Pending colliders are built before transforms are synced, and both come before the walk, whose
  // trees take their boxes from the broadphase.
  impl_->BuildPending();
  if (autoSyncTransforms) impl_->SyncForQuery(false);
  const btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
  RayCollector cb({impl_.get(), layerMask, HitTriggers(*this, triggers)}, false, from, to);
  WalkRay(*impl_, from, to, cb);
  if (!cb.any) return false;
  // The hit pointer is optional; it is left untouched when nothing was hit.
  if (hit) *hit = MakeHit(cb.nearest, length);
  return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                                 int layerMask, QueryTriggerInteraction triggers) {
  Vector3 dir;
  float length;
  if (!CastSetup(origin, direction, maxDistance, dir, length)) return {};
  impl_->BuildPending();
  if (autoSyncTransforms) impl_->SyncForQuery(false);
  const btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
  RayCollector cb({impl_.get(), layerMask, HitTriggers(*this, triggers)}, true, from, to);
  WalkRay(*impl_, from, to, cb);
  // The collector holds one entry per collider in the order of discovery, so sorting happens only
  // here.
  return SortedHits(cb.hits, length);
}

bool PhysicsWorld::Linecast(const Vector3& start, const Vector3& end, RaycastHit* hit, int layerMask,
                            QueryTriggerInteraction triggers) {
  const float length = Distance(start, end);
  // Coinciding end points give no direction to cast along; written as a negation, the test also
  // turns away a NaN length.
  if (!(length > 0)) return false;
  // Passing the segment's length as the maximum distance keeps the ray from reaching past the end
  // point.
  return Raycast(start, end - start, hit, length, layerMask, triggers);
}

std::vector<RaycastHit> PhysicsWorld::SweepSphere(const Vector3& origin, float radius, const Vector3& direction,
                                                  float maxDistance, int layerMask, QueryTriggerInteraction triggers,
                                                  bool all) {
  Vector3 dir;
  float length;
  if (!CastSetup(origin, direction, maxDistance, dir, length) || !(radius > 0)) return {};
  impl_->BuildPending();
  if (autoSyncTransforms) impl_->SyncForQuery(false);
  // What the sphere overlaps where it starts is not a hit (see Physics.h).
  std::vector<ColliderProxy*> skip;
  // The same mask and trigger rule is used as for the sweep. Exclusion is per collider, so a mesh
  // touched at the start is left out even where the sphere would meet it again farther on.
  for (Collider* c : OverlapSphere(origin, radius, layerMask, triggers)) skip.push_back(c->proxy_);
  btSphereShape sphere(radius);
  SweepCollector cb({impl_.get(), layerMask, HitTriggers(*this, triggers)}, all, std::move(skip));
  WalkSweep(*impl_, sphere, radius, ToBt(origin), ToBt(origin + dir * length), cb);
  // With all false, Keep has left at most one candidate, so the result has zero or one element.
  return SortedHits(cb.hits, length);
}

bool PhysicsWorld::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit* hit,
                              float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
  std::vector<RaycastHit> hits = SweepSphere(origin, radius, direction, maxDistance, layerMask, triggers, false);
  if (hits.empty()) return false;
  if (hit) *hit = hits.front();
  return true;
}

std::vector<RaycastHit> PhysicsWorld::SphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                                                    float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
  return SweepSphere(origin, radius, direction, maxDistance, layerMask, triggers, true);
}

namespace {
std::vector<ColliderProxy*> Overlaps(PhysicsWorld::Impl& m, btCollisionShape& shape, const btTransform& pose,
                                     QueryFilter filter, bool firstOnly) {
  // A temporary object that is not added to the world; its address is what lets the collector tell
  // the two sides of a contact apart.
  btCollisionObject probe;
  probe.setCollisionShape(&shape);
  probe.setWorldTransform(pose);
  OverlapCollector cb(filter, &probe, firstOnly);
  m.world->contactTest(&probe, cb);
  // Registration order makes the result independent of the order in which the broadphase offers
  // the objects.
  std::sort(cb.found.begin(), cb.found.end(), [](auto* x, auto* y) { return x->order < y->order; });
  return cb.found;
}
}  // namespace

bool PhysicsWorld::CheckSphere(const Vector3& position, float radius, int layerMask, QueryTriggerInteraction triggers) {
  if (!FiniteVector3(position) || !(radius > 0)) return false;
  impl_->BuildPending();
  if (autoSyncTransforms) impl_->SyncForQuery(false);
  btSphereShape sphere(radius);
  // The final true stops at the first accepted collider, since only the presence of one matters.
  return !Overlaps(*impl_, sphere, ToBt(position, IdentityQuaternion()), {impl_.get(), layerMask, HitTriggers(*this, triggers)}, true)
              .empty();
}

bool PhysicsWorld::CheckCapsule(const Vector3& start, const Vector3& end, float radius, int layerMask,
                                QueryTriggerInteraction triggers) {
  if (!FiniteVector3(start) || !FiniteVector3(end) || !(radius > 0)) return false;
  impl_->BuildPending();
  if (autoSyncTransforms) impl_->SyncForQuery(false);
  const float length = Distance(start, end);
  // Bullet's capsule height excludes the round caps, so it equals the distance between the two
  // centres. From (0,0,0) to (0,2,0) with radius 0.5, the height is 2, the whole capsule 3 long,
  // and its middle at (0,1,0).
  btCapsuleShape capsule(radius, length);
  // The capsule shape lies along Y and is turned onto the segment. Centres that nearly coincide
  // give no usable direction, and the shape is then almost a sphere, so identity will do.
  const Quaternion q = length > kEpsilon ? FromToRotation(Vector3(0, 1, 0), end - start) : IdentityQuaternion();
  return !Overlaps(*impl_, capsule, ToBt((start + end) * 0.5f, q), {impl_.get(), layerMask, HitTriggers(*this, triggers)}, true)
              .empty();
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vector3& position, float radius, int layerMask,
                                                   QueryTriggerInteraction triggers) {
  if (!FiniteVector3(position) || !(radius > 0)) return {};
  impl_->BuildPending();
  if (autoSyncTransforms) impl_->SyncForQuery(false);
  btSphereShape sphere(radius);
  std::vector<Collider*> out;
  // The final false collects every overlapped collider, once each, in registration order.
  for (ColliderProxy* p : Overlaps(*impl_, sphere, ToBt(position, IdentityQuaternion()),
                                   {impl_.get(), layerMask, HitTriggers(*this, triggers)}, false))
    out.push_back(p->collider);
  return out;
}

}  // namespace engine
