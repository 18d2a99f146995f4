#include "engine/nav/NavSystem.h"

#include <recastnavigation/DetourCrowd.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshBuilder.h"
#include "engine/nav/NavMeshDataInternal.h"
#include "engine/nav/NavMeshSettings.h"
#include "engine/nav/NavSceneGeometry.h"

namespace engine {
namespace {

const bool kRegistered = (Game::RegisterSystem(SystemOrder::Navigation, [](Game& g) { return std::make_unique<NavSystem>(g); }), true);

// A long frame is simulated in steps no longer than this, so steering and avoidance see
// each other often enough not to pass through one another.
constexpr float kMaxStep = 0.05f;
// Below this distance to the end of its path an agent with no stopping distance has arrived.
constexpr float kArriveEpsilon = 0.05f;
// Auto-braking never asks for less than this speed, so an agent reaches its stopping
// point in finite time (it then brakes from at most this).
constexpr float kMinBrakingSpeed = 0.3f;
constexpr int kInitialCapacity = 64;
// Meshes kept for their inputs: the current one and the few before it, so going back and
// forth between scenes does not bake them again.
constexpr std::size_t kCachedMeshes = 4;

float Sane(float v, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : lo; }

// How far around an agent the mesh is looked for when it is placed or warped.
Vector3 PlacementExtents(const NavMeshAgent& a) {
  const float h = std::max(Sane(a.radius, 0, 50) * 2, 1.0f);
  return Vector3(h, std::max(Sane(a.height, 0, 100), 1.0f), h);
}
// How far around a destination the mesh is looked for.
Vector3 DestinationExtents(const NavMeshAgent& a) {
  const float h = std::max(Sane(a.radius, 0, 50) * 4, 2.0f);
  return Vector3(h, std::max(Sane(a.height, 0, 100) * 2, 4.0f), h);
}

// Distance along the crowd's look-ahead corners to the end of the path; infinite when the
// end lies beyond them.
float DistanceToEnd(const dtCrowdAgent& ag) {
  if (ag.ncorners == 0) return Distance(ToVec(ag.npos), ToVec(ag.corridor.getTarget()));
  if (!(ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END)) return kInfinity;
  float d = Distance(ToVec(ag.npos), ToVec(ag.cornerVerts));
  for (int i = 1; i < ag.ncorners; ++i) d += Distance(ToVec(ag.cornerVerts + 3 * (i - 1)), ToVec(ag.cornerVerts + 3 * i));
  return d;
}

}  // namespace

struct NavSystem::Impl {
  explicit Impl(Game& g) : game(g) {}
  ~Impl() { dtFreeCrowd(crowd); }

  Game& game;
  std::shared_ptr<NavMeshData> mesh;
  std::uint64_t meshKey = 0;  // hash of the input the current mesh was baked from; 0: not baked here
  // Recently baked meshes by input hash, the most recent first.
  std::vector<std::pair<std::uint64_t, std::shared_ptr<NavMeshData>>> cache;
  int builds = 0;
  dtCrowd* crowd = nullptr;
  int capacity = 0;
  int placed = 0;
  std::vector<NavMeshAgent*> agents;  // in the order they were enabled: the crowd's order
  std::vector<NavMeshAgent*> order;   // scratch copy of `agents` for the frame update
  dtQueryFilter filter;

  NavMeshData::Impl* nav() const { return mesh ? &mesh->impl() : nullptr; }

  dtCrowdAgentParams Params(const NavMeshAgent& a, float maxSpeed) const {
    dtCrowdAgentParams p;
    std::memset(&p, 0, sizeof p);
    p.radius = Sane(a.radius, 0.01f, 50);
    p.height = Sane(a.height, 0.01f, 100);
    p.maxAcceleration = Sane(a.acceleration, 0, 1e4f);
    p.maxSpeed = Sane(maxSpeed, 0, 1e3f);
    p.collisionQueryRange = p.radius * 8;
    p.pathOptimizationRange = p.radius * 30;
    p.separationWeight = 2;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE |
                    DT_CROWD_OPTIMIZE_TOPO;
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = 0;
    return p;
  }

