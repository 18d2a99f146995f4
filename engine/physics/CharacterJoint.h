#pragma once
// A ball joint with a twist limit and a swing cone (Bullet's cone-twist constraint), for
// ragdolls. It joins the Rigidbody on its own object to `connectedBody` (null: to a fixed
// point in the world) at `anchor`, in this object's local units. The twist turns about
// `axis`; the cone opens around it, swing1 towards `swingAxis`, swing2 across both.
// Limits are degrees. The joint exists while this component is live and both bodies are
// in the world; it is rebuilt (at the bodies' current poses) when one of them comes back.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace engine {

class Rigidbody;
class PhysicsWorld;
struct JointProxy;

class CharacterJoint final : public Component {
 public:
  ~CharacterJoint() override;

  Ref<Rigidbody> connectedBody;
  Vector3 anchor{0, 0, 0};
  Vector3 axis{1, 0, 0};
  Vector3 swingAxis{0, 1, 0};
  float lowTwistLimit = -20.0f;
  float highTwistLimit = 70.0f;
  float swing1Limit = 40.0f;
  float swing2Limit = 40.0f;
  bool enableCollision = false;  // collisions between the two joined bodies

  // True while the constraint is in the world.
  bool isJoined() const;

  // Asks the world to build the constraint at the next step.
  void OnEnable() override;
  // Removes the constraint.
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld;
  JointProxy* proxy_ = nullptr;
  PhysicsWorld* world_ = nullptr;
};

}  // namespace engine
