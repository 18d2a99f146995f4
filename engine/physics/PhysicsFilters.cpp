/*
 * Decides which Bullet objects and which colliders may interact, and feeds the answers to Bullet
 * through hooks. The broadphase filter asks ObjectsMayPair about whole objects, the dispatcher
 * asks it again and adds CollidersMayTouch, and the compound callbacks ask CollidersMayTouch for
 * each pair of children. User index tags and user pointers lead from a Bullet object to its proxy.
 * Layers and ignored pairs are read from the world at every question, so a rule change needs no
 * update here.
 */
#include "engine/physics/PhysicsFilters.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {
namespace {

// Children of one compound filtered one by one: the layer matrix and ignored pairs hold for
// single colliders of a compound body too.
bool ChildShapesMayTouch(const btCollisionShape* s0, const btCollisionShape* s1) {
  ColliderProxy* a = ProxyOfShape(s0);
  ColliderProxy* b = ProxyOfShape(s1);
  // True leaves the pair to Bullet: a shape without a proxy, or proxies of two different worlds,
  // share no rule set that could be asked.
  if (!a || !b || a->impl != b->impl) return true;
  return a->impl->CollidersMayTouch(*a, *b);
}

struct InstallChildFilters {
  InstallChildFilters() {
    // Both callbacks are process-wide Bullet globals, set once during static initialisation, so
    // ChildShapesMayTouch has to find its world through the proxies.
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
    // The broadphase filter knows nothing of layers or ignored pairs, so Live has to test them
    // here. Such a pair stays in the cache and can collide again once the rule is lifted.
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
    // Null for a body with several parts makes Live pass the pair on, since one forbidden part
    // must not silence the others.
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

}  // namespace

std::uint64_t HandleKey(const Collider& c) {
  // The index fills the upper half: index 2 with generation 5 gives 0x0000000200000005. A reused
  // index with a new generation therefore gets a different key.
  return (static_cast<std::uint64_t>(c.handle().index) << 32) | c.handle().generation;
}

std::pair<std::uint64_t, std::uint64_t> PairKey(const Collider& a, const Collider& b) {
  const std::uint64_t x = HandleKey(a), y = HandleKey(b);
  return x < y ? std::make_pair(x, y) : std::make_pair(y, x);
}

std::unique_ptr<btCollisionDispatcher> MakeFilteringDispatcher(btCollisionConfiguration* config,
                                                               PhysicsWorld::Impl* impl) {
  return std::make_unique<FilteringDispatcher>(config, impl);
}

std::unique_ptr<btOverlapFilterCallback> MakePairFilter(PhysicsWorld::Impl* impl) {
  return std::make_unique<PairFilter>(impl);
}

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
  // Keeps a body from pairing with colliders that belong to it but have an object of their own.
  if (ba && ba == bb) return false;
  // A trigger pairs when either side has a body, even one that is not dynamic. Two solid objects
  // need a dynamic body between them.
  if (ta || tb) return ba || bb;
  return (ba && ba->dynamic()) || (bb && bb->dynamic());
}

bool PhysicsWorld::Impl::CollidersMayTouch(const ColliderProxy& a, const ColliderProxy& b) const {
  if (!anyLayerIgnored && ignoredPairs.empty()) return true;
  const int la = a.collider->gameObject()->layer();
  const int lb = b.collider->gameObject()->layer();
  // Only the row of the first layer is read, so the matrix must be symmetric or the answer would
  // depend on argument order. For layers 3 and 5, bit 5 of layerIgnore[3] decides.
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
  // Bullet reports a compound's child as shape part -1 with the child number as index.
  if (shapePart == -1 && childIndex >= 0 && childIndex < b->compound->getNumChildShapes())
    return ProxyOfShape(b->compound->getChildShape(childIndex));
  // A mesh part reports its triangle rather than its child index.
  for (ColliderProxy* p : b->parts)
    if (dynamic_cast<MeshCollider*>(p->collider)) return p;
  return b->parts[0];
}

void PhysicsWorld::Impl::ForgetPairsOf(btCollisionObject* o) {
  // Cleaning frees the algorithms cached in the pairs, and their contacts with them, but keeps the
  // pairs. An object outside the broadphase has no handle.
  if (o && o->getBroadphaseHandle())
    broadphase->getOverlappingPairCache()->cleanProxyFromPairs(o->getBroadphaseHandle(), dispatcher.get());
}

}  // namespace engine
