// The physics world's facade: setup, the per-step driver, settings, counts and
// registration. Queries live in PhysicsQueries.cpp; the rest of Impl is split by concern
// (see PhysicsWorldImpl.h).
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsFilters.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

// ================================================================ Impl: setup

PhysicsWorld::Impl::Impl(Game& g) : game(g) {
  // Each Bullet object below is handed raw pointers to those made before it, so the world comes
  // last. The fields are declared in the same order, which makes the world the first of them to be
  // destroyed.
  config = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher = MakeFilteringDispatcher(config.get(), this);
  broadphase = std::make_unique<btDbvtBroadphase>();
  // A moved box only updates its place in the tree; the step finds the new pairs in one
  // pass over both trees, instead of a search per box at every sync.
  broadphase->m_deferedcollide = true;
  pairFilter = MakePairFilter(this);
  broadphase->getOverlappingPairCache()->setOverlapFilterCallback(pairFilter.get());
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
  world->setGravity(ToBt(gravity));
  // Static objects are kept asleep and their boxes updated when they move, not every step.
  world->setForceUpdateAllAabbs(false);
}

// Everything leaves the Bullet world while that world still exists, joints first because their
// constraints refer to bodies. Clearing proxy_ makes a later Unregister by a surviving component
// return at once instead of following a dead pointer.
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

// ================================================================ PhysicsWorld

PhysicsWorld::PhysicsWorld(Game& game) : impl_(std::make_unique<Impl>(game)) {}
// Runs before impl_ is destroyed, so the table of ignoring colliders can still be read here.
PhysicsWorld::~PhysicsWorld() {
  // Colliders outliving the world must not reach back into it.
  for (auto& [key, e] : impl_->ignoring)
    if (const Collider* c = e.collider.get()) c->ignoresIn_ = nullptr;
}

// The order matters: transforms are read in, Bullet steps, the results are written back, and only
// then do contact callbacks run, so they see the poses of this step.
void PhysicsWorld::FixedStep(float dt) {
  // Written as a negated comparison so that NaN returns as well as zero and negative values.
  if (!(dt > 0)) return;
  Impl& m = *impl_;
  m.SyncForStep(dt);
  // With zero substeps allowed, Bullet takes one step of exactly dt and skips its own time
  // accumulator and interpolation.
  m.world->stepSimulation(dt, 0, dt);
  // Set before the callbacks are dispatched, so that a ray query made inside one does not use the
  // boxes from before the step.
  m.movingTreeStale = true;
  m.WriteBack();
  m.GatherAndDispatch();
}

Vector3 PhysicsWorld::gravity() const { return impl_->gravity; }

void PhysicsWorld::SetGravity(const Vector3& g) {
  impl_->gravity = g;
  impl_->world->setGravity(ToBt(g));
  // Setting the world's gravity also overwrites that of active bodies and passes over sleeping
  // ones. This loop must come after it, to put bodies without gravity back to zero and to reach
  // the sleepers.
  for (auto& b : impl_->bodies) {
    b->body->setGravity(b->useGravity && !b->kinematic ? ToBt(g) : btVector3(0, 0, 0));
    // A sleeping body would otherwise hang where it is until something else woke it.
    if (b->dynamic()) b->body->activate(true);
  }
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  // Layers index a table of 32 rows and shift a 32-bit mask, so anything outside 0..31 would be
  // undefined.
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    Log::Error(Str("Physics.IgnoreLayerCollision: layers must lie in 0..31 (got ", a, ", ", b, ")"));
    return;
  }
  // Writes one direction only; calling it both ways keeps the matrix symmetric. Ignoring 3 and 5
  // sets bit 5 (value 32) in row 3 and bit 3 (value 8) in row 5.
  auto set = [&](int x, int y) {
    if (ignore) impl_->layerIgnore[x] |= 1u << y;
    else impl_->layerIgnore[x] &= ~(1u << y);
  };
  set(a, b);
  set(b, a);
  // Recounted from every row, since clearing one pair does not tell whether another is still
  // ignored.
  impl_->anyLayerIgnored = false;
  for (std::uint32_t row : impl_->layerIgnore) impl_->anyLayerIgnored |= row != 0;
  for (auto& bp : impl_->bodies) impl_->ForgetPairsOf(bp->body.get());
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return (impl_->layerIgnore[a] >> b) & 1u;
}

// A pair lives in two places that must change together: ignoredPairs answers lookups, and ignoring
// lists the partners of each collider so that its pairs can be found when it goes away.
void PhysicsWorld::IgnoreCollision(const Collider& a, const Collider& b, bool ignore) {
  Impl& m = *impl_;
  const std::uint64_t ka = HandleKey(a), kb = HandleKey(b);
  // Each side lists the other (a collider ignoring itself lists itself once).
  auto link = [&](const Collider& c, std::uint64_t self, std::uint64_t other) {
    Impl::Ignoring& e = m.ignoring[self];
    e.collider = &c;
    e.partners.push_back(other);
    c.ignoresIn_ = this;
  };
  auto unlink = [&](std::uint64_t self, std::uint64_t other) {
    auto it = m.ignoring.find(self);
    if (it == m.ignoring.end()) return;
    std::erase(it->second.partners, other);
    // The entry and the collider's ignoresIn_ last until its final partner is unlinked.
    if (!it->second.partners.empty()) return;
    if (const Collider* c = it->second.collider.get()) c->ignoresIn_ = nullptr;
    m.ignoring.erase(it);
  };
  if (ignore) {
    // Only a newly inserted pair is linked, so repeating the call cannot list a partner twice.
    if (m.ignoredPairs.insert(PairKey(a, b)).second) {
      link(a, ka, kb);
      if (ka != kb) link(b, kb, ka);
    }
  } else if (m.ignoredPairs.erase(PairKey(a, b)) > 0) {
    unlink(ka, kb);
    if (ka != kb) unlink(kb, ka);
  }
  for (const Collider* c : {&a, &b}) {
    ColliderProxy* p = c->proxy_;
    if (!p) continue;
    // Static colliders and triggers have their own Bullet object; a solid part is represented by
    // its body's. A proxy with neither has nothing to forget.
    if (p->object) impl_->ForgetPairsOf(p->object.get());
    else if (p->body) impl_->ForgetPairsOf(p->body->body.get());
  }
}

