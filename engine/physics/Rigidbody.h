#pragma once
// A simulated body. Every collider on its object and on children without a nearer body
// is part of it. Dynamic bodies move under forces and write their transform after each
// physics step; kinematic ones follow their transform (or MovePosition/MoveRotation) and
// push dynamic bodies without being pushed.
//
// Units: metres, kilograms, seconds; angular velocity and torque work in radians (as the
// physics does); rotations given as quaternions or Euler degrees as everywhere else.
// Tuning fields are plain members and take effect at the next use (step, force or query).
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/physics/Physics.h"

namespace engine {

struct BodyProxy;
class PhysicsWorld;

// Bits of Rigidbody::constraints. Axes are world axes (as Bullet applies them).
struct RigidbodyConstraints {
  static constexpr int None = 0;
  static constexpr int FreezePositionX = 1 << 1;
  static constexpr int FreezePositionY = 1 << 2;
  static constexpr int FreezePositionZ = 1 << 3;
  static constexpr int FreezeRotationX = 1 << 4;
  static constexpr int FreezeRotationY = 1 << 5;
  static constexpr int FreezeRotationZ = 1 << 6;
  static constexpr int FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ;
  static constexpr int FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ;
  static constexpr int FreezeAll = FreezePosition | FreezeRotation;
};

// Accepted for content compatibility; the world always reports the stepped pose.
enum class RigidbodyInterpolation { None, Interpolate, Extrapolate };

class Rigidbody final : public Component {
 public:
  ~Rigidbody() override;

  float mass = 1.0f;               // kg; values below 1e-4 are raised to it
  float drag = 0.0f;               // linear: v *= max(0, 1 - drag * dt) per step
  float angularDrag = 0.05f;       // same, on angular velocity
  float maxAngularVelocity = 7.0f; // rad/s
  bool useGravity = true;
  bool isKinematic = false;
  bool freezeRotation = false;     // same as all FreezeRotation bits
  int constraints = RigidbodyConstraints::None;
  RigidbodyInterpolation interpolation = RigidbodyInterpolation::None;

  // ---- Live state (read from and written to the simulation) ----
  Vector3 velocity() const;
  void SetVelocity(const Vector3& v);
  Vector3 angularVelocity() const;  // rad/s, world axes
  void SetAngularVelocity(const Vector3& w);
  Vector3 position() const;         // the transform's world position
  Quaternion rotation() const;
  Vector3 worldCenterOfMass() const;
  Vector3 GetPointVelocity(const Vector3& worldPoint) const;

  // ---- Forces. A continuous force (Force, Acceleration) acts on the next step only;
  // Impulse and VelocityChange change the velocity at once. No effect on kinematic bodies
  // or bodies not in the world; a sleeping body wakes. ----
  void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
  // A push away from `position`, at the body's centre of mass, of `force` scaled down
  // linearly with the distance from the explosion to the body's nearest collider surface
  // (full at 0, none at `radius` or beyond; radius 0 means no falloff). upwardsModifier
  // moves the explosion centre that far down for the direction, lifting bodies.
  void AddExplosionForce(float explosionForce, const Vector3& position, float explosionRadius,
                         float upwardsModifier = 0, ForceMode mode = ForceMode::Force);

  // ---- Kinematic motion: the body reaches the pose during the next step (kinematic), or
  // is placed there at once (dynamic). ----
  void MovePosition(const Vector3& position);
  void MoveRotation(const Quaternion& rotation);

  void Sleep();
  void WakeUp();
  bool IsSleeping() const;
  // True while the body is in the physics world (enabled on an active object).
  bool inWorld() const { return proxy_ != nullptr; }

  // Joins the physics world with the colliders it owns.
  void OnEnable() override;
  // Leaves it; its colliders stay in the world as static geometry until they go too.
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld;
  BodyProxy* proxy_ = nullptr;
  PhysicsWorld* world_ = nullptr;
  // Velocities kept while the body is out of the world.
  Vector3 pendingVelocity_{0, 0, 0};
  Vector3 pendingAngularVelocity_{0, 0, 0};
};

}  // namespace engine
