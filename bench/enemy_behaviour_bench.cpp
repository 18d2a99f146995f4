// Enemy behaviour in steady state: 30 enemies on a baked floor (20 patrolling one route with
// footsteps, 10 standing watch), their sequences polling every 0.3 s. Reports the time of a
// whole frame (divide by `enemies` for one enemy) and the heap allocations a frame makes once every
// sequence has started (allocs_per_frame, counted by the operator new of bench/CountingNew.h; the
// walking agents' own allocations inside Detour are not counted here).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "bench/CountingNew.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSource.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/runtime/Game.h"
#include "game/enemies/AI.h"
#include "game/enemies/CharacterDamage.h"
#include "game/enemies/NPCAttack.h"
#include "game/enemies/WaypointGroup.h"

namespace {
using namespace engine;
constexpr float kDt = 1.0f / 60.0f;
constexpr int kPatrols = 20, kGuards = 10;

void BM_EnemyBehaviourFrame(benchmark::State& state) {
  Log::SetEcho(false);
  Game game;
  NavMeshSource floor;
  floor.AddBox({0, -0.5f, 0}, {80, 1, 80});
  if (!NavMesh::Bake(floor)) {
    state.SkipWithError("bake failed");
    return;
  }
  GameObject* player = game.CreateObject("Player");
  player->SetTag("Player");
  player->transform()->SetPosition({0, 1, -35});
  player->AddComponent<CapsuleCollider>();
  GameObject* route = game.CreateObject("Route");
  auto* group = route->AddComponent<game::WaypointGroup>();
  const Vector3 points[] = {{-20, 0, 0}, {-5, 0, 10}, {10, 0, 0}, {20, 0, 15}};
  for (int i = 0; i < 4; ++i) {
    GameObject* w = game.CreateObject("W" + std::to_string(i + 1), route->transform());
    w->transform()->SetPosition(points[i]);
  }
  const AudioClipRef step = AudioClip::Create("step", 2400, 1, 48000);
  for (int i = 0; i < kPatrols + kGuards; ++i) {
    GameObject* go = game.CreateObject("Enemy" + std::to_string(i));
    go->SetActive(false);
    go->transform()->SetPosition({-30.0f + 2.0f * static_cast<float>(i), 0, -20});
    go->AddComponent<CapsuleCollider>();
    go->AddComponent<NavMeshAgent>();
    auto* ai = go->AddComponent<game::AI>();
    go->AddComponent<game::NPCAttack>();
    go->AddComponent<game::CharacterDamage>();
    ai->spawned = true;
    ai->walkSpeed = 2;
    ai->footSteps = {step};
    if (i < kPatrols) {
      ai->waypointGroup = group;
      ai->firstWaypoint = 1 + i % 4;
    } else {
      ai->standWatch = true;
    }
    go->SetActive(true);
    ai->SpawnNPC();
  }
  for (int i = 0; i < 120; ++i) game.Frame(kDt);  // every sequence started, paths planned
  long frames = 0, allocs = 0;
  for (auto _ : state) {
    const long before = static_cast<long>(bench::AllocationsSoFar());
    game.Frame(kDt);
    allocs += static_cast<long>(bench::AllocationsSoFar()) - before;
    ++frames;
  }
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
  state.counters["enemies"] = kPatrols + kGuards;
}
BENCHMARK(BM_EnemyBehaviourFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