  bool MakeCrowd(int cap) {
    dtFreeCrowd(crowd);
    crowd = nullptr;
    capacity = 0;
    placed = 0;
    if (!mesh) return false;
    // Detour sizes its neighbour grid cells at three times this "largest radius". Cells
    // about as wide as the neighbour search range (eight radii) query fastest, so the
    // value given is a tuning of the grid, not a limit on agents.
    float gridRadius = 3 * std::max(0.5f, mesh->settings().agentRadius);
    for (NavMeshAgent* a : agents) gridRadius = std::max(gridRadius, 3 * Sane(a->radius, 0, 50));
    crowd = dtAllocCrowd();
    if (!crowd || !crowd->init(cap, gridRadius, nav()->mesh)) {
      Log::Error("navigation: could not create the crowd");
      dtFreeCrowd(crowd);
      crowd = nullptr;
      return false;
    }
    // Eleven-sample adaptive avoidance: smooth enough around other agents at a cost a
    // hundred agents can afford every frame.
    dtObstacleAvoidanceParams oa = *crowd->getObstacleAvoidanceParams(0);
    oa.velBias = 0.5f;
    oa.adaptiveDivs = 5;
    oa.adaptiveRings = 2;
    oa.adaptiveDepth = 1;
    crowd->setObstacleAvoidanceParams(0, &oa);
    crowd->getEditableFilter(0)->setIncludeFlags(kWalkableAreaFlag);
    capacity = cap;
    return true;
  }

  void Hold(NavMeshAgent& a) {
    a.following_ = false;
    if (a.slot_ >= 0) {
      const float zero[3] = {0, 0, 0};
      crowd->requestMoveVelocity(a.slot_, zero);
    }
  }

  void ClearPath(NavMeshAgent& a) {
    a.hasPath_ = false;
    a.arrived_ = false;
    a.pathStatus_ = NavMeshPathStatus::PathInvalid;
    Hold(a);
  }

  void RemoveFromCrowd(NavMeshAgent& a) {
    if (a.slot_ >= 0 && crowd) {
      crowd->removeAgent(a.slot_);
      --placed;
    }
    a.slot_ = -1;
    a.velocity_ = Vector3(0);
  }

  // Puts the agent on the mesh point nearest `base` (its feet); false leaves it off.
  bool Place(NavMeshAgent& a, const Vector3& base) {
    RemoveFromCrowd(a);
    if (!mesh || !Finite(base)) return false;
    dtPolyRef ref = 0;
    Vector3 p;
    if (!nav()->FindNearest(base, PlacementExtents(a), filter, ref, p)) return false;
    if (!crowd || placed >= capacity) {
      if (!Regrow(std::max(kInitialCapacity, capacity * 2))) return false;
    }
    const dtCrowdAgentParams params = Params(a, a.speed);
    a.slot_ = crowd->addAgent(Ptr(p), &params);
    if (a.slot_ < 0) return false;
    ++placed;
    a.nextPosition_ = p;
    a.velocity_ = Vector3(0);
    return true;
  }

  // A new crowd of `cap` slots with every placed agent where it stands, still walking.
  bool Regrow(int cap) {
    std::vector<std::pair<NavMeshAgent*, Vector3>> keep;
    for (NavMeshAgent* a : agents) {
      if (a->slot_ < 0) continue;
      keep.emplace_back(a, a->nextPosition_);
      a->slot_ = -1;
    }
    if (!MakeCrowd(cap)) return false;
    for (auto& [a, pos] : keep) Resume(*a, pos);
    return true;
  }

  // Places the agent at `base` and picks its path up again.
  void Resume(NavMeshAgent& a, const Vector3& base) {
    if (!Place(a, base)) {
      ClearPath(a);
      return;
    }
    if (a.hasPath_ && !Plan(a, a.destination_)) ClearPath(a);
  }

