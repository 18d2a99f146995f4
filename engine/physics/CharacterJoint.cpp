/*
 * Enters the joint into the game's PhysicsWorld on enable and takes it out on disable, destroy or
 * deletion; the constraint itself is not built here.
 */
#include "engine/physics/CharacterJoint.h"

#include "engine/runtime/Game.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/reflect/Reflect.h"

namespace engine {

// Covers a joint deleted while still registered, without its hooks having run.
CharacterJoint::~CharacterJoint() {
  if (proxy_ && world_) world_->Unregister(*this);
}

// A registered joint can have a proxy and no constraint yet, which counts as not joined.
bool CharacterJoint::isJoined() const { return proxy_ && proxy_->constraint; }

// In a game without a PhysicsWorld, enabling does nothing.
void CharacterJoint::OnEnable() {
  if (auto* w = game().Find<PhysicsWorld>()) w->Register(*this);
}
void CharacterJoint::OnDisable() {
  if (world_) world_->Unregister(*this);
}
void CharacterJoint::OnDestroy() {
  if (world_) world_->Unregister(*this);
}

TOVAK_REGISTER(CharacterJoint, Component) {
  t.Field("connectedBody", &CharacterJoint::connectedBody);
  t.Field("anchor", &CharacterJoint::anchor);
  t.Field("axis", &CharacterJoint::axis);
  t.Field("swingAxis", &CharacterJoint::swingAxis);
  t.Field("lowTwistLimit", &CharacterJoint::lowTwistLimit);
  t.Field("highTwistLimit", &CharacterJoint::highTwistLimit);
  t.Field("swing1Limit", &CharacterJoint::swing1Limit);
  t.Field("swing2Limit", &CharacterJoint::swing2Limit);
  t.Field("enableCollision", &CharacterJoint::enableCollision);
  t.ReadOnly("isJoined", &CharacterJoint::isJoined);
}

}  // namespace engine
