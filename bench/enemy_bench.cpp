// What an enemy's decisions and shots cost, headless. Budgets: one decision poll (CanSeeTarget
// with its sphere cast, then FindClosestTarget over 50 registered enemies) ≤ 8 µs;
// FindClosestTarget over 200 entries ≤ 2 µs; FireOneShot ≤ 10 µs; no heap allocation per
// poll or per shot in steady state. Each benchmark reports `allocs` (operator new calls per
// iteration, counted by this binary's own operator new); BM_SightCast shows what the physics
// queries alone cost and allocate.
//
// Pinned to one core, the figures vary far less on a busy machine:
//   taskset -c 7 build/bench/enemy_bench --benchmark_repetitions=5 --benchmark_min_time=0.5
//     --benchmark_report_aggregates_only=true   (one command line)
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>

#include "bench/CountingNew.h"
#include "engine/content/Json.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/runtime/Game.h"
#include "game/enemies/AI.h"
#include "game/enemies/NPCAttack.h"
#include "game/enemies/NPCRegistry.h"
#include "game/player/FPSPlayer.h"

namespace {
using engine::Vector3;

constexpr float kDt = 1.0f / 60.0f;

// Built by appending: GCC 12 at -O3 warns falsely on a literal + std::string.
std::string Vec(float x, float y, float z) {
  std::string s = "[";
  s += std::to_string(x);
  s += ", ";
  s += std::to_string(y);
  s += ", ";
  s += std::to_string(z);
  s += "]";
  return s;
}

std::string Enemy(const std::string& name, float x, float z, float yaw, int faction) {
  std::string s = R"(, {"name": ")";
  s += name;
  s += R"(", "layer": 13, "position": )";
  s += Vec(x, 1.2f, z);
  s += R"(, "rotation": )";
  s += Vec(0, yaw, 0);
  s += R"(, "components": [
      {"type": "NavMeshAgent"}, {"type": "AudioSource", "playOnAwake": false, "spatialBlend": 1},
      {"type": "AI", "factionNum": )";
  s += std::to_string(faction);
  s += R"(},
      {"type": "CharacterDamage", "initialHitPoints": 100},
      {"type": "NPCAttack", "burstShots": 3, "randomShots": 2, "inaccuracy": 0.2}],
    "children": [{"name": "Body", "layer": 13, "components": [
      {"type": "CapsuleCollider", "radius": 0.35, "height": 2.0},
      {"type": "LocationDamage", "AIComponent": {"ref": ")";
  s += name;
  s += R"("}}]}]})";
  return s;
}

// The player at the origin; the asker 8 m before him, facing him; `others` enemies of
// faction 1 in a ring 20 to 37.5 m out (farther from the asker than the player), among crates.
struct Level {
  std::unique_ptr<engine::Game> game;
  game::AI* asker = nullptr;
  game::NPCAttack* attack = nullptr;
  game::NPCRegistry* registry = nullptr;
  engine::Transform* player = nullptr;

  explicit Level(int others) {
    engine::Log::SetEcho(false);
    engine::GameConfig c;
    c.contentRoot = std::filesystem::path(TOVAK_SOURCE_DIR) / "content";
    game = std::make_unique<engine::Game>(c);
    std::string json = R"({"name": "EnemyBench", "objects": [
      {"name": "Floor", "layer": 10, "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [200, 1, 200]}]},
      {"name": "NoWalking", "components": [{"type": "NavMeshSettings", "walkableLayerMask": 0}]},
      {"name": "NPC Manager", "components": [{"type": "NPCRegistry"}]},
      {"prefab": "player/PlayerRig", "name": "PlayerRig", "position": [0, 1, 0]})";
    for (int i = 0; i < 12; ++i) {
      const float a = 0.52f * static_cast<float>(i);
      json += R"(, {"name": "Crate)";
      json += std::to_string(i);
      json += R"(", "position": )";
      json += Vec(std::cos(a) * 10, 0.5f, std::sin(a) * 10 + 20);
      json += R"(, "components": [{"type": "BoxCollider", "size": [1, 1, 1]}]})";
    }
    json += Enemy("Asker", 0, 8, 180, 2);
    for (int i = 0; i < others; ++i) {
      const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(others);
      const float r = 20.0f + static_cast<float>(i % 8) * 2.5f;
      json += Enemy(std::string("E") + std::to_string(i), std::cos(a) * r, std::sin(a) * r, 0, 1);
    }
    json += "]}";
    auto scene = engine::ParseJson(json);
    if (!scene || !game->LoadSceneValueNow(*scene, "EnemyBench", "enemy_bench")) std::abort();
    for (int i = 0; i < 90; ++i) game->Frame(kDt);
    asker = game->Find("Asker")->GetComponent<game::AI>();
    attack = game->Find("Asker")->GetComponent<game::NPCAttack>();
    registry = game->Find("NPC Manager")->GetComponent<game::NPCRegistry>();
    player = game->Find("Player")->transform();
    // Every enemy in the registry, the asker first (as they join on their first frame).
    registry->Npcs.clear();
    for (game::AI* ai : game->FindObjectsOfType<game::AI>()) registry->Npcs.push_back(ai);
    asker->TargetPlayer();
    asker->heardPlayer = true;  // alert: the sight cast runs every poll
  }
};