  // Plans from the agent's position to the mesh point nearest `target` and hands the
  // corridor to the crowd (or holds it there when stopped).
  bool Plan(NavMeshAgent& a, const Vector3& target) {
    if (a.slot_ < 0 || !Finite(target)) return false;
    dtCrowdAgent* ag = crowd->getEditableAgent(a.slot_);
    const dtPolyRef startRef = ag->corridor.getFirstPoly();
    dtPolyRef endRef = 0;
    Vector3 goal;
    if (!startRef || !nav()->FindNearest(target, DestinationExtents(a), filter, endRef, goal)) return false;
    dtPolyRef polys[kMaxPathPolys];
    int n = 0;
    const dtStatus st = nav()->query->findPath(startRef, endRef, ag->npos, Ptr(goal), &filter, polys, &n, kMaxPathPolys);
    if (dtStatusFailed(st) || n == 0) return false;
    const bool partial = (st & DT_PARTIAL_RESULT) || polys[n - 1] != endRef;
    // Out of search nodes or corridor room is a route not yet finished: the crowd plans
    // the rest as the agent nears the end. Anything else partial is unreachable.
    const bool unfinished = (st & (DT_OUT_OF_NODES | DT_BUFFER_TOO_SMALL)) || n == kMaxPathPolys;
    Vector3 end = goal;
    if (partial) nav()->query->closestPointOnPoly(polys[n - 1], Ptr(goal), Ptr(end), nullptr);
    ag->corridor.setCorridor(Ptr(end), polys, n);
    // The local boundary (walls near the agent) depends on where it stands, not where it
    // goes: the crowd renews it as the agent moves, and dropping it here would make every
    // re-plan pay for a wall search.
    ag->partial = partial;
    ag->targetRef = partial && unfinished ? endRef : polys[n - 1];
    std::memcpy(ag->targetPos, partial && unfinished ? Ptr(goal) : Ptr(end), sizeof ag->targetPos);
    ag->targetPathqRef = DT_PATHQ_INVALID;
    ag->targetReplan = false;
    ag->targetReplanTime = 0;
    ag->targetState = DT_CROWDAGENT_TARGET_VALID;
    a.destination_ = target;
    a.pathEnd_ = end;
    a.pathStatus_ = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
    a.hasPath_ = true;
    a.arrived_ = false;
    a.following_ = true;
    a.appliedStopped_ = a.isStopped;
    if (a.isStopped) Hold(a);
    return true;
  }

  float MaxSpeed(const NavMeshAgent& a, const dtCrowdAgent& ag) const {
    const float top = Sane(a.speed, 0, 1e3f);
    if (!a.following_ || !a.autoBraking) return top;
    const float d = DistanceToEnd(ag) - std::max(0.0f, Sane(a.stoppingDistance, 0, 1e6f));
    if (!std::isfinite(d)) return top;
    const float cap = std::sqrt(2 * Sane(a.acceleration, 0, 1e4f) * std::max(0.0f, d));
    return std::clamp(cap, std::min(top, kMinBrakingSpeed), top);
  }

  // Before the crowd step: outside moves, stop/resume, arrival drift and tuning.
  void Prepare(NavMeshAgent& a) {
    Transform* t = a.transform();
    const Vector3 offset(0, Sane(a.baseOffset, -1e4f, 1e4f), 0);
    if (a.slot_ < 0) {
      // Off the mesh: being moved (a spawner, a teleport) may bring it on.
      const Vector3 pos = t->position();
      if (pos != a.lastWritten_) {
        a.lastWritten_ = pos;
        Resume(a, pos - offset);
      }
      return;
    }
    if (a.updatePosition) {
      const Vector3 pos = t->position();
      if (SqrMagnitude(pos - a.lastWritten_) > 1e-6f) {
        a.lastWritten_ = pos;
        Resume(a, pos - offset);
        if (a.slot_ < 0) return;
      }
    }
    if (a.isStopped != a.appliedStopped_) {
      a.appliedStopped_ = a.isStopped;
      if (a.isStopped) Hold(a);
      else if (a.hasPath_ && !a.arrived_ && !Plan(a, a.destination_)) ClearPath(a);
    }
    if (a.arrived_ && a.hasPath_ && !a.isStopped) {
      // Pushed off its spot by others: walk back.
      const float d = Distance(a.nextPosition_, a.pathEnd_);
      if (d > std::max(Sane(a.stoppingDistance, 0, 1e6f), kArriveEpsilon) + std::max(Sane(a.radius, 0, 50), 0.25f))
        if (!Plan(a, a.destination_)) ClearPath(a);
    }
    const dtCrowdAgent* ag = crowd->getAgent(a.slot_);
    const dtCrowdAgentParams params = Params(a, MaxSpeed(a, *ag));
    crowd->updateAgentParameters(a.slot_, &params);
  }

