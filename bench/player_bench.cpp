// The player's cost per frame, headless. Budget: the player's components together
// ≤ 20 µs per frame. BM_PlayerComponents runs one frame's hooks of every player
// component of the House rig (input, movement with its physics step queries, vitals,
// look, camera, aiming, bob, sway, pivot) on a frame of walking and turning, over and
// over: its Time column is that cost per frame. BM_HouseFrame/player:1 and /player:0 are whole frames of
// the House with and without the rig, for comparison (their difference adds the body's
// share of the physics step). BM_EachComponent breaks the cost down by hook.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "engine/runtime/Game.h"
#include "engine/core/Log.h"
#include "game/player/CameraControl.h"
#include "game/player/FPSPlayer.h"
#include "game/player/FPSRigidBodyWalker.h"
#include "game/player/HeadBob.h"
#include "game/player/InputControl.h"
#include "game/player/Ironsights.h"
#include "game/player/SmoothMouseLook.h"
#include "game/player/WeaponPivot.h"
#include "game/player/WeaponSway.h"

namespace {
using engine::Component;

constexpr float kDt = 1.0f / 60.0f;

std::unique_ptr<engine::Game> LoadHouse(bool withPlayer) {
  engine::Log::SetEcho(false);
  engine::GameConfig c;
  c.contentRoot = std::filesystem::path(TOVAK_SOURCE_DIR) / "content";
  auto game = std::make_unique<engine::Game>(c);
  game->LoadSceneNow("House");
  game->Frame(kDt);
  if (!withPlayer)
    for (const char* name : {"Player", "CameraPivot", "HUD", "Morveks", "HealthText"})
      if (engine::GameObject* go = game->Find(name)) game->Destroy(go);
  // Walk and turn, so the movement, bob and look have work to do.
  game->input().SetButton("Forward", true);
  game->input().SetAxis("Mouse X", 0.5f);
  for (int i = 0; i < 60; ++i) game->Frame(kDt);
  return game;
}

template <typename T>
void Collect(engine::Game& g, std::vector<Component*>& out) {
  for (T* c : g.FindObjectsOfType<T>()) out.push_back(c);
}

// Every per-frame player component of the rig, in execution order.
std::vector<Component*> PlayerComponents(engine::Game& g) {
  std::vector<Component*> out;
  Collect<game::InputControl>(g, out);
  Collect<game::SmoothMouseLook>(g, out);
  Collect<game::FPSRigidBodyWalker>(g, out);
  Collect<game::HeadBob>(g, out);
  Collect<game::CameraControl>(g, out);
  Collect<game::Ironsights>(g, out);
  Collect<game::WeaponPivot>(g, out);
  Collect<game::FPSPlayer>(g, out);
  Collect<game::WeaponSway>(g, out);
  return out;
}

void BM_PlayerComponents(benchmark::State& state) {
  auto game = LoadHouse(true);
  const std::vector<Component*> updates = PlayerComponents(*game);
  auto* walker = game->FindObjectOfType<game::FPSRigidBodyWalker>();
  int frame = 0;
  for (auto _ : state) {
    // 60 frames a second against 50 physics steps: five steps every six frames.
    if (frame++ % 6 != 0) walker->FixedUpdate();
    for (Component* c : updates) c->Update();
  }
  state.counters["components"] = static_cast<double>(updates.size());
}
BENCHMARK(BM_PlayerComponents)->Unit(benchmark::kMicrosecond);

// One hook alone: the Update of component N of PlayerComponents (N/0), or the walker's
// physics step (0/1).
void BM_EachComponent(benchmark::State& state) {
  auto game = LoadHouse(true);
  const std::vector<Component*> updates = PlayerComponents(*game);
  Component* c = updates[static_cast<std::size_t>(state.range(0))];
  auto* walker = game->FindObjectOfType<game::FPSRigidBodyWalker>();
  for (auto _ : state) {
    if (state.range(1))
      walker->FixedUpdate();
    else
      c->Update();
  }
}
BENCHMARK(BM_EachComponent)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7, 8}, {0}})
    ->Args({0, 1})
    ->Unit(benchmark::kMicrosecond);

void BM_HouseFrame(benchmark::State& state) {
  auto game = LoadHouse(state.range(0) != 0);
  for (auto _ : state) game->Frame(kDt);
}
BENCHMARK(BM_HouseFrame)->ArgName("player")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