bool PhysicsWorld::GetIgnoreCollision(const Collider& a, const Collider& b) const {
  return impl_->ignoredPairs.count(PairKey(a, b)) > 0;
}

void PhysicsWorld::ForgetIgnoredPairsOf(const Collider& c) {
  Impl& m = *impl_;
  c.ignoresIn_ = nullptr;
  const std::uint64_t key = HandleKey(c);
  auto it = m.ignoring.find(key);
  if (it == m.ignoring.end()) return;
  // Moved out first, because erasing the entry destroys its list.
  const std::vector<std::uint64_t> partners = std::move(it->second.partners);
  m.ignoring.erase(it);
  for (std::uint64_t other : partners) {
    // Pairs are stored low key first: for key 9 and partner 4, the pair erased is (4, 9).
    m.ignoredPairs.erase(key < other ? std::make_pair(key, other) : std::make_pair(other, key));
    auto o = m.ignoring.find(other);
    // Also the way out for a collider that ignores itself, whose own entry is already gone.
    if (o == m.ignoring.end()) continue;
    std::erase(o->second.partners, key);
    if (!o->second.partners.empty()) continue;
    if (const Collider* partner = o->second.collider.get()) partner->ignoresIn_ = nullptr;
    m.ignoring.erase(o);
  }
}

void PhysicsWorld::SyncTransforms() { impl_->SyncForQuery(true); }

void PhysicsWorld::AfterAnimate(float) { impl_->SyncForQuery(true); }

int PhysicsWorld::colliderCount() const { return static_cast<int>(impl_->colliders.size()); }
int PhysicsWorld::bodyCount() const { return static_cast<int>(impl_->bodies.size()); }
int PhysicsWorld::jointCount() const {
  int n = 0;
  for (auto& j : impl_->joints) n += j->constraint ? 1 : 0;
  return n;
}

PhysicsWorld::Bookkeeping PhysicsWorld::bookkeeping() const {
  const Impl& m = *impl_;
  Bookkeeping b;
  b.ignoredPairs = static_cast<int>(m.ignoredPairs.size());
  b.ignoringColliders = static_cast<int>(m.ignoring.size());
  b.contactPairs = static_cast<int>(m.contacts.pairs.size());
  b.hotColliders = static_cast<int>(m.hot.size());
  b.looseColliders = static_cast<int>(m.loose.size());
  b.bulletObjects = m.world->getNumCollisionObjects();
  b.overlappingPairs = m.broadphase->getOverlappingPairCache()->getNumOverlappingPairs();
  return b;
}

// ---- Registration ----

void PhysicsWorld::Register(Collider& c) {
  if (c.proxy_) return;
  auto p = std::make_unique<ColliderProxy>();
  p->collider = &c;
  p->ref = &c;
  // Numbers are shared with bodies and not reused, so a collider registered again sorts after
  // those already there.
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
  // Copied because the proxy is destroyed before the contacts are searched by this number.
  const std::uint64_t order = p->order;
  impl_->Unbuild(*p);
  c.proxy_ = nullptr;
  c.world_ = nullptr;
  std::erase_if(impl_->colliders, [&](const auto& q) { return q.get() == p; });
  // Exits go out once the collider is fully unregistered. Without notify its pairs are dropped
  // silently, so no later step reports them as ended.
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
  // Counts ancestors: 0 for a root object, 2 for a grandchild.
  for (const Transform* t = rb.transform()->parent(); t; t = t->parent()) ++b.depth;
  b.kinematic = rb.isKinematic;
  // Bullet treats zero mass as static, so a mass of 0 becomes 0.0001 and the body stays movable.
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
  // Bullet derives a kinematic body's velocity from this earlier pose; left at identity, the body
  // could seem to have jumped from the origin.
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
  // Restores the velocities saved when the body was last unregistered, so motion survives
  // deactivation.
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
  // Works on a copy, since reattaching may edit the body's own lists. The proxy is erased last
  // because its colliders point to it until they are reattached.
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
  // Bullet holds a raw pointer to the constraint, so it must be removed before the proxy that owns
  // it is erased.
  if (jp->constraint) impl_->world->removeConstraint(jp->constraint.get());
  j.proxy_ = nullptr;
  j.world_ = nullptr;
  std::erase_if(impl_->joints, [&](const auto& q) { return q.get() == jp; });
}

PhysicsWorld* CurrentPhysicsWorld(const char* caller) {
  Game* g = Game::CurrentOrNull();
  PhysicsWorld* w = g ? g->Find<PhysicsWorld>() : nullptr;
  if (!w) Log::Error(Str(caller, ": no running game with a physics world"));
  return w;
}

namespace {
// The flag exists so that its initialiser runs during static initialisation and registers the
// factory, which makes one world per game.
[[maybe_unused]] const bool g_physicsRegistered = [] {
  Game::RegisterSystem(SystemOrder::Physics, [](Game& g) { return std::make_unique<PhysicsWorld>(g); });
  return true;
}();
}  // namespace

}  // namespace engine