  // After the crowd step: arrival, and the transform.
  void Apply(NavMeshAgent& a, float dt) {
    const dtCrowdAgent* ag = crowd->getAgent(a.slot_);
    a.nextPosition_ = ToVec(ag->npos);
    a.velocity_ = ToVec(ag->vel);
    if (a.following_) {
      if (ag->targetState == DT_CROWDAGENT_TARGET_FAILED) {
        ClearPath(a);
      } else if (ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
        a.pathEnd_ = ToVec(ag->corridor.getTarget());
        const float stop = std::max(Sane(a.stoppingDistance, 0, 1e6f), kArriveEpsilon);
        if (DistanceToEnd(*ag) <= stop) {
          a.arrived_ = true;
          Hold(a);
        }
      }
    }
    Transform* t = a.transform();
    if (a.updatePosition) {
      const Vector3 pos = a.nextPosition_ + Vector3(0, Sane(a.baseOffset, -1e4f, 1e4f), 0);
      t->SetPosition(pos);
      a.lastWritten_ = t->position();
    }
    if (a.updateRotation) {
      const Vector3 flat(a.velocity_.x, 0, a.velocity_.z);
      if (SqrMagnitude(flat) > 1e-4f) {
        const Quaternion rot = t->rotation();
        const Vector3 fwd = rot * Vector3(0, 0, 1);
        if (fwd.x * fwd.x + fwd.z * fwd.z > 1e-8f) {
          const float current = std::atan2(fwd.x, fwd.z) * kRad2Deg;
          const float wanted = std::atan2(flat.x, flat.z) * kRad2Deg;
          const float maxTurn = Sane(a.angularSpeed, 0, 1e5f) * dt;
          const float turn = std::clamp(DeltaAngle(current, wanted), -maxTurn, maxTurn);
          if (turn != 0) t->SetRotation(AngleAxis(turn, Vector3(0, 1, 0)) * rot);
        }
      }
    }
  }
};

NavSystem::NavSystem(Game& game) : impl_(std::make_unique<Impl>(game)) {
  (void)kRegistered;
  impl_->filter.setIncludeFlags(kWalkableAreaFlag);
}

NavSystem::~NavSystem() {
  for (NavMeshAgent* a : impl_->agents) {
    a->system_ = nullptr;
    a->slot_ = -1;
  }
}

NavMeshData* NavSystem::navMesh() const { return impl_->mesh.get(); }
int NavSystem::agentCount() const { return static_cast<int>(impl_->agents.size()); }

int NavSystem::buildCount() const { return impl_->builds; }

void NavSystem::SceneBuilt(Scene&) { Bake(); }

void NavSystem::SceneLoaded(Scene&) { Bake(); }

void NavSystem::BeforeAwake(const std::vector<GameObject*>& objects) {
  if (!impl_->mesh) return;  // the agent's own OnEnable registers it
  for (GameObject* o : objects) {
    if (!o->activeInHierarchy()) continue;
    for (NavMeshAgent* a : o->GetComponents<NavMeshAgent>())
      if (a->enabled()) Register(*a);
  }
}

bool NavSystem::Bake() {
  NavMeshBuildSettings settings;
  int layers = -1;
  if (auto* s = impl_->game.FindObjectOfType<NavMeshSettings>(true)) {
    settings = s->buildSettings();
    layers = s->walkableLayerMask;
  }
  NavMeshSource source;
  GatherStaticGeometry(impl_->game, layers, source);
  return Bake(source, settings);
}

bool NavSystem::Bake(const NavMeshSource& source, const NavMeshBuildSettings& settings) {
  // The key covers the geometry and every setting that shapes the mesh.
  std::uint64_t key = source.Hash();
  const float values[] = {settings.agentRadius,
                          settings.agentHeight,
                          settings.agentClimb,
                          settings.agentSlope,
                          settings.cellSize,
                          settings.cellHeight,
                          settings.minRegionArea,
                          static_cast<float>(settings.mergeRegionSize),
                          settings.edgeMaxLength,
                          settings.edgeMaxError,
                          static_cast<float>(settings.vertsPerPoly),
                          settings.detailSampleDistance,
                          settings.detailSampleMaxError,
                          static_cast<float>(settings.partition),
                          static_cast<float>(settings.tileSize)};
  for (float v : values) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    key = (key ^ bits) * 1099511628211ull;
  }
  Impl& m = *impl_;
  if (m.mesh && key == m.meshKey) return true;  // installed, with every agent on it
  auto hit = std::find_if(m.cache.begin(), m.cache.end(), [&](const auto& e) { return e.first == key; });
  std::shared_ptr<NavMeshData> mesh;
  if (hit != m.cache.end()) {
    mesh = hit->second;
    std::rotate(m.cache.begin(), hit, hit + 1);
  } else {
    mesh = NavMeshBuilder::Build(source, settings);
    ++m.builds;
    if (mesh) {
      m.cache.insert(m.cache.begin(), {key, mesh});
      if (m.cache.size() > kCachedMeshes) m.cache.pop_back();
    }
  }
  SetNavMesh(mesh);
  m.meshKey = mesh ? key : 0;
  return mesh != nullptr;
}