void Report(benchmark::State& state, std::uint64_t news) {
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(news) / static_cast<double>(state.iterations()));
}

// One decision poll: perception with its sphere cast at the player, then the target search
// over the registry (50 enemies besides the asker).
void BM_DecisionPoll(benchmark::State& state) {
  Level level(static_cast<int>(state.range(0)));
  game::AI& ai = *level.asker;
  for (int i = 0; i < 3; ++i) ai.CanSeeTarget();  // warm: the hit list has its capacity
  if (!ai.targetVisible) state.SkipWithError("the asker does not see the player");
  const std::uint64_t before = bench::AllocationsSoFar();
  for (auto _ : state) {
    ai.CanSeeTarget();
    level.registry->FindClosestTarget(ai.gameObject(), &ai, ai.transform()->position(), ai.attackRangeAmt,
                                      ai.factionNum);
  }
  Report(state, bench::AllocationsSoFar() - before);
  if (ai.target.get() != level.player) state.SkipWithError("the poll lost the player");
}
BENCHMARK(BM_DecisionPoll)->Arg(50)->Unit(benchmark::kMicrosecond);

// The target search alone over N registered enemies.
void BM_FindClosestTarget(benchmark::State& state) {
  Level level(static_cast<int>(state.range(0)) - 1);
  game::AI& ai = *level.asker;
  const Vector3 pos = ai.transform()->position();
  const std::uint64_t before = bench::AllocationsSoFar();
  for (auto _ : state) level.registry->FindClosestTarget(ai.gameObject(), &ai, pos, 30, 2);
  Report(state, bench::AllocationsSoFar() - before);
  state.counters["entries"] = static_cast<double>(level.registry->Npcs.size());
}
BENCHMARK(BM_FindClosestTarget)->Arg(51)->Arg(200)->Unit(benchmark::kMicrosecond);

// One shot at the player (player:1, the capsule takes it and the player his pain: sound,
// camera kick, flash) or into a crate (player:0: the shot alone).
void BM_FireOneShot(benchmark::State& state) {
  Level level(50);
  game::AI& ai = *level.asker;
  game::NPCAttack& attack = *level.attack;
  level.game->Find("Player")->GetComponent<game::FPSPlayer>()->invulnerable = true;
  ai.targetEyeHeight = 0;
  ai.lastVisibleTargetPosition = level.player->position();
  if (!state.range(0)) {
    // Stand the asker next to a crate and aim at it.
    ai.transform()->SetPosition(Vector3(10, 1.2f, 16));
    ai.lastVisibleTargetPosition = Vector3(10, 0.5f, 20);
  }
  for (int i = 0; i < 3; ++i) attack.FireOneShot();
  std::uint64_t news = 0;
  for (auto _ : state) {
    const std::uint64_t before = bench::AllocationsSoFar();
    attack.FireOneShot();
    news += bench::AllocationsSoFar() - before;
    if (state.range(0)) {
      // The player's pain flash is a tween; the frame retires the old ones as the game does.
      state.PauseTiming();
      level.game->Frame(kDt);
      state.ResumeTiming();
    }
  }
  Report(state, news);
  if (!attack.hitObject) state.SkipWithError("the shot struck nothing");
}
BENCHMARK(BM_FireOneShot)->ArgName("player")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The physics queries alone, over the search mask: the sight sphere cast at the player from
// the asker's eyes (cast:0), the same cast from 0.5 m before the asker's body, outside it
// (cast:1), and the thin ray used against an enemy (cast:2). The eyes lie inside the enemy's
// own body: cast:0 against cast:1 is what testing the start overlap costs.
void BM_SightCast(benchmark::State& state) {
  Level level(50);
  game::AI& ai = *level.asker;
  const Vector3 eyes = ai.EyePosition() + (state.range(0) == 1 ? Vector3(0, 0, -0.9f) : Vector3(0, 0, 0));
  const Vector3 to = level.player->position() + Vector3(0, 0.5f, 0);
  const Vector3 dir = engine::Normalized(to - eyes);
  const float len = engine::Distance(to, eyes);
  std::size_t hits = 0;
  const std::uint64_t before = bench::AllocationsSoFar();
  for (auto _ : state) {
    auto r = state.range(0) == 2 ? engine::Physics::RaycastAll(eyes, dir, len, ai.searchMask)
                                 : engine::Physics::SphereCastAll(eyes, 0.35f * 0.5f, dir, len, ai.searchMask);
    hits = r.size();
    benchmark::DoNotOptimize(r.data());
  }
  Report(state, bench::AllocationsSoFar() - before);
  state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(BM_SightCast)->ArgName("cast")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
