/*
 * Forwards a component's forces, velocities and pose targets to the Bullet body held by its proxy.
 * Enabling registers the component with the game's PhysicsWorld; disabling, destroying or deleting
 * it while registered takes it out again. The proxy_ and world_ pointers are only read here, and
 * PhysicsWorld has friend access to them. Without a proxy, velocities wait in the pending members
 * and forces do nothing. Tuning fields are applied before a velocity write or a force. The end of
 * the file exposes the component to reflection, where trailing arguments may be left out.
 */
#include "engine/physics/Rigidbody.h"

#include <algorithm>

#include "engine/runtime/Game.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/reflect/Reflect.h"

TOVAK_ENUM(engine::ForceMode, {engine::ForceMode::Force, "Force"}, {engine::ForceMode::Acceleration, "Acceleration"},
           {engine::ForceMode::Impulse, "Impulse"}, {engine::ForceMode::VelocityChange, "VelocityChange"});
TOVAK_ENUM(engine::RigidbodyInterpolation, {engine::RigidbodyInterpolation::None, "None"},
           {engine::RigidbodyInterpolation::Interpolate, "Interpolate"},
           {engine::RigidbodyInterpolation::Extrapolate, "Extrapolate"});

namespace engine {
namespace {
// A body that can take forces right now (tuning fields applied first).
btRigidBody* Movable(BodyProxy* p, PhysicsWorld* w) {
  if (!p || !w) return nullptr;
  // Comes before the tests below, so that they judge the body by its current settings.
  w->impl().ApplySettings(*p);
  if (p->kinematic || !p->body->isInWorld()) return nullptr;
  // Bullet does not move a sleeping body, so it is woken before the caller adds a force. The proxy
  // keeps ownership of the pointer returned.
  p->body->activate(true);
  return p->body.get();
}
}  // namespace

Rigidbody::~Rigidbody() {
  if (proxy_ && world_) world_->Unregister(*this);
}

void Rigidbody::OnEnable() {
  // In a game without a PhysicsWorld the component stays unregistered and works on its pending
  // values.
  if (auto* w = game().Find<PhysicsWorld>()) w->Register(*this);
}
void Rigidbody::OnDisable() {
  if (world_) world_->Unregister(*this);
}
void Rigidbody::OnDestroy() {
  if (world_) world_->Unregister(*this);
}

Vector3 Rigidbody::velocity() const {
  return proxy_ ? FromBt(proxy_->body->getLinearVelocity()) : pendingVelocity_;
}

void Rigidbody::SetVelocity(const Vector3& v) {
  if (!proxy_) {
    pendingVelocity_ = v;
    return;
  }
  world_->impl().ApplySettings(*proxy_);
  proxy_->body->setLinearVelocity(ToBt(v));
  // Bullet leaves the activation state alone when a velocity is set, so a sleeping body would
  // otherwise keep the new value without moving.
  if (!proxy_->kinematic) proxy_->body->activate(true);
}

Vector3 Rigidbody::angularVelocity() const {
  return proxy_ ? FromBt(proxy_->body->getAngularVelocity()) : pendingAngularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vector3& w) {
  // A negative limit counts as 0, which stops rotation. The clamp keeps the direction: with a
  // limit of 7, (0, 14, 0) becomes (0, 7, 0). It runs before the branch, so a pending value is
  // limited too.
  const float maxW = std::max(0.0f, maxAngularVelocity);
  const Vector3 clamped = ClampMagnitude(w, maxW);
  if (!proxy_) {
    pendingAngularVelocity_ = clamped;
    return;
  }
  world_->impl().ApplySettings(*proxy_);
  proxy_->body->setAngularVelocity(ToBt(clamped));
  if (!proxy_->kinematic) proxy_->body->activate(true);
}

Vector3 Rigidbody::position() const { return transform()->position(); }
Quaternion Rigidbody::rotation() const { return transform()->rotation(); }

Vector3 Rigidbody::worldCenterOfMass() const {
  const Transform* t = transform();
  if (!proxy_) return t->position();
  // The proxy's offset is in the body's frame, so it is turned by the rotation; the transform's
  // scale is not applied to it here.
  return t->position() + t->rotation() * proxy_->com;
}

Vector3 Rigidbody::GetPointVelocity(const Vector3& worldPoint) const {
  if (!proxy_) return pendingVelocity_;
  // Bullet adds angular velocity × offset to the linear velocity. Despite the call's name, the
  // offset is from the centre of mass but along world axes, so it must not be rotated into the
  // body's frame.
  return FromBt(proxy_->body->getVelocityInLocalPoint(ToBt(worldPoint - worldCenterOfMass())));
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
  btRigidBody* b = Movable(proxy_, world_);
  // A single NaN or infinity would spread into the velocity and then the pose, so such input is
  // dropped.
  if (!b || !FiniteVector3(force)) return;
  // Bullet divides by mass, so the mass-independent modes multiply by it first: an acceleration of
  // 3 on a 2 kg body is passed as a force of 6. Read after Movable has applied the settings.
  const float m = proxy_->mass;
  switch (mode) {
    case ForceMode::Force: b->applyCentralForce(ToBt(force)); break;
    case ForceMode::Acceleration: b->applyCentralForce(ToBt(force * m)); break;
    case ForceMode::Impulse: b->applyCentralImpulse(ToBt(force)); break;
    case ForceMode::VelocityChange: b->applyCentralImpulse(ToBt(force * m)); break;
  }
}

void Rigidbody::AddRelativeForce(const Vector3& force, ForceMode mode) {
  // Only the rotation is applied, so an object's scale does not change the strength of the force.
  AddForce(transform()->rotation() * force, mode);
}

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode) {
  btRigidBody* b = Movable(proxy_, world_);
  if (!b || !FiniteVector3(force) || !FiniteVector3(position)) return;
  // The lever arm, in world axes from the centre of mass. Bullet adds the torque arm × force: an
  // arm of (1, 0, 0) and a force of (0, 2, 0) give (0, 0, 2).
  const btVector3 rel = ToBt(position - worldCenterOfMass());
  const float m = proxy_->mass;
  switch (mode) {
    case ForceMode::Force: b->applyForce(ToBt(force), rel); break;
    case ForceMode::Acceleration: b->applyForce(ToBt(force * m), rel); break;
    case ForceMode::Impulse: b->applyImpulse(ToBt(force), rel); break;
    case ForceMode::VelocityChange: b->applyImpulse(ToBt(force * m), rel); break;
  }
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
  btRigidBody* b = Movable(proxy_, world_);
  if (!b || !FiniteVector3(torque)) return;
  switch (mode) {
    case ForceMode::Force: b->applyTorque(ToBt(torque)); break;
    case ForceMode::Impulse: b->applyTorqueImpulse(ToBt(torque)); break;
    case ForceMode::Acceleration:
    case ForceMode::VelocityChange: {
      // Mass-independent modes scale by the inertia (world frame).
      const btMatrix3x3 inertia = b->getInvInertiaTensorWorld().inverse();
      if (mode == ForceMode::Acceleration) b->applyTorque(inertia * ToBt(torque));
      else b->applyTorqueImpulse(inertia * ToBt(torque));
      break;
    }
  }
}

