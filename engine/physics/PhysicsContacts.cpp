// The contact pass of a physics step, as data: the touching pairs of the step are gathered
// into a sorted list, diffed against the last step's into a list of events (Enter, Stay,
// Exit per pair, in pair order), and the events are then delivered through a table that
// maps (phase, trigger?) to the component hook.
#include <algorithm>
#include <exception>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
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

// The hook a contact event calls on each component of a side: the other side's collider
// for triggers, the Collision for collisions.
struct ContactHook {
  const char* what;  // names it when it throws
  void (*call)(Component& c, Collider& other, const Collision& col);
};

// By phase (Enter, Stay, Exit), then [trigger?].
constexpr ContactHook kContactHooks[3][2] = {
    {{"a contact Enter callback", [](Component& c, Collider&, const Collision& col) { c.OnCollisionEnter(col); }},
     {"a contact Enter callback", [](Component& c, Collider& other, const Collision&) { c.OnTriggerEnter(other); }}},
    {{"a contact Stay callback", [](Component& c, Collider&, const Collision& col) { c.OnCollisionStay(col); }},
     {"a contact Stay callback", [](Component& c, Collider& other, const Collision&) { c.OnTriggerStay(other); }}},
    {{"a contact Exit callback", [](Component& c, Collider&, const Collision& col) { c.OnCollisionExit(col); }},
     {"a contact Exit callback", [](Component& c, Collider& other, const Collision&) { c.OnTriggerExit(other); }}},
};

const ContactHook& HookFor(PhysicsWorld::Impl::Phase phase, bool trigger) {
  return kContactHooks[static_cast<int>(phase)][trigger ? 1 : 0];
}

// Whether a contact of this object would reach anyone: a component of it overrides one of
// the contact hooks.
bool HasContactHooks(const GameObject* go) {
  for (const auto& c : go->components())
    if (c->type().hasContactHooks) return true;
  return false;
}

// The objects a contact of this collider is delivered to (see Deliver).
bool Listens(const ColliderProxy& p) {
  const GameObject* own = p.collider->gameObject();
  if (HasContactHooks(own)) return true;
  const GameObject* body = p.body ? p.body->rb->gameObject() : nullptr;
  return body && body != own && HasContactHooks(body);
}

// Whether any collider a Bullet object stands for has a listener.
bool ObjectListens(const btCollisionObject* o) {
  if (o->getUserIndex() == kTagCollider) return Listens(*static_cast<const ColliderProxy*>(o->getUserPointer()));
  if (o->getUserIndex() != kTagBody) return false;
  const auto* b = static_cast<const BodyProxy*>(o->getUserPointer());
  if (HasContactHooks(b->rb->gameObject())) return true;
  for (const ColliderProxy* p : b->parts)
    if (HasContactHooks(p->collider->gameObject())) return true;
  return false;
}

}  // namespace

std::ptrdiff_t PairList::Find(std::pair<std::uint64_t, std::uint64_t> key) const {
  auto it = std::lower_bound(pairs.begin(), pairs.end(), key,
                             [](const PairState& p, const std::pair<std::uint64_t, std::uint64_t>& k) { return p.key() < k; });
  return it != pairs.end() && it->key() == key ? it - pairs.begin() : -1;
}

void PhysicsWorld::Impl::GatherAndDispatch() {
  PairList& now = previous;  // the list of two steps ago becomes this step's
  GatherPairs(now);
  DiffPairs(contacts, now);
  std::swap(contacts, previous);  // `previous` now holds the last step's pairs, for the exits
  DispatchEvents();
}

void PhysicsWorld::Impl::GatherPairs(PairList& now) {
  // Every touching point of this step, in runs of one collider pair; sorted by pair (then
  // by encounter order) they give the pairs in the fixed order of the callbacks. All lists
  // here are members reused from step to step: a steady scene allocates nothing. Pairs
  // whose sides have no component with a contact hook are left out: nobody would hear them.
  gathered.clear();
  gatheredPoints.clear();
  const int n = dispatcher->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    if (m->getNumContacts() == 0 || !ObjectsMayPair(o0, o1)) continue;
    if (!ObjectListens(o0) && !ObjectListens(o1)) continue;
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
}

void PhysicsWorld::Impl::DiffPairs(const PairList& before, PairList& now) {
  // Both lists are sorted by pair: one merge gives every pair's phase, in pair order.
  events.clear();
  std::size_t pi = 0, ni = 0;
  const std::size_t pn = before.pairs.size(), nn = now.pairs.size();
  while (pi < pn || ni < nn) {
    if (ni == nn || (pi < pn && before.pairs[pi].key() < now.pairs[ni].key())) {
      events.push_back({Phase::Exit, static_cast<std::uint32_t>(pi), before.pairs[pi].key()});
      ++pi;
    } else if (pi == pn || now.pairs[ni].key() < before.pairs[pi].key()) {
      events.push_back({Phase::Enter, static_cast<std::uint32_t>(ni), now.pairs[ni].key()});
      ++ni;
    } else {
      now.pairs[ni].entered = before.pairs[pi].entered;
      events.push_back({Phase::Stay, static_cast<std::uint32_t>(ni), now.pairs[ni].key()});
      ++pi;
      ++ni;
    }
  }
}

void PhysicsWorld::Impl::DispatchEvents() {
  for (const PairEvent& e : events) {
    if (e.phase == Phase::Exit) {
      PairState s = previous.pairs[e.index];
      if (!s.entered) continue;
      s.pointCount = 0;
      s.impulse = Vector3(0);
      Deliver(s, nullptr, e.phase);
      continue;
    }
    // A callback earlier in this list may have ended the pair (disabling a collider) and
    // so moved the others in the list: look the pair up again, and hand out a copy.
    const std::ptrdiff_t i = contacts.Find(e.key);
    if (i < 0) continue;
    if (e.phase == Phase::Enter) contacts.pairs[static_cast<std::size_t>(i)].entered = true;
    const PairState s = contacts.pairs[static_cast<std::size_t>(i)];
    Deliver(s, contacts.points.data() + s.firstPoint, e.phase);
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
  const ContactHook& hook = HookFor(phase, s.trigger);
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
        Guard(hook.what, [&] { hook.call(*comp, *o, col); });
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

}  // namespace engine
