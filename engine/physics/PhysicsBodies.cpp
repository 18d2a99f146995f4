// The membership and motion of the physics world's objects: building and unbuilding
// colliders, bodies and joints, mass and body settings, the syncs from transforms before
// steps and queries, and the write-back after a step.
#include <algorithm>
#include <cmath>

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {
namespace {

// How long a static collider that moved stays on the list every query checks.
constexpr std::uint64_t kHotSteps = 50;

btTransform Offset(const Vector3& v) {
  btTransform t;
  t.setIdentity();
  t.setOrigin(ToBt(v));
  return t;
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
    WatchChain(p.collider->transform());
  } else {
    movingTreeStale = true;
  }
}


void PhysicsWorld::Impl::MarkHot(ColliderProxy& p) {
  p.movedAt = stepCounter;
  if (!p.inHot) {
    hot.push_back(&p);
    p.inHot = true;
  }
}

void PhysicsWorld::Impl::WatchChain(Transform* t) {
  // The whole chain each time: a re-parented collider brings a new chain.
  for (; t; t = t->parent()) t->SetWatched(true);
}

void PhysicsWorld::Impl::TakeMovedStatics() {
  Transform::TakeMoved([&](Transform& t) {
    if (&t.gameObject()->game() != &game) return false;
    // A transform nothing static lies under any more (its collider went, or moved
    // elsewhere and was watched there) stops being watched.
    if (!MarkStaticsBelow(t)) t.SetWatched(false);
    return true;
  });
}

bool PhysicsWorld::Impl::MarkStaticsBelow(Transform& t) {
  bool found = false;
  for (const auto& comp : t.gameObject()->components()) {
    auto* c = dynamic_cast<Collider*>(comp.get());
    ColliderProxy* p = c ? c->proxy_ : nullptr;
    if (!p || p->impl != this || !p->object || p->body) continue;
    MarkHot(*p);
    found = true;
  }
  // Every static collider's chain is watched: an unwatched child has none below it.
  for (Transform* child : t.children())
    if (child->watched()) found |= MarkStaticsBelow(*child);
  return found;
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
      WatchChain(c.transform());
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
  // A pass over every static collider right after a query's sync (as after animation)
  // need not read the bodies again either.
  const std::uint64_t changes = Transform::changeCount();
  const bool bodiesRead = changes == syncedHotAt;
  if (changes == syncedAllAt || (!allStatics && bodiesRead)) return;
  TakeMovedStatics();
  for (std::size_t i = 0, n = bodiesRead ? 0 : bodies.size(); i < n; ++i) {
    BodyProxy& b = *bodies[i];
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

}  // namespace engine
