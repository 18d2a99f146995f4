#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <exception>

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "engine/core/Log.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {
namespace {

// Contacts closer than this count as touching for collision events (Bullet keeps points a
// little apart in its manifolds); trigger overlaps need real contact.
constexpr float kTouchSlop = 0.01f;
// How long a static collider that moved stays on the list every query checks.
constexpr std::uint64_t kHotSteps = 50;

std::uint64_t HandleKey(const Object& o) {
  return (static_cast<std::uint64_t>(o.handle().index) << 32) | o.handle().generation;
}
std::pair<std::uint64_t, std::uint64_t> PairKey(const Collider& a, const Collider& b) {
  const std::uint64_t x = HandleKey(a), y = HandleKey(b);
  return x < y ? std::make_pair(x, y) : std::make_pair(y, x);
}

btTransform Offset(const Vector3& v) {
  btTransform t;
  t.setIdentity();
  t.setOrigin(ToBt(v));
  return t;
}

// Children of one compound filtered one by one: the layer matrix and ignored pairs hold for
// single colliders of a compound body too.
bool ChildShapesMayTouch(const btCollisionShape* s0, const btCollisionShape* s1) {
  ColliderProxy* a = ProxyOfShape(s0);
  ColliderProxy* b = ProxyOfShape(s1);
  if (!a || !b || a->impl != b->impl) return true;
  return a->impl->CollidersMayTouch(*a, *b);
}

struct InstallChildFilters {
  InstallChildFilters() {
    gCompoundChildShapePairCallback = &ChildShapesMayTouch;
    gCompoundCompoundChildShapePairCallback = &ChildShapesMayTouch;
  }
} g_installChildFilters;

// Consults the world's rules each step, so that ignores and layer changes apply to pairs
// that already exist (their stale contacts are then neither solved nor reported).
class FilteringDispatcher final : public btCollisionDispatcher {
 public:
  FilteringDispatcher(btCollisionConfiguration* config, PhysicsWorld::Impl* impl)
      : btCollisionDispatcher(config), impl_(impl) {}
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
    return btCollisionDispatcher::needsCollision(a, b) && impl_->ObjectsMayPair(a, b) && Live(a, b);
  }
  bool needsResponse(const btCollisionObject* a, const btCollisionObject* b) override {
    return btCollisionDispatcher::needsResponse(a, b) && Live(a, b);
  }

 private:
  // Objects that stand for one collider are filtered here; compounds child by child.
  static ColliderProxy* Single(const btCollisionObject* o) {
    if (o->getUserIndex() == kTagCollider) return static_cast<ColliderProxy*>(o->getUserPointer());
    if (o->getUserIndex() != kTagBody) return nullptr;
    const auto* b = static_cast<const BodyProxy*>(o->getUserPointer());
    return b->parts.size() == 1 ? b->parts[0] : nullptr;
  }
  bool Live(const btCollisionObject* a, const btCollisionObject* b) const {
    ColliderProxy* pa = Single(a);
    ColliderProxy* pb = Single(b);
    return !pa || !pb || impl_->CollidersMayTouch(*pa, *pb);
  }
  PhysicsWorld::Impl* impl_;
};

struct PairFilter final : btOverlapFilterCallback {
  explicit PairFilter(PhysicsWorld::Impl* i) : impl(i) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    return impl->ObjectsMayPair(static_cast<const btCollisionObject*>(p0->m_clientObject),
                                static_cast<const btCollisionObject*>(p1->m_clientObject));
  }
  PhysicsWorld::Impl* impl;
};

// Which colliders a query may report.
struct QueryFilter {
  const PhysicsWorld::Impl* impl;
  int mask;
  bool triggers;
  bool AcceptObject(const btCollisionObject* o) const {
    if (o->getUserIndex() == kTagBody) return true;  // its parts are checked one by one
    if (o->getUserIndex() != kTagCollider) return false;
    return Accept(static_cast<const ColliderProxy*>(o->getUserPointer()));
  }
  bool Accept(const ColliderProxy* p) const {
    if (!p) return false;
    if (p->trigger && !triggers) return false;
    if (mask == ~0) return true;
    const int layer = p->collider->gameObject()->layer();
    return (static_cast<unsigned>(mask) >> layer) & 1u;
  }
};

struct Candidate {
  ColliderProxy* proxy;
  float fraction;
  Vector3 normal;
  Vector3 point;
};

// Keeps the nearest hit of each collider (all) or the nearest overall.
void Keep(std::vector<Candidate>& hits, bool all, const Candidate& c) {
  if (!all) {
    if (hits.empty()) hits.push_back(c);
    else if (c.fraction < hits[0].fraction) hits[0] = c;
    return;
  }
  for (Candidate& h : hits)
    if (h.proxy == c.proxy) {
      if (c.fraction < h.fraction) h = c;
      return;
    }
  hits.push_back(c);
}

