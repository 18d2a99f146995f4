// The survival bench: N agents hunt a moving target over a furnished floor for a fixed
// stretch of simulated time, headless and as fast as the machine goes; prints one JSON
// line with the frame-time figures, memory, bake time, a per-phase breakdown, event
// counts and the heap allocations of the steady state. See bench/README.md.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "bench/survival/AllocCount.h"
#include "bench/survival/Components.h"
#include "bench/survival/Layout.h"
#include "bench/survival/Stats.h"
#include "engine/runtime/Game.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshData.h"
#include "engine/nav/NavMeshSettings.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace {
using engine::Vector3;

// Defaults for a run without arguments. The frame rate and the warm-up have no command-line
// option, so changing them means changing them here.
struct Options {
  int n = 50;
  double seconds = 60;
  int fps = 60;
  bool steerPath = false;    // walk the straight route's corners instead of the crowd's steering
  double warmupSeconds = 2;  // frames before this are left out of the allocation count
  std::filesystem::path layout = std::filesystem::path(TOVAK_SOURCE_DIR) / "bench/data/survival-layout.json";
};

void Usage(std::FILE* to) {
  std::fprintf(to,
               "usage: survival [--n N] [--seconds S] [--steer crowd|path] [--layout FILE]\n"
               "  --n N        agents (1 .. spawn points in the layout; default 50)\n"
               "  --steer M    crowd: navigation agents steered by the crowd (default);\n"
               "               path: each re-target plans the straight route, agents walk its corners\n"
               "  --seconds S  simulated seconds at 60 frames a second (default 60)\n"
               "  --layout F   level layout (default bench/data/survival-layout.json)\n");
}

// Accepts the text only if strtod consumed all of it, so "12x" fails. Empty text needs its own
// test, because there end also equals the end of the string. The finite test refuses "nan" and
// "inf", which strtod reads as numbers.
bool ParseNumber(std::string_view text, double& out) {
  const std::string s(text);
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return !s.empty() && end == s.c_str() + s.size() && std::isfinite(out);
}

// 0: go on; otherwise the exit code.
int ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    // Help is tested before the check for a following value, since it is the one option that takes
    // none.
    if (a == "--help" || a == "-h") {
      Usage(stdout);
      return -1;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "survival: %s needs a value\n", argv[i]);
      return 2;
    }
    // Steps onto the value, so from here argv[i] is the value and argv[i - 1] the option name.
    const std::string_view v = argv[++i];
    double x = 0;
    if (a == "--n") {
      // The range is checked before the cast to int, which would be undefined for a huge double.
      // The tighter limit, the number of spawn points, has to wait until main has loaded the
      // layout.
      if (!ParseNumber(v, x) || x < 1 || x > 100000 || x != std::floor(x)) {
        std::fprintf(stderr, "survival: --n wants a whole number of agents, got \"%s\"\n", argv[i]);
        return 2;
      }
      o.n = static_cast<int>(x);
    } else if (a == "--seconds") {
      if (!ParseNumber(v, x) || x <= 0 || x > 3600) {
        std::fprintf(stderr, "survival: --seconds wants 0 < S <= 3600, got \"%s\"\n", argv[i]);
        return 2;
      }
      o.seconds = x;
    } else if (a == "--steer") {
      if (v != "crowd" && v != "path") {
        std::fprintf(stderr, "survival: --steer wants crowd or path, got \"%s\"\n", argv[i]);
        return 2;
      }
      o.steerPath = v == "path";
    } else if (a == "--layout") {
      o.layout = std::filesystem::path(std::string(v));
    } else {
      std::fprintf(stderr, "survival: unknown option %s\n", argv[i - 1]);
      Usage(stderr);
      return 2;
    }
  }
  return 0;
}

// A "VmRSS"-style line of /proc/self/status, in KiB (0 where unavailable).
long StatusKib(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::size_t len = std::strlen(key);
  // The colon must follow the key directly, so a key that is only the beginning of a longer field
  // name does not match. atol skips the padding before the number and stops at the unit.
  while (std::getline(in, line))
    if (line.compare(0, len, key) == 0 && line.size() > len && line[len] == ':') return std::atol(line.c_str() + len + 1);
  return 0;
}

// The layer matters beyond collisions: the navigation mesh is baked from kStaticLayer alone, so a
// box on another layer would not shape it.
engine::GameObject* MakeStaticBox(engine::Game& game, const char* name, const bench::LayoutBox& b) {
  engine::GameObject* go = game.CreateObject(name);
  go->SetLayer(bench::kStaticLayer);
  go->transform()->SetPosition(b.center);
  go->AddComponent<engine::BoxCollider>()->size = b.size;
  return go;
}

