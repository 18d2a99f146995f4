// Weapon and prop costs in the furnished House. Budgets: a full-auto burst of 30 shots into
// the props ≤ 50 µs per shot of CPU (rays, hit resolution, breaking and awards: the
// us_per_shot counter of BM_AutoBurstIntoHouse), and a headless frame of the House with
// all its props ≤ 0.3 ms (BM_HouseFrame, the Time column per frame).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "engine/content/Json.h"
#include "engine/runtime/Game.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/prefs/PrefStore.h"
#include "game/level/BreakableObject.h"
#include "game/weapons/PlayerWeapons.h"
#include "game/weapons/WeaponBehavior.h"

namespace {
using namespace engine;

// The House's props and collision, the level controller and a player holding the AK47.
const char* kScene = R"({"name": "WeaponBench", "objects": [
  {"name": "Player", "tag": "Player", "layer": 11, "position": [-5, 0, 1.2],
   "components": [{"type": "CapsuleCollider", "radius": 0.4, "center": [0, 1, 0]}]},
  {"name": "Main Camera", "tag": "MainCamera", "position": [-5, 0.5, 2.2],
   "components": [{"type": "Camera"}], "children": [{"prefab": "weapons/WeaponHolder"}]},
  {"prefab": "Level/LevelController"},
  {"prefab": "props/HouseProps"}]})";

std::unique_ptr<Game> LoadHouse() {
  Log::SetEcho(false);
  GameConfig config;
  config.contentRoot = std::string(TOVAK_SOURCE_DIR) + "/content";
  auto game = std::make_unique<Game>(config);
  game->prefs().SetInt("Weapon", 5);
  game->prefs().SetInt("Level", 1);
  game->LoadSceneValueNow(*ParseJson(kScene), "WeaponBench", "weapon_bench");
  for (int i = 0; i < 130; ++i) game->Frame(1.0f / 60.0f);  // past the first two seconds
  return game;
}

void BM_AutoBurstIntoHouse(benchmark::State& state) {
  double seconds = 0;
  long shots = 0, broken = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto game = LoadHouse();
    auto* holder = game->FindObjectOfType<game::PlayerWeapons>();
    game::WeaponBehavior* w = holder ? holder->CurrentWeapon() : nullptr;
    if (!w) {
      state.SkipWithError("no weapon");
      return;
    }
    w->magazine.bulletsLeft = 30;
    Transform* cam = game->Find("Main Camera")->transform();
    state.ResumeTiming();
    for (int i = 0; i < 30; ++i) {
      // A sweep across the kitchen: chairs, crates, a plant, a rock and the walls behind.
      state.PauseTiming();
      cam->SetEulerAngles({0, -100.0f + 200.0f * static_cast<float>(i) / 29.0f, 0});
      w->lastFireTime = w->nextFireTime = 0;  // the audio clock's cadence is not the cost
      state.ResumeTiming();
      const auto start = std::chrono::steady_clock::now();
      w->Fire();
      seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    shots += 30;
    state.PauseTiming();
    for (auto* b : game->FindObjectsOfType<game::BreakableObject>()) broken += b->broken;
    game.reset();
    state.ResumeTiming();
  }
  state.counters["us_per_shot"] = shots ? seconds * 1e6 / static_cast<double>(shots) : 0;
  // How many props a burst broke: the shots did reach the props and paid for them.
  state.counters["props_broken"] = state.iterations() ? static_cast<double>(broken) / state.iterations() : 0;
}
BENCHMARK(BM_AutoBurstIntoHouse)->Unit(benchmark::kMicrosecond)->Iterations(20);

void BM_HouseFrame(benchmark::State& state) {
  auto game = LoadHouse();
  for (auto _ : state) game->Frame(1.0f / 60.0f);
}
BENCHMARK(BM_HouseFrame)->Unit(benchmark::kMillisecond);

}  // namespace