void Rigidbody::AddRelativeTorque(const Vector3& torque, ForceMode mode) {
  AddTorque(transform()->rotation() * torque, mode);
}

void Rigidbody::AddExplosionForce(float explosionForce, const Vector3& position, float explosionRadius,
                                  float upwardsModifier, ForceMode mode) {
  if (!proxy_ || !std::isfinite(explosionForce) || !FiniteVector3(position)) return;
  const Vector3 com = worldCenterOfMass();
  const float distance = Distance(position, com);
  float scale = 1.0f;
  // A radius of 0 or less skips the falloff and keeps the full force.
  if (explosionRadius > 0) {
    if (distance >= explosionRadius) return;
    // Linear falloff: a distance of 4 in a radius of 10 leaves 0.6 of the force.
    scale = 1.0f - distance / explosionRadius;
  }
  // Only the direction uses the lowered centre; the falloff above keeps the real one. With the
  // body 3 to the side and a modifier of 4, the push points along (0.6, 0.8, 0).
  Vector3 dir = Normalized(com - (position - Vector3(0, upwardsModifier, 0)));
  // A unit vector has squared length 1, so less than half means there was no direction to
  // normalise, as when both points coincide. The push then goes straight up.
  if (SqrMagnitude(dir) < 0.5f) dir = Vector3(0, 1, 0);
  AddForce(dir * (explosionForce * scale), mode);
}

void Rigidbody::MovePosition(const Vector3& p) {
  if (!FiniteVector3(p)) return;
  // Either flag is enough, so a body whose isKinematic was just set also gets a target for the
  // step instead of a jump.
  if (proxy_ && (isKinematic || proxy_->kinematic)) {
    proxy_->hasMovePosition = true;
    proxy_->movePosition = p;
    return;
  }
  transform()->SetPosition(p);
  // Hands the new pose to the world now, so the body does not wait for a later sync.
  if (world_) world_->SyncTransforms();
}

void Rigidbody::MoveRotation(const Quaternion& q) {
  if (proxy_ && (isKinematic || proxy_->kinematic)) {
    proxy_->hasMoveRotation = true;
    proxy_->moveRotation = q;
    return;
  }
  transform()->SetRotation(q);
  if (world_) world_->SyncTransforms();
}

