#pragma once
// Base of the collision shapes. A collider joins the physics world while it is enabled on an
// active object. With a live Rigidbody on its object or on the nearest parent that has one,
// it is part of that body (a compound when several colliders share it); without one it is
// static geometry that still follows its transform when moved.
//
// Kept free of Bullet headers: game code includes this everywhere.
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

class btCollisionShape;

namespace engine {

class Rigidbody;
class PhysicsWorld;
struct ColliderProxy;

class Collider : public Component {
 public:
  ~Collider() override;

  // Detects overlaps (OnTrigger*) instead of colliding; casts still hit it unless asked not to.
  bool isTrigger = false;

  // The live Rigidbody on this object or the nearest parent with one; null for static
  // colliders. Read from the hierarchy each call, so it is right even before the world
  // has caught up with a re-parenting.
  Rigidbody* attachedRigidbody() const;

  // Level geometry for baking: no body, not a trigger, enabled and on an active object.
  bool isStaticGeometry() const;

  // Appends the shape as world-space triangles (boxes 12, spheres and capsules a coarse
  // mesh, meshes their own triangles), indices offset past what `vertices` already holds.
  // Each triangle (a, b, c) is wound so that Cross(b - a, c - a) points out of the shape
  // (for a mesh: the side its author wound as the front). Works whether or not the
  // collider is in the world.
  void AppendWorldTriangles(std::vector<Vector3>& vertices, std::vector<int>& indices) const;

  // Joins the physics world (as part of the attached body, or as static geometry).
  void OnEnable() override;
  // Leaves the physics world; every contact it had ends at once with OnTriggerExit /
  // OnCollisionExit on both sides.
  void OnDisable() override;
  // Same as OnDisable when the collider was still in the world.
  void OnDestroy() override;

  // ---- Shape description, for the physics world and the shape classes ----
  // The Bullet shape at the given scale (lossy scale of the transform), centred on the
  // shape's own centre; the caller owns it. `forDynamicBody` lets a triangle mesh fall
  // back to its convex hull, since Bullet cannot move concave meshes.
  virtual btCollisionShape* BuildShape(const Vector3& scale, bool forDynamicBody) const = 0;
  // Offset of the shape's centre from the transform's origin, in local (unscaled) units.
  virtual Vector3 shapeCenter() const = 0;
  // Triangles of the shape at the given scale, in the transform's rotated frame with the
  // centre already applied (world = position + rotation * vertex).
  virtual void AppendScaledTriangles(const Vector3& scale, std::vector<Vector3>& vertices,
                                     std::vector<int>& indices) const = 0;
  // Every field that defines the shape; a change rebuilds it at the next sync.
  virtual void AppendShapeKey(std::vector<float>& key) const = 0;
  // Volume at the given scale; it shares a body's mass out among its colliders.
  virtual float Volume(const Vector3& scale) const = 0;

 protected:
  Collider() = default;

 private:
  friend class PhysicsWorld;
  ColliderProxy* proxy_ = nullptr;  // owned by the world while registered
  PhysicsWorld* world_ = nullptr;
  // The world keeping an ignored pair with this collider (registered or not): the pairs go
  // when the collider does.
  mutable PhysicsWorld* ignoresIn_ = nullptr;
};

}  // namespace engine
