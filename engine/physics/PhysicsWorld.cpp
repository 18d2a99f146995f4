#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <exception>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsFilters.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {
namespace {

// Contacts closer than this count as touching for collision events (Bullet keeps points a
// little apart in its manifolds); trigger overlaps need real contact.
constexpr float kTouchSlop = 0.01f;

template <typename F>
void Guard(const char* what, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::Error(Str("exception in ", what, ": ", e.what()));
  }
}

}  // namespace

// ================================================================ Impl: setup

PhysicsWorld::Impl::Impl(Game& g) : game(g) {
  config = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher = MakeFilteringDispatcher(config.get(), this);
  broadphase = std::make_unique<btDbvtBroadphase>();
  pairFilter = MakePairFilter(this);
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

PhysicsWorld* CurrentPhysicsWorld(const char* caller) {
  Game* g = Game::CurrentOrNull();
  PhysicsWorld* w = g ? g->system<PhysicsWorld>() : nullptr;
  if (!w) Log::Error(Str(caller, ": no running game with a physics world"));
  return w;
}

namespace {
[[maybe_unused]] const bool g_physicsRegistered = [] {
  Game::RegisterSystem(100, [](Game& g) { return std::make_unique<PhysicsWorld>(g); });
  return true;
}();
}  // namespace

}  // namespace engine