// The capsule's centre sits at half its height, which puts the object's position at the feet, the
// point that spawn positions and PositionAt give. The body is kinematic, so forces and gravity do
// not move it; its position comes from the scene's components.
void AddCapsuleBody(engine::GameObject* go) {
  auto* capsule = go->AddComponent<engine::CapsuleCollider>();
  capsule->radius = 0.4f;
  capsule->height = 1.8f;
  capsule->center = Vector3(0, 0.9f, 0);
  auto* body = go->AddComponent<engine::Rigidbody>();
  body->isKinematic = true;
  body->useGravity = false;
}

double Us(std::int64_t ns) { return static_cast<double>(ns) / 1000.0; }

}  // namespace

// Builds the scene in a fixed order (level, bake, boxes, target, agents), runs the frames, then
// works out the figures. The exit code is 0 after a run or help, 1 when the layout, the engine
// systems or the bake fail, and 2 for bad options.
int main(int argc, char** argv) {
  Options opt;
  // ParseOptions gives -1 for help, which must end the program too but as a success.
  if (int rc = ParseOptions(argc, argv, opt)) return rc < 0 ? 0 : rc;
  // Read before the layout and the Game exist, as the baseline for the peak figure.
  const long rssStart = StatusKib("VmRSS");
  bench::InstallLibraryAllocHooks();

  bench::Layout layout;
  std::string error;
  if (!bench::LoadLayout(opt.layout, layout, &error)) {
    std::fprintf(stderr, "survival: %s\n", error.c_str());
    return 1;
  }
  // Each agent takes the spawn point of its own index, so this check is what keeps the indexing in
  // the agent loop within the list.
  if (static_cast<std::size_t>(opt.n) > layout.agentSpawns.size()) {
    std::fprintf(stderr, "survival: --n %d but the layout has %zu spawn points\n", opt.n, layout.agentSpawns.size());
    return 2;
  }

  // Declared before the Game and therefore destroyed after it, so the probes and components never
  // hold a dangling target while the Game lives.
  bench::RunStats stats;
  bench::RunStats::Current() = &stats;
  bench::InstallPhaseProbes();

  engine::GameConfig config;
  config.seed = layout.seed;
  // A step is 20 ms and a frame about 16.7 ms, so steps and frames do not pair up one to one and
  // frame costs differ accordingly.
  config.fixedDeltaTime = 0.02f;
  config.headless = true;
  engine::Game game(config);
  engine::PhysicsWorld* world = game.Find<engine::PhysicsWorld>();
  if (!world || !game.Find<engine::NavSystem>()) {
    std::fprintf(stderr, "survival: the physics world or the navigation system is missing\n");
    return 1;
  }
  // Boxes touch everything; agents and the target touch boxes only.
  using bench::kAgentLayer, bench::kPlayerLayer, bench::kStaticLayer;
  // With these pairs ignored, walls do not stop an agent physically; only its navigation route
  // keeps it out of them.
  for (const auto& [a, b] : {std::pair{kAgentLayer, kAgentLayer}, std::pair{kAgentLayer, kStaticLayer},
                             std::pair{kAgentLayer, kPlayerLayer}, std::pair{kPlayerLayer, kStaticLayer},
                             std::pair{kPlayerLayer, kPlayerLayer}})
    world->IgnoreLayerCollision(a, b, true);

  // ---- The static level and its navigation mesh ----
  MakeStaticBox(game, "Floor", layout.floor);
  for (const auto& w : layout.walls) MakeStaticBox(game, "Wall", w);
  for (const auto& o : layout.obstacles) MakeStaticBox(game, "Obstacle", o);
  {
    // The settings object has to exist before Bake is called. Its agent radius and height repeat
    // the capsule of AddCapsuleBody and the NavMeshAgent values below, so change them together.
    engine::GameObject* go = game.CreateObject("NavMeshSettings");
    auto* s = go->AddComponent<engine::NavMeshSettings>();
    s->cellSize = 0.2f;
    s->cellHeight = 0.2f;
    s->agentRadius = 0.4f;
    s->agentHeight = 1.8f;
    s->agentClimb = 0.9f;
    s->agentSlope = 45.0f;
    // With 0.2 m cells this comes to 64 × 0.04 = 2.56 square metres; it follows cellSize, which
    // must be set first.
    s->minRegionArea = 8 * 8 * s->cellSize * s->cellSize;  // a region of 8 × 8 cells
    s->mergeRegionSize = 20;
    s->edgeMaxLength = 12.0f;
    s->edgeMaxError = 1.3f;
    s->vertsPerPoly = 6;
    s->detailSampleDistance = 6.0f;
    s->detailSampleMaxError = 1.0f;
    s->partition = engine::NavMeshPartition::Watershed;
    s->walkableLayerMask = 1 << kStaticLayer;
  }
  // Only the bake is timed; the colliders it reads were created above.
  const std::int64_t bakeStart = bench::NowNs();
  if (!engine::NavMesh::Bake()) {
    std::fprintf(stderr, "survival: the navigation mesh did not bake\n");
    return 1;
  }
  const double bakeMs = static_cast<double>(bench::NowNs() - bakeStart) / 1e6;
  const engine::NavMeshData* mesh = engine::NavMesh::current();

  // ---- Dynamic boxes, the target, the agents ----
  std::vector<engine::Rigidbody*> boxes;
  for (const Vector3& p : layout.dynamicBoxes) {
    engine::GameObject* go = game.CreateObject("Box");
    go->SetLayer(bench::kBoxLayer);
    go->transform()->SetPosition(p);
    go->AddComponent<engine::BoxCollider>()->size = Vector3(0.5f);
    // The bodies are remembered so that those still awake can be counted after the run.
    boxes.push_back(go->AddComponent<engine::Rigidbody>());
    boxes.back()->mass = 1.0f;
  }
  engine::GameObject* target = game.CreateObject("Target");
  target->SetLayer(kPlayerLayer);
  AddCapsuleBody(target);
  auto* mover = target->AddComponent<bench::TargetMover>();
  // The mover is added first because PositionAt belongs to it. Angle 0 is also the mover's own
  // starting angle, so the target begins on its circle.
  target->transform()->SetPosition(mover->PositionAt(0));
  target->transform()->SetRotation(mover->RotationAt(0));
  target->AddComponent<bench::Shooter>();

  for (int i = 0; i < opt.n; ++i) {
    engine::GameObject* go = game.CreateObject("Agent");
    go->SetLayer(kAgentLayer);
    go->transform()->SetPosition(layout.agentSpawns[static_cast<std::size_t>(i)]);
    AddCapsuleBody(go);
    // An agent gets either a NavMeshAgent or, further down, a PathWalker, never both. Speed 3.5
    // and stopping distance 0.3 are the same in the two modes, which keeps their results
    // comparable.
    if (!opt.steerPath) {
      auto* agent = go->AddComponent<engine::NavMeshAgent>();
      agent->speed = 3.5f;
      agent->radius = 0.4f;
      agent->height = 1.8f;
      agent->stoppingDistance = 0.3f;
    }
    auto* hunter = go->AddComponent<bench::Hunter>();
    // The index picks the slot and the poll group. By Hunter's defaults, 15 groups 0.02 s apart
    // fill the 0.3 s poll interval, which spreads the re-targets over the steps.
    hunter->index = i;
    hunter->target = target->transform();
    if (opt.steerPath) {
      auto* walker = go->AddComponent<bench::PathWalker>();
      walker->speed = 3.5f;
      walker->arriveDistance = 0.3f;
    }
  }
  game.CreateObject("PhaseProbe")->AddComponent<bench::FixedPhaseProbe>();

  // ---- The run ----
  const int frames = std::max(1, static_cast<int>(std::lround(opt.seconds * opt.fps)));
  // Normally 2 s × 60 = 120 frames. The cap leaves at least one steady frame and makes sure the
  // loop takes the first snapshot: a run of 1 s has 60 frames, 59 of them warm-up.
  const int warmup = std::min(frames - 1, static_cast<int>(std::lround(opt.warmupSeconds * opt.fps)));
  const float dt = 1.0f / static_cast<float>(opt.fps);
  // Sized before the loop, so that storing the timings allocates nothing during the counted
  // frames.
  std::vector<std::int64_t> frameNs(static_cast<std::size_t>(frames));
  bench::PhaseTimes total;
  bench::AllocCounts steadyFrom;
  const std::int64_t runStart = bench::NowNs();
  for (int f = 0; f < frames; ++f) {
    if (f == warmup) steadyFrom = bench::CurrentAllocCounts();
    // The phase times are accumulated within a frame and start again from zero here. The event
    // counts are not reset and cover the whole run, warm-up included.
    stats.frame = {};
    const std::int64_t t0 = bench::NowNs();
    game.Frame(dt);
    frameNs[static_cast<std::size_t>(f)] = bench::NowNs() - t0;
    total.navigation += stats.frame.navigation;
    total.rays += stats.frame.rays;
    total.movement += stats.frame.movement;
    total.physics += stats.frame.physics;
  }
  const double wallS = static_cast<double>(bench::NowNs() - runStart) / 1e9;
  // Taken before the sorting and printing below, whose own allocations would otherwise be counted
  // as steady state.
  const bench::AllocCounts steadyTo = bench::CurrentAllocCounts();
  // VmHWM is the highest resident size of the process so far, so it includes the bake and the
  // setup.
  const long rssPeak = StatusKib("VmHWM");
  int awake = 0;
  for (const engine::Rigidbody* b : boxes) awake += !b->IsSleeping();

  std::vector<std::int64_t> sorted = frameNs;
  std::sort(sorted.begin(), sorted.end());
  std::int64_t sum = 0;
  for (std::int64_t v : frameNs) sum += v;
  const double fcount = static_cast<double>(frames);
  // Nearest-rank percentile: the smallest frame time that at least a share q of the frames do not
  // exceed. For q = 0.95 and 3600 frames the rank is 3420, so index 3419; with a single frame it
  // is index 0.
  auto at = [&](double q) {
    const auto i = static_cast<std::size_t>(std::min(fcount - 1, std::ceil(q * fcount) - 1));
    return Us(sorted[i]);
  };
  const double mean = Us(sum) / fcount;
  // An even count has no middle element, so the two around the middle are averaged: indices 1799
  // and 1800 of 3600.
  const double median = frames % 2 ? Us(sorted[static_cast<std::size_t>(frames / 2)])
                                   : (Us(sorted[static_cast<std::size_t>(frames / 2 - 1)]) +
                                      Us(sorted[static_cast<std::size_t>(frames / 2)])) / 2;
  const double nav = Us(total.navigation) / fcount, rays = Us(total.rays) / fcount;
  const double move = Us(total.movement) / fcount, phys = Us(total.physics) / fcount;
  // The part of the mean frame that no phase counter claimed. The clamp keeps it from going
  // negative should phases overlap.
  const double rest = std::max(0.0, mean - nav - rays - move - phys);
  const bench::Counts& c = stats.counts;
  const int steadyFrames = frames - warmup;
  // Differences between the two snapshots, so allocations from setup and warm-up drop out.
  const std::uint64_t cxx = steadyTo.cxx - steadyFrom.cxx, bullet = steadyTo.bullet - steadyFrom.bullet,
                      detour = steadyTo.detour - steadyFrom.detour;

  // Times are microseconds per frame unless the key says otherwise. The string from to_string is a
  // temporary that lives until the end of this statement, long enough for printf. The casts to
  // long long match %lld on platforms where int64_t is plain long.
  std::printf(
      "{\"n\":%d,\"steer\":\"%s\",\"frames\":%d,\"steps\":%llu,\"mean_us\":%.1f,\"median_us\":%.1f,"
      "\"p95_us\":%.1f,\"p99_us\":%.1f,\"max_us\":%.1f,"
      "\"wall_s\":%.3f,\"rss_start_kib\":%ld,\"rss_peak_kib\":%ld,\"bake_ms\":%.1f,\"navmesh_polygons\":%d,"
      "\"breakdown_us\":{\"navigation\":%.1f,\"rays\":%.1f,\"movement\":%.1f,\"physics_step\":%.1f,\"rest\":%.1f},"
      "\"counts\":{\"replans\":%lld,\"partial_paths\":%lld,\"path_failures\":%lld,\"sight_rays\":%lld,"
      "\"visible_sight_rays\":%lld,\"shots\":%lld,\"box_hits\":%lld},"
      "\"boxes_awake_at_end\":%d,\"steady_allocations\":{\"frames\":%d,\"operator_new\":%s,\"bullet\":%llu,\"detour\":%llu,"
      "\"per_frame\":%.3f}}\n",
      opt.n, opt.steerPath ? "path" : "crowd", frames, static_cast<unsigned long long>(game.time().fixedStepCount),
      mean, median, at(0.95), at(0.99), Us(sorted.back()), wallS, rssStart, rssPeak, bakeMs, mesh ? mesh->polygonCount() : 0, nav, rays, move, phys,
      rest, static_cast<long long>(c.replans), static_cast<long long>(c.partialPaths),
      static_cast<long long>(c.pathFailures), static_cast<long long>(c.sightRays),
      static_cast<long long>(c.visibleSightRays), static_cast<long long>(c.shots), static_cast<long long>(c.boxHits),
      awake, steadyFrames, bench::CountsOperatorNew() ? std::to_string(cxx).c_str() : "null",
      static_cast<unsigned long long>(bullet), static_cast<unsigned long long>(detour),
      static_cast<double>(cxx + bullet + detour) / static_cast<double>(steadyFrames));
  std::fflush(stdout);
  // The Game is destroyed only when main returns, so the pointer to the stats is withdrawn before
  // that teardown.
  bench::RunStats::Current() = nullptr;
  return 0;
}
