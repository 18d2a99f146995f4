// Navigation costs. Budgets:
//  - baking a 40 m × 40 m furnished floor (4 walls, 20 boxes) ≤ 200 ms: the Time column of
//    BM_BakeSurvivalFloor (the fixed layout bench/data/survival-layout.json; skipped
//    when absent) and BM_BakeGeneratedFloor (the same kind of floor, generated);
//  - 100 agents updated ≤ 0.5 ms per frame: BM_Crowd100Update (walking only) and
//    BM_Crowd100UpdateRetargeting (each agent re-planned every 18 frames, the enemies'
//    0.3 s poll at 60 fps).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "engine/content/Json.h"
#include "engine/runtime/Game.h"
#include "engine/core/Log.h"
#include "engine/math/Rng.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshBuilder.h"
#include "engine/nav/NavSystem.h"
#include "engine/reflect/Reflect.h"

namespace {
using namespace engine;

// The spawns are raw positions that nothing has checked against a mesh; Crowd snaps them and drops
// those that miss.
struct Layout {
  NavMeshSource source;
  std::vector<Vector3> spawns;
};

// A null, non-list or wrongly sized value yields the zero vector, so a box without its "center"
// sits at the origin instead of failing the load.
Vector3 Vec(const Value* v) {
  if (!v || !v->isList() || v->asList().size() != 3) return Vector3(0);
  const auto& l = v->asList();
  return Vector3(static_cast<float>(l[0].asNumber()), static_cast<float>(l[1].asNumber()),
                 static_cast<float>(l[2].asNumber()));
}

// Gives nullopt when the file is absent or cannot be read as JSON. A missing key is no failure:
// that part of the layout just stays empty.
std::optional<Layout> SurvivalLayout() {
  const std::filesystem::path file = std::filesystem::path(TOVAK_SOURCE_DIR) / "bench/data/survival-layout.json";
  if (!std::filesystem::exists(file)) return std::nullopt;
  std::optional<Value> doc = ReadJsonFile(file);
  if (!doc) return std::nullopt;
  Layout out;
  auto addBox = [&](const Value& b) { out.source.AddBox(Vec(b.find("center")), Vec(b.find("size"))); };
  if (const Value* floor = doc->find("floor")) addBox(*floor);
  for (const char* key : {"walls", "obstacles"})
    if (const Value* list = doc->find(key); list && list->isList())
      for (const Value& b : list->asList()) addBox(b);
  if (const Value* spawns = doc->find("agentSpawns"); spawns && spawns->isList())
    for (const Value& s : spawns->asList()) out.spawns.push_back(Vec(&s));
  return out;
}

// The fixed seed yields the same floor on each call. Adding or reordering a draw shifts every box
// and spawn drawn after it, so timings from before and after such a change don't compare.
Layout GeneratedLayout() {
  Layout out;
  Rng rng(12345);
  out.source.AddBox({0, -0.5f, 0}, {40, 1, 40});
  // The walls stand inside the floor's edge: centre 19.75 with thickness 0.5 covers 19.5 to 20,
  // where the 40 m floor ends.
  out.source.AddBox({19.75f, 1.5f, 0}, {0.5f, 3, 40});
  out.source.AddBox({-19.75f, 1.5f, 0}, {0.5f, 3, 40});
  out.source.AddBox({0, 1.5f, 19.75f}, {40, 3, 0.5f});
  out.source.AddBox({0, 1.5f, -19.75f}, {40, 3, 0.5f});
  for (int i = 0; i < 20; ++i) {
    const Vector3 size(rng.Range(1.0f, 3.0f), rng.Range(1.0f, 3.0f), rng.Range(1.0f, 3.0f));
    // Half the height as centre rests the box on the floor: a height of 2 spans 0 to 2. A 3 by 3
    // box reaches at most 2.12 m from its centre at any yaw, so 16 + 2.12 stays clear of the walls
    // at 19.5.
    out.source.AddBox({rng.Range(-16.0f, 16.0f), size.y * 0.5f, rng.Range(-16.0f, 16.0f)}, size,
                      Euler(0, rng.Range(0.0f, 90.0f), 0));
  }
  for (int i = 0; i < 500; ++i) out.spawns.push_back({rng.Range(-18.0f, 18.0f), 0, rng.Range(-18.0f, 18.0f)});
  return out;
}

// The geometry is gathered before the loop, so an iteration times one complete build plus the
// release of its mesh.
void Bake(benchmark::State& state, const Layout& layout) {
  int polys = 0;
  for (auto _ : state) {
    auto mesh = NavMeshBuilder::Build(layout.source, NavMeshBuildSettings{});
    if (!mesh) {
      state.SkipWithError("bake failed");
      return;
    }
    polys = mesh->polygonCount();
    benchmark::DoNotOptimize(mesh.get());
  }
  state.counters["polygons"] = polys;
  state.counters["triangles"] = layout.source.triangleCount();
}

void BM_BakeSurvivalFloor(benchmark::State& state) {
  std::optional<Layout> layout = SurvivalLayout();
  if (!layout) {
    state.SkipWithError("survival-layout.json not found");
    return;
  }
  Bake(state, *layout);
}
BENCHMARK(BM_BakeSurvivalFloor)->Unit(benchmark::kMillisecond);

void BM_BakeGeneratedFloor(benchmark::State& state) { Bake(state, GeneratedLayout()); }
BENCHMARK(BM_BakeGeneratedFloor)->Unit(benchmark::kMillisecond);

void Crowd(benchmark::State& state, bool retarget) {
  Log::SetEcho(false);
  // The generated floor is built even when the file loads, as value_or evaluates its argument
  // first; this happens before timing.
  Layout layout = SurvivalLayout().value_or(GeneratedLayout());
  Game game;
  if (!NavMesh::Bake(layout.source)) {
    state.SkipWithError("bake failed");
    return;
  }
  // Spawn points and destinations snapped onto the mesh; a hundred agents placed.
  std::vector<Vector3> points;
  for (const Vector3& s : layout.spawns) {
    NavMeshHit hit;
    if (NavMesh::SamplePosition(s, hit, 2.0f, NavMesh::AllAreas)) points.push_back(hit.position);
  }
  // The first 100 points are starting places and the next 100 the first destinations, so with 200
  // no agent is sent to a point where another began.
  if (points.size() < 200) {
    state.SkipWithError("too few spawn points on the mesh");
    return;
  }
  std::vector<NavMeshAgent*> agents;
  for (int i = 0; i < 100; ++i) {
    GameObject* go = game.CreateObject("Agent");
    go->transform()->SetPosition(points[static_cast<std::size_t>(i)]);
    agents.push_back(go->AddComponent<NavMeshAgent>());
  }
  std::size_t next = 100;
  // All agents share one cursor, which wraps: with 200 points, index 199 is followed by 0.
  auto order = [&](NavMeshAgent* a) {
    a->SetDestination(points[next]);
    next = next + 1 < points.size() ? next + 1 : 0;
  };
  for (NavMeshAgent* a : agents) order(a);
  // Stepping the navigation system directly, not through Game::Frame, keeps the other systems'
  // work out of the figure.
  NavSystem* nav = game.Find<NavSystem>();
  const float dt = 1.0f / 60.0f;
  for (int i = 0; i < 60; ++i) nav->AfterUpdate(dt, dt);  // past the start-up transient
  std::uint64_t frame = 0;
  for (auto _ : state) {
    if (retarget) {
      // Staggers the orders: frame 0 takes agents 0, 18, 36, 54, 72 and 90, frame 17 takes 17, 35,
      // 53, 71 and 89. Giving them is part of the measured time.
      for (std::size_t i = frame % 18; i < agents.size(); i += 18) order(agents[i]);
    } else {
      // Keep everyone walking: a new order once an agent has arrived.
      for (NavMeshAgent* a : agents)
        if (Distance(a->nextPosition(), a->destination()) < 0.5f) order(a);
    }
    nav->AfterUpdate(dt, dt);
    ++frame;
  }
  int walking = 0;
  // Each comparison adds 0 or 1. Taken once after the last frame, the count shows whether the
  // crowd was still moving.
  for (NavMeshAgent* a : agents) walking += Magnitude(a->velocity()) > 0.1f;
  state.counters["walking"] = walking;
}

void BM_Crowd100Update(benchmark::State& state) { Crowd(state, false); }
BENCHMARK(BM_Crowd100Update)->Unit(benchmark::kMicrosecond);
void BM_Crowd100UpdateRetargeting(benchmark::State& state) { Crowd(state, true); }
BENCHMARK(BM_Crowd100UpdateRetargeting)->Unit(benchmark::kMicrosecond);

}  // namespace
