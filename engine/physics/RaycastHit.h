#pragma once
// What a ray or sphere cast found.
#include "engine/math/Math.h"

namespace engine {

class Collider;
class Rigidbody;
class Transform;

struct RaycastHit {
  Collider* collider = nullptr;
  // Ray: where it meets the surface. Sphere cast: the contact point on the surface.
  Vector3 point{0, 0, 0};
  Vector3 normal{0, 0, 0};  // unit surface normal, facing the caster
  // Along the direction from the origin (sphere casts: how far the centre travelled).
  float distance = 0;
  Rigidbody* rigidbody = nullptr;  // the collider's attached body, if any
  Transform* transform = nullptr;  // the body's transform, else the collider's
};

}  // namespace engine