void NavSystem::SetNavMesh(std::shared_ptr<NavMeshData> mesh) {
  Impl& m = *impl_;
  m.meshKey = 0;  // a bake sets it again for the mesh it installs
  for (NavMeshAgent* a : m.agents) a->slot_ = -1;  // the old crowd goes with its slots
  dtFreeCrowd(m.crowd);
  m.crowd = nullptr;
  m.capacity = 0;
  m.placed = 0;
  m.mesh = std::move(mesh);
  if (!m.mesh) {
    for (NavMeshAgent* a : m.agents) {
      a->velocity_ = Vector3(0);
      a->following_ = false;
    }
    return;
  }
  int cap = kInitialCapacity;
  while (cap < static_cast<int>(m.agents.size())) cap *= 2;
  if (!m.MakeCrowd(cap)) return;
  for (NavMeshAgent* a : m.agents) {
    const Vector3 pos = a->transform()->position();
    a->lastWritten_ = pos;
    m.Resume(*a, pos - Vector3(0, Sane(a->baseOffset, -1e4f, 1e4f), 0));
  }
}

void NavSystem::Register(NavMeshAgent& a) {
  Impl& m = *impl_;
  if (std::find(m.agents.begin(), m.agents.end(), &a) != m.agents.end()) return;
  m.agents.push_back(&a);
  a.system_ = this;
  a.slot_ = -1;
  a.hasPath_ = a.arrived_ = a.following_ = false;
  a.pathStatus_ = NavMeshPathStatus::PathInvalid;
  a.appliedStopped_ = a.isStopped;
  const Vector3 pos = a.transform()->position();
  a.lastWritten_ = pos;
  a.nextPosition_ = pos;
  if (m.mesh) m.Place(a, pos - Vector3(0, Sane(a.baseOffset, -1e4f, 1e4f), 0));
}

void NavSystem::Unregister(NavMeshAgent& a) {
  Impl& m = *impl_;
  auto it = std::find(m.agents.begin(), m.agents.end(), &a);
  if (it == m.agents.end()) return;
  m.RemoveFromCrowd(a);
  m.agents.erase(it);
  a.system_ = nullptr;
  a.hasPath_ = a.arrived_ = a.following_ = false;
  a.pathStatus_ = NavMeshPathStatus::PathInvalid;
}

