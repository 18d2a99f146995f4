// Costs of what a shot leaves behind. Budgets: a pool spawn ≤ 1 µs (BM_PoolSpawn, Time per
// iteration); a shotgun blast of 8 pellets into a wooden wall with impact effects, sounds
// and marks ≤ 100 µs of CPU (BM_ShotgunBlastEffects, us_per_blast); no allocation per blast
// once the pools are warm (allocs_per_blast, counted by the operator new of bench/CountingNew.h).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>

#include "bench/CountingNew.h"
#include "engine/content/Json.h"
#include "engine/runtime/Game.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/MeshRenderer.h"
#include "game/weapons/FadeOutDecals.h"
#include "game/weapons/PlayerWeapons.h"
#include "game/weapons/VarnObjectPool.h"
#include "game/weapons/WeaponBehavior.h"
#include "game/weapons/WeaponEffects.h"

namespace {
using namespace engine;

void BM_PoolSpawn(benchmark::State& state) {
  Log::SetEcho(false);
  Game game;
  GameObject* tmpl = game.CreateObject("Mark");
  GameObject* decal = game.CreateObject("Decal", tmpl->transform());
  decal->AddComponent<game::FadeOutDecals>();
  game.CreateObject("Hole", decal->transform())->AddComponent<MeshRenderer>();
  tmpl->SetActive(false);
  auto* pool = game.CreateObject("Pool")->AddComponent<game::VarnObjectPool>();
  pool->objRegistry.resize(2);
  pool->objRegistry[1].prefab = tmpl;
  pool->objRegistry[1].poolSize = 32;
  game.Frame(1.0f / 60.0f);
  int k = 0;
  for (auto _ : state) {
    GameObject* got = pool->SpawnPooledObj(1, Vector3(static_cast<float>(k++ & 7), 0, 0), IdentityQuaternion());
    benchmark::DoNotOptimize(got);
  }
}
BENCHMARK(BM_PoolSpawn);

const char* kScene = R"({"name": "EffectsBench", "objects": [
  {"name": "Player", "tag": "Player", "layer": 11, "position": [0, 0, -3],
   "components": [{"type": "CapsuleCollider", "radius": 0.4, "center": [0, 1, 0]}]},
  {"name": "Main Camera", "tag": "MainCamera", "position": [0, 1.6, -3],
   "components": [{"type": "Camera"}], "children": [{"prefab": "weapons/WeaponHolder"}]},
  {"prefab": "Level/LevelController"},
  {"prefab": "effects/ObjectPool"},
  {"prefab": "effects/WeaponEffects"},
  {"name": "Wall", "tag": "Wood", "layer": 10, "position": [0, 1.6, 1], "scale": [6, 4, 0.2],
   "components": [{"type": "BoxCollider"}]}]})";

void BM_ShotgunBlastEffects(benchmark::State& state) {
  Log::SetEcho(false);
  GameConfig config;
  config.contentRoot = std::string(TOVAK_SOURCE_DIR) + "/content";
  Game game(config);
  game.prefs().SetInt("Weapon", 3);
  game.prefs().SetInt("Level", 1);
  game.LoadSceneValueNow(*ParseJson(kScene), "EffectsBench", "effects_bench");
  for (int i = 0; i < 130; ++i) game.Frame(1.0f / 60.0f);
  auto* holder = game.FindObjectOfType<game::PlayerWeapons>();
  game::WeaponBehavior* w = holder ? holder->CurrentWeapon() : nullptr;
  if (!w || w->firing.projectileCount < 2) {
    state.SkipWithError("no shotgun");
    return;
  }
  const Vector3 origin(0, 1.6f, -3);
  // Eight pellets: each a ray into the wall and its hit resolution (push, damage by layer,
  // impact effect and sound, mark).
  // With range(0) == 1 the effects are called directly, without the weapon's hit
  // resolution and its calls by name: what the effects themselves cost and allocate.
  auto* fx = game.FindObjectOfType<game::WeaponEffects>();
  const bool direct = state.range(0) == 1;
  auto blast = [&](int n) {
    for (int p = 0; p < 8; ++p) {
      RaycastHit hit;
      const Vector3 dir = glm::normalize(Vector3(0.02f * static_cast<float>((p + n) % 5 - 2),
                                                 0.02f * static_cast<float>(p % 3 - 1), 1));
      if (!Physics::Raycast(origin, dir, hit, 60, w->firing.bulletMask)) continue;
      if (!direct) {
        w->HitObject(hit, dir, false);
      } else if (fx) {
        fx->ImpactEffects(hit.collider, hit.point, false, false, hit.normal);
        fx->BulletMarks(hit.collider, hit.point, hit.normal, false);
      }
    }
  };
  for (int n = 0; n < 64; ++n) blast(n);  // warm: every pool copy has been out once
  double seconds = 0;
  long blasts = 0, allocs = 0;
  for (auto _ : state) {
    const long before = static_cast<long>(bench::AllocationsSoFar());
    const auto t0 = std::chrono::steady_clock::now();
    blast(static_cast<int>(blasts));
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    allocs += static_cast<long>(bench::AllocationsSoFar()) - before;
    ++blasts;
    if (blasts % 4 == 0) game.Frame(1.0f / 60.0f);  // marks fade, sounds end, between shots
  }
  state.counters["us_per_blast"] = seconds * 1e6 / static_cast<double>(blasts);
  state.counters["allocs_per_blast"] = static_cast<double>(allocs) / static_cast<double>(blasts);
}
BENCHMARK(BM_ShotgunBlastEffects)->Arg(0)->Arg(1)->Iterations(400);

}  // namespace
