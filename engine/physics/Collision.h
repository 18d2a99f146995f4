#pragma once
// What OnCollisionEnter/Stay/Exit receive: the other side of a contact, seen from the
// component's own side.
#include <vector>

#include "engine/math/Math.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct ContactPoint {
  Vector3 point{0, 0, 0};
  Vector3 normal{0, 0, 0};  // unit, pointing from the other collider towards this one
  float separation = 0;     // negative while penetrating
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

struct Collision {
  Collider* collider = nullptr;      // the other collider
  Rigidbody* rigidbody = nullptr;    // its body (null: static)
  GameObject* gameObject = nullptr;  // the body's object, else the collider's
  Transform* transform = nullptr;    // likewise
  // This side's velocity minus the other's, before the step that found the contact.
  Vector3 relativeVelocity{0, 0, 0};
  std::vector<ContactPoint> contacts;  // empty on exit
  // Total impulse the step applied to this side (N·s); zero for exits.
  Vector3 impulse{0, 0, 0};
};

}  // namespace engine
