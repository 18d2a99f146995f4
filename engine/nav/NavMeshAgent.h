#pragma once
// A character that walks the navigation mesh. The navigation system moves every enabled
// agent once per frame (after Update, in game time) along its path, steering around other
// agents, and writes the object's position and, when asked, its heading.
#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/nav/NavMeshPath.h"

namespace engine {

class NavSystem;

class NavMeshAgent final : public Component {
 public:
  // ---- Tuning, read every frame ----
  float speed = 3.5f;            // top speed, m/s
  float acceleration = 8.0f;     // m/s², also the braking rate
  float angularSpeed = 120.0f;   // turning rate of the body, degrees/s
  float stoppingDistance = 0.0f; // stop this close to the destination
  float radius = 0.5f;
  float height = 2.0f;
  float baseOffset = 0.0f;       // height of the object's pivot above the mesh
  bool updatePosition = true;    // write the simulated position to the transform
  bool updateRotation = true;    // turn the body toward its motion
  bool autoBraking = true;       // slow down so as to stop at the stopping distance
  bool isStopped = false;        // holds the agent (braking) without dropping its path

  // ---- Orders ----
  // Plans a route to the mesh point nearest `target`. False (path unchanged) when the
  // agent is not on the mesh or no mesh point lies near the target. A target that cannot
  // be reached still gives a route, to the nearest reachable point (pathStatus partial).
  bool SetDestination(const Vector3& target);
  // Moves the agent to the mesh point nearest `position` without walking; drops the path.
  // False (agent unchanged) when no mesh lies there.
  bool Warp(const Vector3& position);
  void ResetPath();

  // ---- State ----
  Vector3 destination() const { return destination_; }
  void AssignDestination(const Vector3& target) { SetDestination(target); }  // the reflected setter
  Vector3 velocity() const { return velocity_; }
  // Simulated position on the mesh (the transform follows it when updatePosition).
  Vector3 nextPosition() const { return nextPosition_; }
  // Along the path to its end; 0 without a path.
  float remainingDistance() const;
  bool hasPath() const { return hasPath_; }
  bool pathPending() const;
  bool isOnNavMesh() const { return slot_ >= 0; }
  NavMeshPathStatus pathStatus() const { return pathStatus_; }

  ~NavMeshAgent() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class NavSystem;

  NavSystem* system_ = nullptr;
  int slot_ = -1;  // crowd slot; -1 while off the mesh
  Vector3 destination_{0, 0, 0};
  Vector3 pathEnd_{0, 0, 0};  // where the current path ends (the destination or the nearest reachable point)
  Vector3 velocity_{0, 0, 0};
  Vector3 nextPosition_{0, 0, 0};
  Vector3 lastWritten_{0, 0, 0};  // transform position last written, to notice outside moves
  NavMeshPathStatus pathStatus_ = NavMeshPathStatus::PathInvalid;
  bool hasPath_ = false;
  bool following_ = false;  // the crowd is steering along the path (not held or arrived)
  bool arrived_ = false;
  bool appliedStopped_ = false;
};

}  // namespace engine
