/*
 * Ties an agent component to the navigation system, which does the planning and measuring.
 * OnEnable registers the agent with the system found in its game, and orders and path queries then
 * go through system_. That pointer is only read here; NavSystem can reach it as a friend. While it
 * is null, orders return false or do nothing, and the path queries report 0 or false.
 */
#include "engine/nav/NavMeshAgent.h"

#include "engine/runtime/Game.h"
#include "engine/core/Log.h"
#include "engine/nav/NavSystem.h"
#include "engine/reflect/Reflect.h"

TOVAK_ENUM(engine::NavMeshPathStatus, {engine::NavMeshPathStatus::PathComplete, "PathComplete"},
           {engine::NavMeshPathStatus::PathPartial, "PathPartial"},
           {engine::NavMeshPathStatus::PathInvalid, "PathInvalid"});

namespace engine {

TOVAK_REGISTER(NavMeshAgent, Component) {
  t.Field("speed", &NavMeshAgent::speed);
  t.Field("acceleration", &NavMeshAgent::acceleration);
  t.Field("angularSpeed", &NavMeshAgent::angularSpeed);
  t.Field("stoppingDistance", &NavMeshAgent::stoppingDistance);
  t.Field("radius", &NavMeshAgent::radius);
  t.Field("height", &NavMeshAgent::height);
  t.Field("baseOffset", &NavMeshAgent::baseOffset);
  t.Field("updatePosition", &NavMeshAgent::updatePosition);
  t.Field("updateRotation", &NavMeshAgent::updateRotation);
  t.Field("autoBraking", &NavMeshAgent::autoBraking);
  t.Field("isStopped", &NavMeshAgent::isStopped);
  // Writing this property plans a route rather than just storing a vector. The setter drops the
  // bool result, so a refused target goes unreported here.
  t.Property("destination", &NavMeshAgent::destination, &NavMeshAgent::AssignDestination);
  t.ReadOnly("velocity", &NavMeshAgent::velocity);
  t.ReadOnly("nextPosition", &NavMeshAgent::nextPosition);
  t.ReadOnly("remainingDistance", &NavMeshAgent::remainingDistance);
  t.ReadOnly("hasPath", &NavMeshAgent::hasPath);
  t.ReadOnly("pathPending", &NavMeshAgent::pathPending);
  t.ReadOnly("isOnNavMesh", &NavMeshAgent::isOnNavMesh);
  t.ReadOnly("pathStatus", &NavMeshAgent::pathStatus);
  t.Method("SetDestination", &NavMeshAgent::SetDestination);
  t.Method("Warp", &NavMeshAgent::Warp);
  t.Method("ResetPath", &NavMeshAgent::ResetPath);
}

bool NavMeshAgent::SetDestination(const Vector3& target) {
  // With no system the order is refused, not queued: destination_ keeps its old value.
  if (!system_) return false;
  return system_->SetDestination(*this, target);
}

bool NavMeshAgent::Warp(const Vector3& position) {
  if (!system_) return false;
  return system_->Warp(*this, position);
}

void NavMeshAgent::ResetPath() {
  if (system_) system_->ResetPath(*this);
}

float NavMeshAgent::remainingDistance() const { return system_ ? system_->RemainingDistance(*this) : 0.0f; }

bool NavMeshAgent::pathPending() const { return system_ && system_->PathPending(*this); }

// An agent placed before it woke and deleted without ever waking gets no OnDestroy.
NavMeshAgent::~NavMeshAgent() {
  if (system_) system_->Unregister(*this);
}

void NavMeshAgent::OnEnable() {
  // In a game without a NavSystem the agent is simply not registered.
  if (auto* nav = game().Find<NavSystem>()) nav->Register(*this);
}

void NavMeshAgent::OnDisable() {
  if (system_) system_->Unregister(*this);
  // Cleared so that a disabled agent does not go on reporting its last motion.
  velocity_ = Vector3(0);
}

void NavMeshAgent::OnDestroy() {
  if (system_) system_->Unregister(*this);
}

}  // namespace engine
