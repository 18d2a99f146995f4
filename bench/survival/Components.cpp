/*
 * Moves a target round a circle, sends hunters after it and charges the time spent to phases of
 * the current RunStats. Each Hunter periodically plans a path to its own slot near the target and
 * casts a sight ray; a PathWalker, if present, then follows that path in fixed steps, otherwise a
 * NavMeshAgent receives the destination. Shooter casts rays on its own interval and pushes the
 * dynamic bodies it hits. Systems placed around physics and navigation time those phases by
 * leaving start stamps in RunStats, which must be current before any routine or probe runs.
 */
#include "bench/survival/Components.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "bench/survival/Stats.h"
#include "engine/runtime/Game.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Reflect.h"

namespace bench {
using engine::Quaternion;
using engine::Vector3;

// ---- TargetMover ----

void TargetMover::Awake() { body_ = GetComponent<engine::Rigidbody>(); }

// The circle is centred on the world origin at height 0, with the angle in radians.
Vector3 TargetMover::PositionAt(float a) const { return Vector3(radius * std::cos(a), 0, radius * std::sin(a)); }

Quaternion TargetMover::RotationAt(float a) const {
  // Facing along the circle: d/da (cos a, sin a) on x and z.
  return engine::LookRotation(Vector3(-std::sin(a), 0, std::cos(a)));
}

void TargetMover::FixedUpdate() {
  // Dividing by the radius makes speed a distance along the arc: speed 5 on radius 10 turns 0.5
  // radians per second. The radius must not be 0.
  angle += speed / radius * engine::Time::deltaTime();
  if (body_) {
    body_->MovePosition(PositionAt(angle));
    body_->MoveRotation(RotationAt(angle));
  } else {
    transform()->SetPosition(PositionAt(angle));
    transform()->SetRotation(RotationAt(angle));
  }
}

// ---- Shooter ----

void Shooter::Start() { StartRoutine("Fire", Fire()); }

engine::Routine Shooter::Fire() {
  RunStats& stats = *RunStats::Current();
  constexpr int kMask = (1 << kStaticLayer) | (1 << kAgentLayer) | (1 << kBoxLayer);
  for (;;) {
    const engine::Transform* t = transform();
    const Vector3 forward = t->forward();
    const Vector3 origin = t->position() + Vector3(0, centerHeight + 0.5f, 0) + forward * 0.5f;
    // With a level forward the ray drops one unit for every five it travels horizontally.
    const Vector3 direction = engine::Normalized(forward + Vector3(0, -0.2f, 0));
    engine::RaycastHit hit;
    bool any;
    {
      // The inner scope ends the timer right after the cast, keeping the push and the counting out
      // of the ray time.
      ScopedPhase timed(stats.frame.rays);
      any = engine::Physics::Raycast(origin, direction, hit, range, kMask, engine::QueryTriggerInteraction::Ignore);
    }
    ++stats.counts.shots;
    if (any && hit.rigidbody && !hit.rigidbody->isKinematic) {
      hit.rigidbody->AddForceAtPosition(direction * impulse, hit.point, engine::ForceMode::Impulse);
      ++stats.counts.boxHits;
    }
    co_await engine::Wait(interval);
  }
}

// ---- PathWalker ----

void PathWalker::Awake() {
  body_ = GetComponent<engine::Rigidbody>();
  hunter_ = GetComponent<Hunter>();
}

bool PathWalker::Plan(const Vector3& slot) {
  next_ = 0;
  if (!engine::NavMesh::CalculatePath(transform()->position(), slot, engine::NavMesh::AllAreas, path_)) return false;
  // Corner 0 is where the path starts, so walking heads for corner 1. With one corner or none,
  // next_ equals the size, which FixedUpdate reads as nothing left to walk.
  next_ = path_.corners.size() > 1 ? 1 : path_.corners.size();
  return true;
}

void PathWalker::FixedUpdate() {
  if (!hunter_ || !hunter_->target || next_ >= path_.corners.size()) return;
  const Vector3 here = transform()->position();
  const Vector3 slot = hunter_->SlotAround(hunter_->target->position());
  const float dx = here.x - slot.x, dz = here.z - slot.z;
  // Measured to the slot as it is now, not to the end of the planned path, so a walker that has
  // arrived sets off again once the target moves on.
  if (dx * dx + dz * dz < arriveDistance * arriveDistance) return;
  // The level is flat: walk on x and z, keep the height.
  float x = here.x, z = here.z, left = speed * engine::Time::deltaTime();
  // Spends the whole step along the path, across corners if need be: with 0.5 left and a corner
  // 0.2 away, it lands on the corner and uses the other 0.3 on the next segment.
  while (left > 0 && next_ < path_.corners.size()) {
    const Vector3& c = path_.corners[next_];
    const float vx = c.x - x, vz = c.z - z;
    const float len = std::sqrt(vx * vx + vz * vz);
    // Repeated corners have length 0 and are passed here, so the division below only sees a len
    // greater than left, which is above 0.
    if (len <= left) {
      x = c.x;
      z = c.z;
      left -= len;
      ++next_;
    } else {
      x += vx * (left / len);
      z += vz * (left / len);
      left = 0;
    }
  }
  const Vector3 to(x, here.y, z);
  if (body_) body_->MovePosition(to);
  else transform()->SetPosition(to);
}

// ---- Hunter ----

void Hunter::Start() {
  agent_ = GetComponent<engine::NavMeshAgent>();
  walker_ = GetComponent<PathWalker>();
  StartRoutine("Hunt", Hunt());
}

engine::Routine Hunter::Hunt() {
  Poll();  // every agent on the first step
  const int groups = std::max(1, pollGroups);
  // Spreads later polls over several steps: with 4 groups, index 6 is in group 2 and waits
  // pollInterval plus 2 * groupOffset. Every wait after that is the same length, so the groups
  // stay apart.
  co_await engine::Wait(pollInterval + groupOffset * static_cast<float>(index % groups));
  for (;;) {
    Poll();
    co_await engine::Wait(pollInterval);
  }
}

Vector3 Hunter::SlotAround(const Vector3& feet) const {
  // Golden-angle spiral: slots fill a disc round the target evenly, index by index.
  constexpr double kGoldenAngle = 2.399963229728653;
  // The square root gives each index an equal share of area. The + 1 keeps index 0 off the target,
  // at one slotSpread; index 3 sits at two.
  const double r = slotSpread * std::sqrt(static_cast<double>(index) + 1.0);
  const double a = static_cast<double>(index) * kGoldenAngle;
  Vector3 slot = feet + Vector3(static_cast<float>(r * std::cos(a)), 0, static_cast<float>(r * std::sin(a)));
  // Slots beyond the limit are pulled back onto the edge of a square centred on the origin, so
  // they can crowd there.
  slot.x = std::clamp(slot.x, -slotLimit, slotLimit);
  slot.z = std::clamp(slot.z, -slotLimit, slotLimit);
  return slot;
}

// Replans, then tests the line of sight, even when planning failed. Without a target or a means of
// moving, nothing is counted.
void Hunter::Poll() {
  RunStats& stats = *RunStats::Current();
  if (!target || (!agent_ && !walker_)) return;
  const Vector3 feet = target->position();
  bool planned;
  {
    ScopedPhase timed(stats.frame.navigation);
    planned = walker_ ? walker_->Plan(SlotAround(feet)) : agent_->SetDestination(SlotAround(feet));
  }
  if (planned) {
    ++stats.counts.replans;
    const engine::NavMeshPathStatus status = walker_ ? walker_->path().status : agent_->pathStatus();
    // A partial path counts as a replan too, so partialPaths is a subset of replans.
    if (status == engine::NavMeshPathStatus::PathPartial) ++stats.counts.partialPaths;
  } else {
    ++stats.counts.pathFailures;
  }
  const Vector3 eye = transform()->position() + Vector3(0, eyeHeight, 0);
  const Vector3 aim = feet + Vector3(0, targetCenterHeight, 0);
  bool blocked;
  {
    ScopedPhase timed(stats.frame.rays);
    // Only the static layer blocks sight; other hunters and boxes do not.
    blocked = engine::Physics::Linecast(eye, aim, 1 << kStaticLayer, engine::QueryTriggerInteraction::Ignore);
  }
  ++stats.counts.sightRays;
  if (!blocked) ++stats.counts.visibleSightRays;
}

// ---- Phase brackets ----

void FixedPhaseProbe::FixedUpdate() { RunStats::Current()->fixedPhaseStart = NowNs(); }

namespace {

// Systems run in registration order: these sit just before and after the physics world
// (order 100) and the navigation system (order 300).
class PhysicsOpen final : public engine::GameSystem {
 public:
  void FixedStep(float) override {
    RunStats& s = *RunStats::Current();
    const std::int64_t now = NowNs();
    // The span since FixedPhaseProbe's stamp is the components' FixedUpdate work. A stamp of 0
    // means no open bracket, and clearing it keeps a span from being added twice.
    if (s.fixedPhaseStart) s.frame.movement += now - s.fixedPhaseStart;
    s.fixedPhaseStart = 0;
    s.physicsStart = now;
  }
  void Animate(float) override { RunStats::Current()->syncStart = NowNs(); }
};

class PhysicsClose final : public engine::GameSystem {
 public:
  void FixedStep(float) override {
    RunStats& s = *RunStats::Current();
    if (s.physicsStart) s.frame.physics += NowNs() - s.physicsStart;
    s.physicsStart = 0;
  }
  void Animate(float) override {
    RunStats& s = *RunStats::Current();
    // The time between the two Animate calls goes to movement, not to physics.
    if (s.syncStart) s.frame.movement += NowNs() - s.syncStart;
    s.syncStart = 0;
  }
};

class NavOpen final : public engine::GameSystem {
 public:
  void AfterUpdate(float, float) override { RunStats::Current()->navStart = NowNs(); }
};

class NavClose final : public engine::GameSystem {
 public:
  void AfterUpdate(float, float) override {
    RunStats& s = *RunStats::Current();
    // Adds to the same total as the planning time measured in Poll, so navigation holds both.
    if (s.navStart) s.frame.navigation += NowNs() - s.navStart;
    s.navStart = 0;
  }
};

}  // namespace

void InstallPhaseProbes() {
  // Probes of a game made without a run to report to stay silent.
  auto add = [](engine::SystemOrder order, auto make) {
    // The check runs when the factory is called for a game, not at registration, so the run's
    // stats must be current by then.
    engine::Game::RegisterSystem(order, [make](engine::Game&) -> std::unique_ptr<engine::GameSystem> {
      return RunStats::Current() ? make() : nullptr;
    });
  };
  add(engine::Before(engine::SystemOrder::Physics), [] { return std::make_unique<PhysicsOpen>(); });
  add(engine::After(engine::SystemOrder::Physics), [] { return std::make_unique<PhysicsClose>(); });
  add(engine::Before(engine::SystemOrder::Navigation), [] { return std::make_unique<NavOpen>(); });
  add(engine::After(engine::SystemOrder::Navigation), [] { return std::make_unique<NavClose>(); });
}

TOVAK_REGISTER(TargetMover, engine::Component) {
  t.Field("radius", &TargetMover::radius);
  t.Field("speed", &TargetMover::speed);
  t.Field("angle", &TargetMover::angle);
}

TOVAK_REGISTER(Shooter, engine::Component) {
  t.Field("interval", &Shooter::interval);
  t.Field("range", &Shooter::range);
  t.Field("impulse", &Shooter::impulse);
  t.Method("Fire", &Shooter::Fire);
}

TOVAK_REGISTER(Hunter, engine::Component) {
  t.Field("index", &Hunter::index);
  t.Field("pollInterval", &Hunter::pollInterval);
  t.Method("Hunt", &Hunter::Hunt);
}

TOVAK_REGISTER(PathWalker, engine::Component) {
  t.Field("speed", &PathWalker::speed);
  t.Field("arriveDistance", &PathWalker::arriveDistance);
}

// First of every FixedUpdate, so the movement bracket covers them all.
TOVAK_REGISTER(FixedPhaseProbe, engine::Component) { t.ExecutionOrder(-1000000); }

}  // namespace bench