void Rigidbody::Sleep() {
  if (proxy_ && !proxy_->kinematic) {
    // Cleared first, or the body would resume its old motion on waking.
    proxy_->body->setLinearVelocity(btVector3(0, 0, 0));
    proxy_->body->setAngularVelocity(btVector3(0, 0, 0));
    proxy_->body->setActivationState(ISLAND_SLEEPING);
  }
}

void Rigidbody::WakeUp() {
  if (proxy_ && !proxy_->kinematic) proxy_->body->activate(true);
}

bool Rigidbody::IsSleeping() const {
  return proxy_ && !proxy_->kinematic && proxy_->body->getActivationState() == ISLAND_SLEEPING;
}

// Scenario and content calls may leave out the trailing arguments that have defaults.
namespace {
// Adds a reflected method that accepts between minArgs and all of its parameters. Keep minArgs
// equal to the number of parameters without a default in the header, since the compiler cannot
// check it.
template <typename... Args>
void AddFlexibleMethod(const std::string& name, std::size_t minArgs, void (Rigidbody::*fn)(Args...)) {
  using Tuple = std::tuple<std::remove_cvref_t<Args>...>;
  MethodInfo m;
  m.name = name;
  m.arity = static_cast<int>(sizeof...(Args));
  m.invoke = [fn, minArgs](Component& c, std::span<const Value> args, Value*) -> std::string {
    if (args.size() < minArgs || args.size() > sizeof...(Args))
      return Str("expects ", minArgs, " to ", sizeof...(Args), " argument(s), got ", args.size());
    // Value-initialised, so an omitted number such as upwardsModifier is 0.
    Tuple params{};
    // Defaults for what was left out.
    if constexpr (sizeof...(Args) >= 2) {
      using Last = std::tuple_element_t<sizeof...(Args) - 1, Tuple>;
      if constexpr (std::is_same_v<Last, ForceMode>) std::get<sizeof...(Args) - 1>(params) = ForceMode::Force;
    }
    std::string err;
    ResolveContext ctx;
    std::size_t i = 0;
    std::apply(
        [&](auto&... p) {
          (([&] {
             // The first failed conversion stops the later ones, and the method is then not
             // called. The index still advances for each parameter, keeping it in step with args.
             if (err.empty() && i < args.size()) {
               err = ValueTraits<std::remove_cvref_t<decltype(p)>>::From(args[i], p, ctx);
               if (!err.empty()) err = Str("argument ", i + 1, ": ", err);
             }
             ++i;
           }()),
           ...);
        },
        params);
    if (!err.empty()) return err;
    std::apply([&](auto&... p) { (static_cast<Rigidbody&>(c).*fn)(p...); }, params);
    return {};
  };
  MutableTypeOf<Rigidbody>().methods.push_back(std::move(m));
}
}  // namespace

TOVAK_REGISTER(Rigidbody, Component) {
  t.Field("mass", &Rigidbody::mass);
  t.Field("drag", &Rigidbody::drag);
  t.Field("angularDrag", &Rigidbody::angularDrag);
  t.Field("maxAngularVelocity", &Rigidbody::maxAngularVelocity);
  t.Field("useGravity", &Rigidbody::useGravity);
  t.Field("isKinematic", &Rigidbody::isKinematic);
  t.Field("freezeRotation", &Rigidbody::freezeRotation);
  t.Field("constraints", &Rigidbody::constraints);
  t.Field("interpolation", &Rigidbody::interpolation);
  // Registered through the setters, so reflected writes also get the angular clamp and wake the
  // body.
  t.Property("velocity", &Rigidbody::velocity, &Rigidbody::SetVelocity);
  t.Property("angularVelocity", &Rigidbody::angularVelocity, &Rigidbody::SetAngularVelocity);
  t.ReadOnly("position", &Rigidbody::position);
  t.ReadOnly("rotation", &Rigidbody::rotation);
  t.ReadOnly("worldCenterOfMass", &Rigidbody::worldCenterOfMass);
  t.ReadOnly("isSleeping", &Rigidbody::IsSleeping);
  AddFlexibleMethod("AddForce", 1, &Rigidbody::AddForce);
  AddFlexibleMethod("AddRelativeForce", 1, &Rigidbody::AddRelativeForce);
  AddFlexibleMethod("AddForceAtPosition", 2, &Rigidbody::AddForceAtPosition);
  AddFlexibleMethod("AddTorque", 1, &Rigidbody::AddTorque);
  AddFlexibleMethod("AddRelativeTorque", 1, &Rigidbody::AddRelativeTorque);
  AddFlexibleMethod("AddExplosionForce", 3, &Rigidbody::AddExplosionForce);
  t.Method("MovePosition", &Rigidbody::MovePosition);
  t.Method("MoveRotation", &Rigidbody::MoveRotation);
  t.Method("Sleep", &Rigidbody::Sleep);
  t.Method("WakeUp", &Rigidbody::WakeUp);
}

}  // namespace engine