bool NavSystem::SetDestination(NavMeshAgent& a, const Vector3& target) {
  if (!Finite(target)) {
    Log::Warning(Str("NavMeshAgent on \"", a.gameObject()->path(), "\": destination is not a finite point"));
    return false;
  }
  if (a.slot_ < 0) return false;
  return impl_->Plan(a, target);
}

bool NavSystem::Warp(NavMeshAgent& a, const Vector3& position) {
  Impl& m = *impl_;
  if (!m.mesh || !Finite(position)) return false;
  dtPolyRef ref = 0;
  Vector3 p;
  if (!m.nav()->FindNearest(position, PlacementExtents(a), m.filter, ref, p)) return false;
  if (!m.Place(a, p)) {
    m.ClearPath(a);
    return false;
  }
  m.ClearPath(a);
  if (a.updatePosition) {
    a.transform()->SetPosition(p + Vector3(0, Sane(a.baseOffset, -1e4f, 1e4f), 0));
    a.lastWritten_ = a.transform()->position();
  }
  return true;
}

void NavSystem::ResetPath(NavMeshAgent& a) { impl_->ClearPath(a); }

float NavSystem::RemainingDistance(const NavMeshAgent& a) const {
  const Impl& m = *impl_;
  if (!a.hasPath_ || a.slot_ < 0 || !m.crowd) return 0;
  const dtCrowdAgent* ag = m.crowd->getAgent(a.slot_);
  if (!a.following_ || ag->targetState != DT_CROWDAGENT_TARGET_VALID) return Distance(a.nextPosition_, a.pathEnd_);
  constexpr int kMax = 64;
  float corners[kMax * 3];
  unsigned char flags[kMax];
  int n = 0;
  const dtStatus st = m.nav()->query->findStraightPath(ag->npos, ag->corridor.getTarget(), ag->corridor.getPath(),
                                                        ag->corridor.getPathCount(), corners, flags, nullptr, &n, kMax);
  if (dtStatusFailed(st) || n == 0) return Distance(a.nextPosition_, a.pathEnd_);
  float d = Distance(ToVec(ag->npos), ToVec(corners));
  for (int i = 1; i < n; ++i) d += Distance(ToVec(corners + 3 * (i - 1)), ToVec(corners + 3 * i));
  if (!(flags[n - 1] & DT_STRAIGHTPATH_END)) d += Distance(ToVec(corners + 3 * (n - 1)), ToVec(ag->corridor.getTarget()));
  return d;
}

bool NavSystem::PathPending(const NavMeshAgent& a) const {
  const Impl& m = *impl_;
  if (!a.following_ || a.slot_ < 0 || !m.crowd) return false;
  const unsigned char s = m.crowd->getAgent(a.slot_)->targetState;
  return s == DT_CROWDAGENT_TARGET_REQUESTING || s == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
         s == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

void NavSystem::AfterUpdate(float dt, float) {
  Impl& m = *impl_;
  if (!m.mesh || m.agents.empty()) return;
  // Placement can grow the crowd and re-place everyone; work on a copy of the order
  // (kept from frame to frame, so that copying does not allocate).
  std::vector<NavMeshAgent*>& order = m.order;
  order.assign(m.agents.begin(), m.agents.end());
  for (NavMeshAgent*& a : order) {
    // Placed ahead of its wake-up, then switched off before it came (an earlier component
    // deactivated the object): it never enabled, so it leaves here.
    if (!a->isActiveAndEnabled()) {
      Unregister(*a);
      a = nullptr;
      continue;
    }
    m.Prepare(*a);
  }
  // Game time only: at time scale 0 nothing steps, not even the push between agents.
  if (!(dt > 0) || !m.crowd) return;
  const int steps = std::max(1, static_cast<int>(std::ceil(dt / kMaxStep)));
  for (int i = 0; i < steps; ++i) m.crowd->update(dt / static_cast<float>(steps), nullptr);
  for (NavMeshAgent* a : order)
    if (a && a->slot_ >= 0) m.Apply(*a, dt);
}

}  // namespace engine