struct RayCollector final : btCollisionWorld::RayResultCallback {
  RayCollector(QueryFilter f, bool a, const btVector3& from, const btVector3& to) : filter(f), all(a), from_(from), to_(to) {
    m_flags |= btTriangleRaycastCallback::kF_FilterBackfaces;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.AcceptObject(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    const int part = r.m_localShapeInfo ? r.m_localShapeInfo->m_shapePart : -1;
    ColliderProxy* p = filter.impl->Resolve(r.m_collisionObject, index, part);
    if (!filter.Accept(p)) return m_closestHitFraction;
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    const Candidate c{p, r.m_hitFraction, Normalized(FromBt(n)), FromBt(from_.lerp(to_, r.m_hitFraction))};
    if (all) {
      Keep(hits, true, c);
      return m_closestHitFraction;
    }
    // The nearest hit alone needs no list (a ray per agent per poll must not allocate).
    if (!any || c.fraction < nearest.fraction) nearest = c;
    any = true;
    m_collisionObject = r.m_collisionObject;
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

// Exact ray tests for the primitive shapes (Bullet's general convex cast is an iterative
// solver, several times slower). In the shape's frame: `from` + t * `delta`, t in [0, 1].
// A ray starting inside reports nothing, as Bullet's own test does.
bool RayPrimitive(const btCollisionShape* shape, const btVector3& from, const btVector3& delta, float& t,
                  btVector3& normal) {
  auto sphere = [&](const btVector3& c, float r, float& tout, btVector3& nout) {
    const btVector3 m = from - c;
    const float cc = m.dot(m) - r * r;
    if (cc <= 0) return false;  // inside
    const float a = delta.dot(delta);
    const float b = m.dot(delta);
    if (b >= 0) return false;
    const float disc = b * b - a * cc;
    if (disc < 0) return false;
    const float th = (-b - std::sqrt(disc)) / a;
    if (th < 0 || th > 1) return false;
    tout = th;
    nout = (m + delta * th).normalized();
    return true;
  };
  switch (shape->getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE:
      return sphere(btVector3(0, 0, 0), static_cast<const btSphereShape*>(shape)->getRadius(), t, normal);
    case BOX_SHAPE_PROXYTYPE: {
      const btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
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
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto* cap = static_cast<const btCapsuleShape*>(shape);
      const int up = cap->getUpAxis();
      const float r = cap->getRadius();
      const float hh = cap->getHalfHeight();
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
        if (sphere(c, r, th, n) && th < best) {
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
    default: return false;
  }
}

bool IsPrimitive(const btCollisionShape* s) {
  const int type = s->getShapeType();
  return type == SPHERE_SHAPE_PROXYTYPE || type == BOX_SHAPE_PROXYTYPE || type == CAPSULE_SHAPE_PROXYTYPE;
}

// Tests one object against the ray, with the exact tests above where the shape allows.
struct RayWalker {
  RayWalker(const btVector3& from, const btVector3& to, RayCollector& c) : from_(from), to_(to), collector(c) {
    fromT.setIdentity();
    fromT.setOrigin(from);
    toT.setIdentity();
    toT.setOrigin(to);
  }
  void Visit(btCollisionObject* obj) {
    if (collector.m_closestHitFraction == 0) return;
    if (!collector.needsCollision(obj->getBroadphaseHandle())) return;
    // A one-collider body on a layer the mask leaves out is not worth the shape test.
    if (obj->getUserIndex() == kTagBody) {
      const auto* b = static_cast<const BodyProxy*>(obj->getUserPointer());
      if (b->parts.size() == 1 && !collector.filter.Accept(b->parts[0])) return;
    }
    const btCollisionShape* shape = obj->getCollisionShape();
    if (IsPrimitive(shape)) {
      const btTransform inv = obj->getWorldTransform().inverse();
      const btVector3 lf = inv * from_;
      float t;
      btVector3 n;
      if (RayPrimitive(shape, lf, inv * to_ - lf, t, n) && t < collector.m_closestHitFraction) {
        btCollisionWorld::LocalRayResult r(obj, nullptr, n, t);
        collector.addSingleResult(r, false);
      }
    } else {
      btCollisionWorld::rayTestSingle(fromT, toT, obj, shape, obj->getWorldTransform(), collector);
    }
  }
  btVector3 from_, to_;
  btTransform fromT, toT;
  RayCollector& collector;
};

bool SegmentMeetsBox(const btVector3& from, const btVector3& delta, const btVector3& mn, const btVector3& mx,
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

}  // namespace

// Every object the ray may meet, through the world's query trees.
static void WalkRay(PhysicsWorld::Impl& m, const btVector3& from, const btVector3& to, RayCollector& collector) {
  m.PrepareRayTrees();
  RayWalker walker(from, to, collector);
  const btVector3 delta = to - from;
  auto best = [&] { return collector.m_closestHitFraction; };
  m.staticTree.Walk(from, delta, [&](btCollisionObject* o) { walker.Visit(o); }, best);
  for (ColliderProxy* p : m.loose) {
    const btBroadphaseProxy* bp = p->object->getBroadphaseHandle();
    if (SegmentMeetsBox(from, delta, bp->m_aabbMin, bp->m_aabbMax, best())) walker.Visit(p->object.get());
  }
  m.movingTree.Walk(from, delta, [&](btCollisionObject* o) { walker.Visit(o); }, best);
}

namespace {

struct SweepCollector final : btCollisionWorld::ConvexResultCallback {
  SweepCollector(QueryFilter f, bool a, std::vector<ColliderProxy*> skip) : filter(f), all(a), skip_(std::move(skip)) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.AcceptObject(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    const int part = r.m_localShapeInfo ? r.m_localShapeInfo->m_shapePart : -1;
    ColliderProxy* p = filter.impl->Resolve(r.m_hitCollisionObject, index, part);
    if (!filter.Accept(p) || std::find(skip_.begin(), skip_.end(), p) != skip_.end()) return m_closestHitFraction;
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    Keep(hits, all, {p, r.m_hitFraction, Normalized(FromBt(n)), FromBt(r.m_hitPointLocal)});
    if (!all) m_closestHitFraction = hits[0].fraction;
    return m_closestHitFraction;
  }
  QueryFilter filter;
  bool all;
  std::vector<ColliderProxy*> skip_;
  std::vector<Candidate> hits;
};

struct OverlapCollector final : btCollisionWorld::ContactResultCallback {
  OverlapCollector(QueryFilter f, const btCollisionObject* probe, bool first) : filter(f), probe_(probe), first_(first) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (first_ && !found.empty()) return false;
    return filter.AcceptObject(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int part0, int index0,
                           const btCollisionObjectWrapper* w1, int part1, int index1) override {
    if (cp.getDistance() > 1e-4f) return 0;
    const bool probeIs0 = w0->getCollisionObject() == probe_;
    const btCollisionObjectWrapper* other = probeIs0 ? w1 : w0;
    ColliderProxy* p = filter.impl->Resolve(other->getCollisionObject(), probeIs0 ? index1 : index0,
                                            probeIs0 ? part1 : part0);
    if (filter.Accept(p) && std::find(found.begin(), found.end(), p) == found.end()) found.push_back(p);
    return 0;
  }
  QueryFilter filter;
  const btCollisionObject* probe_;
  bool first_;
  std::vector<ColliderProxy*> found;
};

template <typename F>
void Guard(const char* what, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::Error(Str("exception in ", what, ": ", e.what()));
  }
}

}  // namespace

// ================================================================ stamps

void TransformStamp::Capture(const Transform* from, const Transform* stopAt) {
  links.clear();
  for (const Transform* t = from; t && t != stopAt; t = t->parent())
    links.push_back({t, t->parent(), t->localPosition(), t->localRotation(), t->localScale()});
}

bool TransformStamp::Same(const Transform* from, const Transform* stopAt) const {
  std::size_t i = 0;
  for (const Transform* t = from; t && t != stopAt; t = t->parent(), ++i) {
    if (i >= links.size()) return false;
    const Link& l = links[i];
    if (l.t != t || l.parent != t->parent() || l.p != t->localPosition() || l.r != t->localRotation() ||
        l.s != t->localScale())
      return false;
  }
  return i == links.size();
}

// ================================================================ Impl: setup

PhysicsWorld::Impl::Impl(Game& g) : game(g) {
  config = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher = std::make_unique<FilteringDispatcher>(config.get(), this);
  broadphase = std::make_unique<btDbvtBroadphase>();
  pairFilter = std::make_unique<PairFilter>(this);
  broadphase->getOverlappingPairCache()->setOverlapFilterCallback(pairFilter.get());
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
  world->setGravity(ToBt(gravity));
  // Static objects are kept asleep and their boxes updated when they move, not every step.
  world->setForceUpdateAllAabbs(false);
}

PhysicsWorld::Impl::~Impl() {
  for (auto& j : joints) {
    if (j->constraint) world->removeConstraint(j->constraint.get());
    j->joint->proxy_ = nullptr;
    j->joint->world_ = nullptr;
  }
  for (auto& c : colliders) {
    if (c->object) world->removeCollisionObject(c->object.get());
    c->collider->proxy_ = nullptr;
    c->collider->world_ = nullptr;
  }
  for (auto& b : bodies) {
    if (b->body->isInWorld()) world->removeRigidBody(b->body.get());
    b->rb->proxy_ = nullptr;
    b->rb->world_ = nullptr;
  }
  joints.clear();
  colliders.clear();
  bodies.clear();
}

// ================================================================ Impl: filtering

bool PhysicsWorld::Impl::ObjectsMayPair(const btCollisionObject* a, const btCollisionObject* b) const {
  auto info = [](const btCollisionObject* o, BodyProxy*& body, bool& trigger) {
    if (o->getUserIndex() == kTagBody) {
      body = static_cast<BodyProxy*>(o->getUserPointer());
      trigger = false;
      return true;
    }
    if (o->getUserIndex() == kTagCollider) {
      auto* p = static_cast<ColliderProxy*>(o->getUserPointer());
      body = p->body;
      trigger = p->trigger;
      return true;
    }
    return false;
  };
  BodyProxy *ba = nullptr, *bb = nullptr;
  bool ta = false, tb = false;
  if (!info(a, ba, ta) || !info(b, bb, tb)) return false;
  if (ba && ba == bb) return false;
  if (ta || tb) return ba || bb;
  return (ba && ba->dynamic()) || (bb && bb->dynamic());
}

bool PhysicsWorld::Impl::CollidersMayTouch(const ColliderProxy& a, const ColliderProxy& b) const {
  if (!anyLayerIgnored && ignoredPairs.empty()) return true;
  const int la = a.collider->gameObject()->layer();
  const int lb = b.collider->gameObject()->layer();
  if ((layerIgnore[la] >> lb) & 1u) return false;
  if (!ignoredPairs.empty() && ignoredPairs.count(PairKey(*a.collider, *b.collider))) return false;
  return true;
}

ColliderProxy* PhysicsWorld::Impl::Resolve(const btCollisionObject* o, int childIndex, int shapePart) const {
  if (!o) return nullptr;
  if (o->getUserIndex() == kTagCollider) return static_cast<ColliderProxy*>(o->getUserPointer());
  if (o->getUserIndex() != kTagBody) return nullptr;
  const auto* b = static_cast<const BodyProxy*>(o->getUserPointer());
  if (b->parts.empty()) return nullptr;
  if (b->parts.size() == 1) return b->parts[0];
  if (shapePart == -1 && childIndex >= 0 && childIndex < b->compound->getNumChildShapes())
    return ProxyOfShape(b->compound->getChildShape(childIndex));
  // A mesh part reports its triangle rather than its child index.
  for (ColliderProxy* p : b->parts)
    if (dynamic_cast<MeshCollider*>(p->collider)) return p;
  return b->parts[0];
}

void PhysicsWorld::Impl::ForgetPairsOf(btCollisionObject* o) {
  if (o && o->getBroadphaseHandle())
    broadphase->getOverlappingPairCache()->cleanProxyFromPairs(o->getBroadphaseHandle(), dispatcher.get());
}

// ================================================================ Impl: poses

btTransform PhysicsWorld::Impl::ColliderWorldPose(const ColliderProxy& p) const {
  const Transform* t = p.collider->transform();
  const Quaternion q = t->rotation();
  const Vector3 c = p.collider->shapeCenter() * t->lossyScale();
  return ToBt(t->position() + q * c, q);
}

btTransform PhysicsWorld::Impl::BodyObjectPose(const BodyProxy& b) const {
  const Transform* t = b.rb->transform();
  return ToBt(t->position(), t->rotation());
}

void PhysicsWorld::Impl::PlaceOwnObject(ColliderProxy& p) {
  const btTransform pose = ColliderWorldPose(p);
  p.object->setWorldTransform(pose);
  p.object->setInterpolationWorldTransform(pose);
  world->updateSingleAabb(p.object.get());
  p.stamp.Capture(p.collider->transform(), nullptr);
  if (!p.body) {
    MarkHot(p);
    Loosen(p);
  } else {
    movingTreeStale = true;
  }
}

void PhysicsWorld::Impl::Loosen(ColliderProxy& p) {
  if (p.inTree) staticTree.Forget(p.treeSlot);
  p.inTree = false;
  if (!p.inLoose) {
    loose.push_back(&p);
    p.inLoose = true;
  }
}

void PhysicsWorld::Impl::PrepareRayTrees() {
  if (staticTreeDirty || loose.size() > 64) {
    std::vector<QueryTree::Item>& items = treeItems;
    items.clear();
    items.reserve(colliders.size());
    for (auto& cp : colliders) {
      ColliderProxy& p = *cp;
      if (!p.object || p.body) continue;
      const btBroadphaseProxy* bp = p.object->getBroadphaseHandle();
      items.push_back({bp->m_aabbMin, bp->m_aabbMax, p.object.get()});
      p.inTree = true;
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
  if (!movingTreeDirty && movingTreeStale && movingTreeRefits < kRefitsPerRebuild) {
    movingTree.Refit();
    ++movingTreeRefits;
    movingTreeStale = false;
  } else if (movingTreeDirty || movingTreeStale) {
    std::vector<QueryTree::Item>& items = treeItems;
    items.clear();
    for (auto& bp : bodies) {
      if (bp->body->isInWorld()) {
        const btBroadphaseProxy* h = bp->body->getBroadphaseHandle();
        items.push_back({h->m_aabbMin, h->m_aabbMax, bp->body.get()});
      }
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


void PhysicsWorld::Impl::MarkHot(ColliderProxy& p) {
  p.movedAt = stepCounter;
  if (!p.inHot) {
    hot.push_back(&p);
    p.inHot = true;
  }
}

// ================================================================ Impl: membership

BodyProxy* PhysicsWorld::Impl::FindBodyFor(const Collider& c) const {
  for (const Transform* t = c.transform(); t; t = t->parent())
    for (const auto& comp : t->gameObject()->components())
      if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->proxy_) return rb->proxy_;
  return nullptr;
}

void PhysicsWorld::Impl::BuildPending() {
  if (!pendingBuild) return;
  pendingBuild = false;
  for (std::size_t i = 0; i < colliders.size(); ++i)
    if (!colliders[i]->built) Build(*colliders[i]);
}

void PhysicsWorld::Impl::Build(ColliderProxy& p) {
  Collider& c = *p.collider;
  p.built = true;
  BodyProxy* b = FindBodyFor(c);
  p.body = b;
  p.trigger = c.isTrigger;
  const Vector3 scale = SafeScale(c.transform()->lossyScale());
  const bool forDynamic = b && !p.trigger && b->dynamic();
  p.shape.reset(c.BuildShape(scale, forDynamic));
  p.shape->setUserPointer(&p);
  p.builtScale = scale;
  p.builtForDynamic = forDynamic;
  p.shapeKey.clear();
  c.AppendShapeKey(p.shapeKey);
  p.volume = std::max(c.Volume(scale), 1e-6f);
  if (!b || p.trigger) {
    p.object = std::make_unique<btCollisionObject>();
    p.object->setCollisionShape(p.shape.get());
    p.object->setUserPointer(&p);
    p.object->setUserIndex(kTagCollider);
    int flags = b ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (p.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    p.object->setCollisionFlags(flags);
    const btTransform pose = ColliderWorldPose(p);
    p.object->setWorldTransform(pose);
    p.object->setInterpolationWorldTransform(pose);
    world->addCollisionObject(p.object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    p.object->forceActivationState(b ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    p.stamp.Capture(c.transform(), nullptr);
    if (b) {
      b->riders.push_back(&p);
      movingTreeDirty = true;
    } else {
      MarkHot(p);
      Loosen(p);
    }
  } else {
    p.stamp.Capture(c.transform(), b->rb->transform());
    p.localInBody = BodyObjectPose(*b).inverse() * ColliderWorldPose(p);
    auto at = std::find_if(b->parts.begin(), b->parts.end(), [&](ColliderProxy* q) { return q->order > p.order; });
    b->parts.insert(at, &p);
    RecomputeMass(*b);
  }
}

void PhysicsWorld::Impl::Unbuild(ColliderProxy& p) {
  if (p.inHot) {
    std::erase(hot, &p);
    p.inHot = false;
  }
  if (p.inTree) staticTree.Forget(p.treeSlot);  // the tree must not keep a pointer to it
  if (p.inLoose) std::erase(loose, &p);
  p.inTree = p.inLoose = false;
  if (p.body) movingTreeDirty = true;
  if (p.object) {
    world->removeCollisionObject(p.object.get());
    if (p.body) std::erase(p.body->riders, &p);
    p.object.reset();
  } else if (p.body) {
    std::erase(p.body->parts, &p);
    RecomputeMass(*p.body);
  }
  p.shape.reset();
  p.body = nullptr;
  p.built = false;
}

void PhysicsWorld::Impl::Reattach(ColliderProxy& p) {
  if (!p.built) return;  // built at the next sync anyway
  Unbuild(p);
  Build(p);
}

void PhysicsWorld::Impl::AddBody(BodyProxy& b) {
  if (b.body->isInWorld()) return;
  movingTreeDirty = true;
  world->addRigidBody(b.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  b.body->forceActivationState(b.kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
  b.body->setDeactivationTime(0);
  b.body->setGravity(b.useGravity && !b.kinematic ? ToBt(gravity) : btVector3(0, 0, 0));
}

void PhysicsWorld::Impl::RemoveBody(BodyProxy& b) {
  RemoveJointsOf(b);
  movingTreeDirty = true;
  if (b.body->isInWorld()) world->removeRigidBody(b.body.get());
}

void PhysicsWorld::Impl::RemoveJointsOf(BodyProxy& b) {
  for (auto& j : joints)
    if (j->constraint && (j->a == &b || j->b == &b)) {
      world->removeConstraint(j->constraint.get());
      j->constraint.reset();
      j->a = j->b = nullptr;
    }
}

void PhysicsWorld::Impl::SortBodies() {
  std::stable_sort(bodies.begin(), bodies.end(), [](const auto& x, const auto& y) {
    return x->depth != y->depth ? x->depth < y->depth : x->order < y->order;
  });
}

void PhysicsWorld::Impl::RecomputeMass(BodyProxy& b) {
  // The object's pose stays put while the body frame moves under it.
  const btTransform objectPose =
      b.body->isInWorld() ? b.body->getWorldTransform() * b.frame.inverse() : BodyObjectPose(b);
  while (b.compound->getNumChildShapes() > 0) b.compound->removeChildShapeByIndex(b.compound->getNumChildShapes() - 1);

  const float mass = b.mass;
  Vector3 com(0);
  Vector3 inertia(mass / 6.0f);  // a body without colliders: a 1 m cube
  btTransform frame = btTransform::getIdentity();
  btCollisionShape* shape = nullptr;
  if (b.parts.size() == 1) {
    // One collider: its shape in its own frame, no compound (much cheaper to collide).
    ColliderProxy* p = b.parts[0];
    frame = p->localInBody;
    com = FromBt(frame.getOrigin());
    btVector3 local(0, 0, 0);
    p->shape->calculateLocalInertia(mass, local);
    inertia = FromBt(local);
    shape = p->shape.get();
  } else if (!b.parts.empty()) {
    float volume = 0;
    for (ColliderProxy* p : b.parts) volume += p->volume;
    for (ColliderProxy* p : b.parts) com += FromBt(p->localInBody.getOrigin()) * (mass * p->volume / volume);
    com /= mass;
    inertia = Vector3(0);
    for (ColliderProxy* p : b.parts) {
      const float m = mass * p->volume / volume;
      btVector3 local(0, 0, 0);
      p->shape->calculateLocalInertia(m, local);
      const btMatrix3x3& r = p->localInBody.getBasis();
      const Vector3 d = FromBt(p->localInBody.getOrigin()) - com;
      for (int k = 0; k < 3; ++k) {
        float ik = 0;
        for (int j = 0; j < 3; ++j) ik += r[k][j] * r[k][j] * local[j];
        inertia[k] += ik + m * (Dot(d, d) - d[k] * d[k]);
      }
    }
    frame = Offset(com);
    for (ColliderProxy* p : b.parts) b.compound->addChildShape(frame.inverse() * p->localInBody, p->shape.get());
    b.compound->recalculateLocalAabb();
    shape = b.compound.get();
  }
  b.com = com;
  b.frame = frame;
  // Bullet cannot hold an empty compound in its broadphase: a body without colliders
  // carries a tiny non-solid sphere instead.
  static btSphereShape placeholder(1e-3f);
  b.body->setCollisionShape(shape ? shape : static_cast<btCollisionShape*>(&placeholder));
  int flags = b.body->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
  if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  if (!shape) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  b.body->setCollisionFlags(flags);
  if (b.kinematic) b.body->setMassProps(0, btVector3(0, 0, 0));
  else b.body->setMassProps(mass, ToBt(glm::max(inertia, Vector3(1e-6f))));
  b.body->updateInertiaTensor();
  b.body->setGravity(b.useGravity && !b.kinematic ? ToBt(gravity) : btVector3(0, 0, 0));
  const btTransform pose = objectPose * frame;
  b.body->setWorldTransform(pose);
  b.body->setInterpolationWorldTransform(pose);
  // Fast small bodies sweep a sphere so they do not tunnel through thin walls.
  if (shape) {
    btVector3 lo, hi;
    shape->getAabb(btTransform::getIdentity(), lo, hi);
    const btVector3 ext = (hi - lo) * 0.5f;
    const float minExt = std::max(0.005f, std::min({ext.x(), ext.y(), ext.z()}));
    b.body->setCcdMotionThreshold(minExt);
    b.body->setCcdSweptSphereRadius(minExt * 0.8f);
  }
  if (b.body->isInWorld()) {
    world->updateSingleAabb(b.body.get());
    ForgetPairsOf(b.body.get());
  }
  RemoveJointsOf(b);  // their frames are relative to the body frame; rebuilt at the next step
  b.massDirty = false;
  movingTreeDirty = true;
}

void PhysicsWorld::Impl::ApplySettings(BodyProxy& b) {
  Rigidbody& rb = *b.rb;
  const float mass = std::max(rb.mass, 1e-4f);
  if (rb.isKinematic != b.kinematic) {
    const bool inWorld = b.body->isInWorld();
    if (inWorld) RemoveBody(b);
    b.kinematic = rb.isKinematic;
    b.mass = mass;
    RecomputeMass(b);
    // Shapes of meshes differ between dynamic and kinematic bodies.
    for (ColliderProxy* p : std::vector<ColliderProxy*>(b.parts))
      if (p->builtForDynamic != (b.dynamic() && !p->trigger)) Reattach(*p);
    if (inWorld) AddBody(b);
  } else if (mass != b.mass) {
    b.mass = mass;
    RecomputeMass(b);
  }
  if (rb.useGravity != b.useGravity) {
    b.useGravity = rb.useGravity;
    b.body->setGravity(b.useGravity && !b.kinematic ? ToBt(gravity) : btVector3(0, 0, 0));
  }
  const int freeze = rb.constraints | (rb.freezeRotation ? RigidbodyConstraints::FreezeRotation : 0);
  if (freeze != b.freeze) {
    b.freeze = freeze;
    auto factor = [&](int bit) { return (freeze & bit) ? 0.0f : 1.0f; };
    b.body->setLinearFactor(btVector3(factor(RigidbodyConstraints::FreezePositionX),
                                      factor(RigidbodyConstraints::FreezePositionY),
                                      factor(RigidbodyConstraints::FreezePositionZ)));
    b.body->setAngularFactor(btVector3(factor(RigidbodyConstraints::FreezeRotationX),
                                       factor(RigidbodyConstraints::FreezeRotationY),
                                       factor(RigidbodyConstraints::FreezeRotationZ)));
  }
  if (rb.drag != b.drag || rb.angularDrag != b.angularDrag || lastDt != b.dampingDt) {
    b.drag = rb.drag;
    b.angularDrag = rb.angularDrag;
    b.dampingDt = lastDt;
    // Bullet damps by (1 - d)^dt; this gives v *= 1 - drag * dt per step.
    auto damping = [&](float drag) {
      if (drag <= 0 || lastDt <= 0) return 0.0f;
      return 1.0f - std::pow(std::max(0.0f, 1.0f - drag * lastDt), 1.0f / lastDt);
    };
    b.body->setDamping(damping(b.drag), damping(b.angularDrag));
  }
}

// ================================================================ Impl: sync

void PhysicsWorld::Impl::SyncForQuery(bool allStatics) {
  BuildPending();
  // Everything a sync reads is a transform; when none changed since the last one, every
  // stamp still matches and the walk over all bodies can be skipped.
  const std::uint64_t changes = Transform::changeCount();
  if (changes == syncedAllAt || (!allStatics && changes == syncedHotAt)) return;
  for (auto& bp : bodies) {
    BodyProxy& b = *bp;
    for (ColliderProxy* r : b.riders)
      if (!r->stamp.Same(r->collider->transform(), nullptr)) PlaceOwnObject(*r);
    if (b.stamp.Same(b.rb->transform(), nullptr)) continue;
    const btTransform pose = BodyObjectPose(b) * b.frame;
    b.body->setWorldTransform(pose);
    if (b.dynamic()) {
      b.body->setInterpolationWorldTransform(pose);
      b.body->activate(true);
    }
    if (b.body->isInWorld()) world->updateSingleAabb(b.body.get());
    b.stamp.Capture(b.rb->transform(), nullptr);
    movingTreeStale = true;
    for (ColliderProxy* r : b.riders) PlaceOwnObject(*r);
  }
  if (allStatics) {
    for (auto& cp : colliders) {
      ColliderProxy& p = *cp;
      if (p.object && !p.body && !p.stamp.Same(p.collider->transform(), nullptr)) PlaceOwnObject(p);
    }
  } else {
    for (std::size_t i = 0; i < hot.size(); ++i) {
      ColliderProxy& p = *hot[i];
      if (!p.stamp.Same(p.collider->transform(), nullptr)) PlaceOwnObject(p);
    }
  }
  syncedHotAt = changes;
  if (allStatics) syncedAllAt = changes;
}

void PhysicsWorld::Impl::SyncForStep(float dt) {
  lastDt = dt;
  BuildPending();
  // Colliders first: shape fields, triggers, scale and re-parenting.
  std::vector<float>& key = shapeKeyScratch;
  for (std::size_t i = 0; i < colliders.size(); ++i) {
    ColliderProxy& p = *colliders[i];
    Collider& c = *p.collider;
    key.clear();
    c.AppendShapeKey(key);
    const Transform* stopAt = p.isPart() ? p.body->rb->transform() : nullptr;
    const bool moved = !p.stamp.Same(c.transform(), stopAt);
    bool rebuild = key != p.shapeKey || c.isTrigger != p.trigger;
    if (!rebuild && moved) rebuild = FindBodyFor(c) != p.body || SafeScale(c.transform()->lossyScale()) != p.builtScale;
    if (rebuild) {
      Reattach(p);
    } else if (moved) {
      if (p.object) {
        PlaceOwnObject(p);
      } else {
        p.localInBody = BodyObjectPose(*p.body).inverse() * ColliderWorldPose(p);
        p.stamp.Capture(c.transform(), stopAt);
        p.body->massDirty = true;
      }
    }
  }
  for (auto& bp : bodies) {
    BodyProxy& b = *bp;
    ApplySettings(b);
    if (b.massDirty) RecomputeMass(b);
    Transform* t = b.rb->transform();
    if (b.hasMovePosition) t->SetPosition(b.movePosition);
    if (b.hasMoveRotation) t->SetRotation(b.moveRotation);
    b.hasMovePosition = b.hasMoveRotation = false;
  }
  SyncForQuery(false);
  BuildJoints();
  for (auto& bp : bodies) bp->preStepVelocity = FromBt(bp->body->getLinearVelocity());
  ++stepCounter;
  std::erase_if(hot, [&](ColliderProxy* p) {
    if (stepCounter - p->movedAt <= kHotSteps) return false;
    p->inHot = false;
    return true;
  });
}

void PhysicsWorld::Impl::WriteBack() {
  bool any = false;
  for (auto& bp : bodies) {
    BodyProxy& b = *bp;
    if (b.kinematic || !b.body->isActive()) continue;
    btVector3 w = b.body->getAngularVelocity();
    const float maxW = std::max(0.0f, b.rb->maxAngularVelocity);
    if (w.length() > maxW) b.body->setAngularVelocity(w.length() > 0 ? w * (maxW / w.length()) : w);
    const btTransform obj = b.body->getWorldTransform() * b.frame.inverse();
    Transform* t = b.rb->transform();
    t->SetPosition(FromBt(obj.getOrigin()));
    t->SetRotation(glm::normalize(FromBt(obj.getRotation())));
    any = true;
  }
  if (!any) return;
  // Children of written objects moved too; only their own reads are allowed to notice.
  for (auto& bp : bodies)
    if (bp->dynamic()) bp->stamp.Capture(bp->rb->transform(), nullptr);
  for (auto& bp : bodies)
    for (ColliderProxy* r : bp->riders) PlaceOwnObject(*r);
}

// ================================================================ Impl: joints

void PhysicsWorld::Impl::BuildJoints() {
  for (auto& j : joints)
    if (!j->constraint) BuildJoint(*j);
}

void PhysicsWorld::Impl::BuildJoint(JointProxy& j) {
  CharacterJoint& cj = *j.joint;
  Rigidbody* own = cj.GetComponent<Rigidbody>();
  if (!own || !own->proxy_) return;
  Rigidbody* other = cj.connectedBody.get();
  if (other && !other->proxy_) return;
  if (other == own) return;
  BodyProxy* a = own->proxy_;
  BodyProxy* b = other ? other->proxy_ : nullptr;
  if (!j.framesKnown) {
    const Transform* t = cj.transform();
    Vector3 x = Normalized(cj.axis);
    if (SqrMagnitude(x) < 0.5f) x = Vector3(1, 0, 0);
    Vector3 y = Normalized(cj.swingAxis - x * Dot(cj.swingAxis, x));
    if (SqrMagnitude(y) < 0.5f) y = Normalized(Cross(std::abs(x.y) < 0.9f ? Vector3(0, 1, 0) : Vector3(1, 0, 0), x));
    const Vector3 z = Cross(x, y);
    btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
    // The twist range [low, high] becomes a symmetric span around its middle.
    const float mid = (cj.lowTwistLimit + cj.highTwistLimit) * 0.5f * kDeg2Rad;
    basis = basis * btMatrix3x3(btQuaternion(btVector3(1, 0, 0), mid));
    j.frameA = btTransform(basis, ToBt(cj.anchor * t->lossyScale()));
    const btTransform world = BodyObjectPose(*a) * j.frameA;
    j.frameB = b ? BodyObjectPose(*b).inverse() * world : world;
    j.framesKnown = true;
  }
  const btTransform fa = a->frame.inverse() * j.frameA;
  if (b) {
    const btTransform fb = b->frame.inverse() * j.frameB;
    j.constraint = std::make_unique<btConeTwistConstraint>(*a->body, *b->body, fa, fb);
  } else {
    // A single-body cone twist pins its frame to where the body is now; place the body so
    // that this is the remembered world frame.
    j.constraint = std::make_unique<btConeTwistConstraint>(*a->body, fa);
    j.constraint->setFrames(fa, j.frameB);
  }
  const float twistSpan = std::max(0.0f, (cj.highTwistLimit - cj.lowTwistLimit) * 0.5f) * kDeg2Rad;
  j.constraint->setLimit(std::max(0.0f, cj.swing1Limit) * kDeg2Rad, std::max(0.0f, cj.swing2Limit) * kDeg2Rad,
                         twistSpan);
  world->addConstraint(j.constraint.get(), !cj.enableCollision);
  j.a = a;
  j.b = b;
}

// ================================================================ Impl: contacts

std::ptrdiff_t PairList::Find(std::pair<std::uint64_t, std::uint64_t> key) const {
  auto it = std::lower_bound(pairs.begin(), pairs.end(), key,
                             [](const PairState& p, const std::pair<std::uint64_t, std::uint64_t>& k) { return p.key() < k; });
  return it != pairs.end() && it->key() == key ? it - pairs.begin() : -1;
}

void PhysicsWorld::Impl::GatherAndDispatch() {
  // Every touching point of this step, in runs of one collider pair; sorted by pair (then
  // by encounter order) they give the pairs in the fixed order of the callbacks. All lists
  // here are members reused from step to step: a steady scene allocates nothing.
  gathered.clear();
  gatheredPoints.clear();
  const int n = dispatcher->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    if (m->getNumContacts() == 0 || !ObjectsMayPair(o0, o1)) continue;
    for (int k = 0; k < m->getNumContacts(); ++k) {
      const btManifoldPoint& pt = m->getContactPoint(k);
      ColliderProxy* c0 = Resolve(o0, pt.m_index0, pt.m_partId0);
      ColliderProxy* c1 = Resolve(o1, pt.m_index1, pt.m_partId1);
      if (!c0 || !c1 || c0 == c1) continue;
      const bool trigger = c0->trigger || c1->trigger;
      if (pt.getDistance() > (trigger ? 0.0f : kTouchSlop)) continue;
      const bool swap = c0->order > c1->order;
      ColliderProxy* lo = swap ? c1 : c0;
      ColliderProxy* hi = swap ? c0 : c1;
      const std::pair<std::uint64_t, std::uint64_t> key{lo->order, hi->order};
      if (gathered.empty() || gathered.back().key != key) {
        if (!CollidersMayTouch(*c0, *c1)) continue;
        gathered.push_back({key, static_cast<std::uint32_t>(gathered.size()), lo, hi, trigger,
                            static_cast<std::uint32_t>(gatheredPoints.size()), 0, Vector3(0)});
      }
      if (trigger) continue;
      GatheredRun& run = gathered.back();
      // Bullet's normal points from object 1 towards object 0.
      Vector3 normal = Normalized(FromBt(pt.m_normalWorldOnB));
      if (swap) normal = -normal;
      ContactPoint& cp = gatheredPoints.emplace_back();
      cp.point = FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
      cp.normal = normal;
      cp.separation = pt.getDistance();
      cp.thisCollider = lo->collider;
      cp.otherCollider = hi->collider;
      ++run.pointCount;
      run.impulse += normal * pt.getAppliedImpulse();
    }
  }
  std::sort(gathered.begin(), gathered.end(), [](const GatheredRun& x, const GatheredRun& y) {
    return x.key != y.key ? x.key < y.key : x.seq < y.seq;
  });
  PairList& now = previous;  // the list of two steps ago becomes this step's
  now.Clear();
  for (const GatheredRun& g : gathered) {
    if (now.pairs.empty() || now.pairs.back().key() != g.key) {
      PairState& s = now.pairs.emplace_back();
      s.a = g.lo->collider;
      s.b = g.hi->collider;
      s.bodyA = g.lo->body ? g.lo->body->rb : nullptr;
      s.bodyB = g.hi->body ? g.hi->body->rb : nullptr;
      s.orderA = g.key.first;
      s.orderB = g.key.second;
      s.trigger = g.trigger;
      const Vector3 va = g.lo->body ? g.lo->body->preStepVelocity : Vector3(0);
      const Vector3 vb = g.hi->body ? g.hi->body->preStepVelocity : Vector3(0);
      s.relativeVelocity = va - vb;
      s.firstPoint = static_cast<std::uint32_t>(now.points.size());
    }
    PairState& s = now.pairs.back();
    now.points.insert(now.points.end(), gatheredPoints.begin() + g.firstPoint,
                      gatheredPoints.begin() + g.firstPoint + g.pointCount);
    s.pointCount += g.pointCount;
    s.impulse += g.impulse;
  }
  events.clear();
  std::size_t pi = 0, ni = 0;
  const std::size_t pn = contacts.pairs.size(), nn = now.pairs.size();
  while (pi < pn || ni < nn) {
    if (ni == nn || (pi < pn && contacts.pairs[pi].key() < now.pairs[ni].key())) {
      events.push_back({static_cast<int>(Phase::Exit), static_cast<std::uint32_t>(pi), contacts.pairs[pi].key()});
      ++pi;
    } else if (pi == pn || now.pairs[ni].key() < contacts.pairs[pi].key()) {
      events.push_back({static_cast<int>(Phase::Enter), static_cast<std::uint32_t>(ni), now.pairs[ni].key()});
      ++ni;
    } else {
      now.pairs[ni].entered = contacts.pairs[pi].entered;
      events.push_back({static_cast<int>(Phase::Stay), static_cast<std::uint32_t>(ni), now.pairs[ni].key()});
      ++pi;
      ++ni;
    }
  }
  std::swap(contacts, previous);  // `previous` now holds the last step's pairs, for the exits
  for (const PairEvent& e : events) {
    const Phase phase = static_cast<Phase>(e.phase);
    if (phase == Phase::Exit) {
      PairState s = previous.pairs[e.index];
      if (!s.entered) continue;
      s.pointCount = 0;
      s.impulse = Vector3(0);
      Deliver(s, nullptr, phase);
      continue;
    }
    // A callback earlier in this list may have ended the pair (disabling a collider) and
    // so moved the others in the list: look the pair up again, and hand out a copy.
    const std::ptrdiff_t i = contacts.Find(e.key);
    if (i < 0) continue;
    if (phase == Phase::Enter) contacts.pairs[static_cast<std::size_t>(i)].entered = true;
    const PairState s = contacts.pairs[static_cast<std::size_t>(i)];
    Deliver(s, contacts.points.data() + s.firstPoint, phase);
  }
}

void PhysicsWorld::Impl::DispatchExitsOf(std::uint64_t order) {
  std::vector<PairState> ended;
  std::erase_if(contacts.pairs, [&](const PairState& s) {
    if (s.orderA != order && s.orderB != order) return false;
    ended.push_back(s);
    return true;
  });
  for (PairState& s : ended) {
    if (!s.entered) continue;
    s.pointCount = 0;
    s.impulse = Vector3(0);
    Deliver(s, nullptr, Phase::Exit);
  }
}

void PhysicsWorld::Impl::Deliver(const PairState& s, const ContactPoint* points, Phase phase) {
  const char* what = phase == Phase::Enter ? "a contact Enter callback"
                     : phase == Phase::Stay ? "a contact Stay callback"
                                            : "a contact Exit callback";
  // The Collision handed out is kept per nesting level, so that its contact list keeps
  // its storage from call to call.
  if (deliverDepth >= static_cast<int>(collisionScratch.size())) collisionScratch.push_back(std::make_unique<Collision>());
  Collision& col = *collisionScratch[static_cast<std::size_t>(deliverDepth)];
  struct DepthGuard {
    int& depth;
    explicit DepthGuard(int& d) : depth(d) { ++depth; }
    ~DepthGuard() { --depth; }
  } guard(deliverDepth);
  auto side = [&](const Ref<Collider>& self, const Ref<Collider>& other, const Ref<Rigidbody>& selfBody,
                  const Ref<Rigidbody>& otherBody, bool flip) {
    Collider* me = self.get();
    Collider* them = other.get();
    if (!me || !them) return;
    col.collider = nullptr;
    col.rigidbody = nullptr;
    col.gameObject = nullptr;
    col.transform = nullptr;
    col.relativeVelocity = Vector3(0);
    col.impulse = Vector3(0);
    col.contacts.clear();
    if (!s.trigger) {
      col.collider = them;
      col.rigidbody = otherBody.get();
      GameObject* go = col.rigidbody ? col.rigidbody->gameObject() : them->gameObject();
      col.gameObject = go;
      col.transform = go->transform();
      col.relativeVelocity = flip ? -s.relativeVelocity : s.relativeVelocity;
      col.impulse = flip ? -s.impulse : s.impulse;
      if (points) col.contacts.assign(points, points + s.pointCount);
      if (flip)
        for (ContactPoint& cp : col.contacts) {
          cp.normal = -cp.normal;
          std::swap(cp.thisCollider, cp.otherCollider);
        }
    }
    // Objects and components are only deleted in the destroy pass, never during these
    // calls; index loops survive components added meanwhile. The other side is checked
    // each time (a callback may end it).
    auto callAll = [&](GameObject* go) {
      for (std::size_t i = 0; i < go->components().size(); ++i) {
        Component* comp = go->components()[i].get();
        Collider* o = other.get();
        if (!o) return;
        Guard(what, [&] {
          if (s.trigger) {
            if (phase == Phase::Enter) comp->OnTriggerEnter(*o);
            else if (phase == Phase::Stay) comp->OnTriggerStay(*o);
            else comp->OnTriggerExit(*o);
          } else {
            if (phase == Phase::Enter) comp->OnCollisionEnter(col);
            else if (phase == Phase::Stay) comp->OnCollisionStay(col);
            else comp->OnCollisionExit(col);
          }
        });
      }
    };
    GameObject* own = me->gameObject();
    callAll(own);
    Rigidbody* body = selfBody.get();
    if (body && body->gameObject() != own) callAll(body->gameObject());
  };
  side(s.a, s.b, s.bodyA, s.bodyB, false);
  side(s.b, s.a, s.bodyB, s.bodyA, true);
}

// ================================================================ PhysicsWorld

PhysicsWorld::PhysicsWorld(Game& game) : impl_(std::make_unique<Impl>(game)) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::FixedStep(float dt) {
  if (!(dt > 0)) return;
  Impl& m = *impl_;
  m.SyncForStep(dt);
  m.world->stepSimulation(dt, 0, dt);
  m.movingTreeStale = true;
  m.WriteBack();
  m.GatherAndDispatch();
}

Vector3 PhysicsWorld::gravity() const { return impl_->gravity; }

void PhysicsWorld::SetGravity(const Vector3& g) {
  impl_->gravity = g;
  impl_->world->setGravity(ToBt(g));
  for (auto& b : impl_->bodies) {
    b->body->setGravity(b->useGravity && !b->kinematic ? ToBt(g) : btVector3(0, 0, 0));
    if (b->dynamic()) b->body->activate(true);
  }
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    Log::Error(Str("Physics.IgnoreLayerCollision: layers must lie in 0..31 (got ", a, ", ", b, ")"));
    return;
  }
  auto set = [&](int x, int y) {
    if (ignore) impl_->layerIgnore[x] |= 1u << y;
    else impl_->layerIgnore[x] &= ~(1u << y);
  };
  set(a, b);
  set(b, a);
  impl_->anyLayerIgnored = false;
  for (std::uint32_t row : impl_->layerIgnore) impl_->anyLayerIgnored |= row != 0;
  for (auto& bp : impl_->bodies) impl_->ForgetPairsOf(bp->body.get());
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return (impl_->layerIgnore[a] >> b) & 1u;
}

void PhysicsWorld::IgnoreCollision(const Collider& a, const Collider& b, bool ignore) {
  if (ignore) impl_->ignoredPairs.insert(PairKey(a, b));
  else impl_->ignoredPairs.erase(PairKey(a, b));
  for (const Collider* c : {&a, &b}) {
    ColliderProxy* p = c->proxy_;
    if (!p) continue;
    if (p->object) impl_->ForgetPairsOf(p->object.get());
    else if (p->body) impl_->ForgetPairsOf(p->body->body.get());
  }
}

bool PhysicsWorld::GetIgnoreCollision(const Collider& a, const Collider& b) const {
  return impl_->ignoredPairs.count(PairKey(a, b)) > 0;
}

void PhysicsWorld::SyncTransforms() { impl_->SyncForQuery(true); }

void PhysicsWorld::Animate(float) { impl_->SyncForQuery(true); }

int PhysicsWorld::colliderCount() const { return static_cast<int>(impl_->colliders.size()); }
int PhysicsWorld::bodyCount() const { return static_cast<int>(impl_->bodies.size()); }
int PhysicsWorld::jointCount() const {
  int n = 0;
  for (auto& j : impl_->joints) n += j->constraint ? 1 : 0;
  return n;
}

// ---- Registration ----

void PhysicsWorld::Register(Collider& c) {
  if (c.proxy_) return;
  auto p = std::make_unique<ColliderProxy>();
  p->collider = &c;
  p->ref = &c;
  p->order = impl_->nextOrder++;
  p->impl = impl_.get();
  c.proxy_ = p.get();
  c.world_ = this;
  impl_->colliders.push_back(std::move(p));
  impl_->pendingBuild = true;
}

void PhysicsWorld::Unregister(Collider& c, bool notify) {
  ColliderProxy* p = c.proxy_;
  if (!p) return;
  const std::uint64_t order = p->order;
  impl_->Unbuild(*p);
  c.proxy_ = nullptr;
  c.world_ = nullptr;
  std::erase_if(impl_->colliders, [&](const auto& q) { return q.get() == p; });
  if (notify) impl_->DispatchExitsOf(order);
  else
    std::erase_if(impl_->contacts.pairs, [&](const PairState& s) { return s.orderA == order || s.orderB == order; });
}

void PhysicsWorld::Register(Rigidbody& rb) {
  if (rb.proxy_) return;
  Impl& m = *impl_;
  auto bp = std::make_unique<BodyProxy>();
  BodyProxy& b = *bp;
  b.rb = &rb;
  b.ref = &rb;
  b.order = m.nextOrder++;
  for (const Transform* t = rb.transform()->parent(); t; t = t->parent()) ++b.depth;
  b.kinematic = rb.isKinematic;
  b.mass = std::max(rb.mass, 1e-4f);
  b.useGravity = rb.useGravity;
  b.compound = std::make_unique<btCompoundShape>(true, 0);
  btRigidBody::btRigidBodyConstructionInfo info(b.kinematic ? 0 : b.mass, nullptr, b.compound.get(), btVector3(1, 1, 1));
  b.body = std::make_unique<btRigidBody>(info);
  b.body->setUserPointer(&b);
  b.body->setUserIndex(kTagBody);
  b.body->setSleepingThresholds(0.1f, 0.1f);
  b.body->setFriction(0.6f);
  b.body->setRestitution(0.0f);
  const btTransform pose = m.BodyObjectPose(b);
  b.body->setWorldTransform(pose);
  b.body->setInterpolationWorldTransform(pose);
  b.stamp.Capture(rb.transform(), nullptr);
  rb.proxy_ = &b;
  rb.world_ = this;
  m.bodies.push_back(std::move(bp));
  m.SortBodies();
  m.RecomputeMass(b);
  // Colliders below it that it now owns (the nearest body wins).
  for (Collider* c : rb.gameObject()->GetComponentsInChildren<Collider>(true))
    if (c->proxy_ && m.FindBodyFor(*c) != c->proxy_->body) m.Reattach(*c->proxy_);
  m.ApplySettings(b);
  m.AddBody(b);
  b.body->setLinearVelocity(ToBt(rb.pendingVelocity_));
  b.body->setAngularVelocity(ToBt(rb.pendingAngularVelocity_));
}

void PhysicsWorld::Unregister(Rigidbody& rb) {
  BodyProxy* bp = rb.proxy_;
  if (!bp) return;
  Impl& m = *impl_;
  rb.pendingVelocity_ = FromBt(bp->body->getLinearVelocity());
  rb.pendingAngularVelocity_ = FromBt(bp->body->getAngularVelocity());
  m.RemoveBody(*bp);
  rb.proxy_ = nullptr;
  rb.world_ = nullptr;
  // Its colliders fall back to the next body up, or become static.
  std::vector<ColliderProxy*> owned = bp->parts;
  owned.insert(owned.end(), bp->riders.begin(), bp->riders.end());
  for (ColliderProxy* p : owned) m.Reattach(*p);
  std::erase_if(m.bodies, [&](const auto& q) { return q.get() == bp; });
}

void PhysicsWorld::Register(CharacterJoint& j) {
  if (j.proxy_) return;
  auto jp = std::make_unique<JointProxy>();
  jp->joint = &j;
  jp->ref = &j;
  j.proxy_ = jp.get();
  j.world_ = this;
  impl_->joints.push_back(std::move(jp));
}

void PhysicsWorld::Unregister(CharacterJoint& j) {
  JointProxy* jp = j.proxy_;
  if (!jp) return;
  if (jp->constraint) impl_->world->removeConstraint(jp->constraint.get());
  j.proxy_ = nullptr;
  j.world_ = nullptr;
  std::erase_if(impl_->joints, [&](const auto& q) { return q.get() == jp; });
}

// ---- Queries ----

namespace {
bool HitTriggers(const PhysicsWorld& w, QueryTriggerInteraction q) {
  return q == QueryTriggerInteraction::Collide || (q == QueryTriggerInteraction::UseGlobal && w.queriesHitTriggers);
}

RaycastHit MakeHit(const Candidate& c, float length) {
  RaycastHit h;
  h.collider = c.proxy->collider;
  h.point = c.point;
  h.normal = c.normal;
  h.distance = c.fraction * length;
  h.rigidbody = c.proxy->body ? c.proxy->body->rb : nullptr;
  h.transform = h.rigidbody ? h.rigidbody->transform() : h.collider->transform();
  return h;
}

std::vector<RaycastHit> SortedHits(std::vector<Candidate>& hits, float length) {
  std::sort(hits.begin(), hits.end(), [](const Candidate& x, const Candidate& y) {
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
  length = std::min(maxDistance, Physics::kMaxQueryDistance);
  return FiniteVector3(origin) && SqrMagnitude(dir) > 0.5f && length > 0;
}

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit* hit, float maxDistance,
                           int layerMask, QueryTriggerInteraction triggers) {
  Vector3 dir;
  float length;
  if (!CastSetup(origin, direction, maxDistance, dir, length)) return false;
  impl_->BuildPending();
  if (autoSyncTransforms) impl_->SyncForQuery(false);
  const btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
  RayCollector cb({impl_.get(), layerMask, HitTriggers(*this, triggers)}, false, from, to);
  WalkRay(*impl_, from, to, cb);
  if (!cb.any) return false;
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
  return SortedHits(cb.hits, length);
}

bool PhysicsWorld::Linecast(const Vector3& start, const Vector3& end, RaycastHit* hit, int layerMask,
                            QueryTriggerInteraction triggers) {
  const float length = Distance(start, end);
  if (!(length > 0)) return false;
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
  for (Collider* c : OverlapSphere(origin, radius, layerMask, triggers)) skip.push_back(c->proxy_);
  btSphereShape sphere(radius);
  SweepCollector cb({impl_.get(), layerMask, HitTriggers(*this, triggers)}, all, std::move(skip));
  impl_->world->convexSweepTest(&sphere, ToBt(origin, IdentityQuaternion()), ToBt(origin + dir * length, IdentityQuaternion()), cb);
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
  btCollisionObject probe;
  probe.setCollisionShape(&shape);
  probe.setWorldTransform(pose);
  OverlapCollector cb(filter, &probe, firstOnly);
  m.world->contactTest(&probe, cb);
  std::sort(cb.found.begin(), cb.found.end(), [](auto* x, auto* y) { return x->order < y->order; });
  return cb.found;
}
}  // namespace

bool PhysicsWorld::CheckSphere(const Vector3& position, float radius, int layerMask, QueryTriggerInteraction triggers) {
  if (!FiniteVector3(position) || !(radius > 0)) return false;
  impl_->BuildPending();
  if (autoSyncTransforms) impl_->SyncForQuery(false);
  btSphereShape sphere(radius);
  return !Overlaps(*impl_, sphere, ToBt(position, IdentityQuaternion()), {impl_.get(), layerMask, HitTriggers(*this, triggers)}, true)
              .empty();
}

bool PhysicsWorld::CheckCapsule(const Vector3& start, const Vector3& end, float radius, int layerMask,
                                QueryTriggerInteraction triggers) {
  if (!FiniteVector3(start) || !FiniteVector3(end) || !(radius > 0)) return false;
  impl_->BuildPending();
  if (autoSyncTransforms) impl_->SyncForQuery(false);
  const float length = Distance(start, end);
  btCapsuleShape capsule(radius, length);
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
  for (ColliderProxy* p : Overlaps(*impl_, sphere, ToBt(position, IdentityQuaternion()),
                                   {impl_.get(), layerMask, HitTriggers(*this, triggers)}, false))
    out.push_back(p->collider);
  return out;
}

PhysicsWorld* CurrentPhysicsWorld(const char* caller) {
  Game* g = Game::CurrentOrNull();
  PhysicsWorld* w = g ? g->system<PhysicsWorld>() : nullptr;
  if (!w) Log::Error(Str(caller, ": no running game with a physics world"));
  return w;
}

namespace {
[[maybe_unused]] const bool g_physicsRegistered = [] {
  Game::RegisterSystem(SystemOrder::Physics, [](Game& g) { return std::make_unique<PhysicsWorld>(g); });
  return true;
}();
}  // namespace

}  // namespace engine
