#pragma once
// The survival scene's behaviour, written as game code would be: components with
// routines, using only the engine's public interfaces.
//  - TargetMover: the hunted capsule, driven round a circle each physics step.
//  - Shooter: on the target, fires a ray ten times a second and pushes boxes it hits.
//  - Hunter: on each agent, re-targets its slot near the target and looks for it.
//  - PathWalker: beside a Hunter in place of a NavMeshAgent, plans the straight route
//    to the slot on each re-target and walks its corners at a constant speed each step.
//  - FixedPhaseProbe: first in the FixedUpdate order, marks where a fixed step begins.
// InstallPhaseProbes adds the engine systems that bracket the physics step, the
// after-animation transform sync and the navigation update (see RunStats).
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/nav/NavMeshPath.h"
#include "engine/routine/Routine.h"

namespace engine {
class NavMeshAgent;
class Rigidbody;
}  // namespace engine

namespace bench {

// Layers of the scene, each its own.
inline constexpr int kStaticLayer = 8;
inline constexpr int kAgentLayer = 9;
inline constexpr int kBoxLayer = 10;
inline constexpr int kPlayerLayer = 11;

class TargetMover final : public engine::Component {
 public:
  float radius = 12.0f;  // m, round the origin
  float speed = 4.0f;    // m/s along the circle
  float angle = 0.0f;    // rad, where it is now

  void Awake() override;
  void FixedUpdate() override;
  // Where the target stands after `angle` radians (its feet) and which way it faces.
  engine::Vector3 PositionAt(float a) const;
  engine::Quaternion RotationAt(float a) const;

 private:
  engine::Rigidbody* body_ = nullptr;
};

class Shooter final : public engine::Component {
 public:
  float interval = 0.1f;   // s between shots
  float range = 100.0f;    // m
  float impulse = 3.0f;    // N·s on a box that is hit
  float centerHeight = 0.9f;

  void Start() override;
  engine::Routine Fire();
};

class Hunter;

class PathWalker final : public engine::Component {
 public:
  float speed = 3.5f;         // m/s along the corners
  float arriveDistance = 0.3f;  // m: no step while this close to the own slot

  void Awake() override;
  void FixedUpdate() override;
  // Plans the route from where the agent stands to `slot`; false when there is none
  // (the agent then stands).
  bool Plan(const engine::Vector3& slot);
  const engine::NavMeshPath& path() const { return path_; }

 private:
  engine::Rigidbody* body_ = nullptr;
  Hunter* hunter_ = nullptr;
  engine::NavMeshPath path_;  // reused: its corner list keeps its storage
  std::size_t next_ = 0;      // the corner being walked to
};

class Hunter final : public engine::Component {
 public:
  int index = 0;                   // slot and poll group
  engine::Transform* target = nullptr;
  float pollInterval = 0.3f;       // s between re-targets
  int pollGroups = 15;             // agents are spread over this many offsets
  float groupOffset = 0.02f;       // s between groups: one physics step
  float eyeHeight = 1.6f;
  float targetCenterHeight = 0.9f;
  float slotSpread = 0.6f;         // m × √(index + 1)
  float slotLimit = 19.0f;         // slots are clamped into ±this on x and z

  void Start() override;
  engine::Routine Hunt();
  // Where this agent's slot is while the target stands at `targetFeet`.
  engine::Vector3 SlotAround(const engine::Vector3& targetFeet) const;

 private:
  void Poll();
  engine::NavMeshAgent* agent_ = nullptr;
  PathWalker* walker_ = nullptr;
};

class FixedPhaseProbe final : public engine::Component {
 public:
  void FixedUpdate() override;
};

// Registers the bracketing systems; call once before the first Game is made.
void InstallPhaseProbes();

}  // namespace bench
