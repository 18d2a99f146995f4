// What an enemy's death costs. Budgets: a ragdoll death (11 bodies and colliders, the pair
// ignores against each other and the player, the dropped gun copied) ≤ 0.3 ms
// (BM_RagdollDeath, ms_per_death); a dead-model death (a 15-object model made, posed by name,
// the sphere cast, the pushes) ≤ 0.5 ms (BM_DeadModelDeath, ms_per_death).
// Each iteration builds a fresh enemy untimed; only the killing hit (and, for the ragdoll,
// the next frame's switch to the limp set-up) is timed.
#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/Game.h"
#include "game/enemies/AI.h"
#include "game/enemies/CharacterDamage.h"
#include "game/enemies/LocationDamage.h"
#include "game/enemies/NPCAttack.h"
#include "game/enemies/NPCRegistry.h"
#include "game/enemies/RemoveBody.h"
#include "game/player/FPSPlayer.h"
#include "game/weapons/WeaponPickup.h"

namespace {
using namespace engine;
using Clock = std::chrono::steady_clock;
constexpr float kDt = 1.0f / 60.0f;

const char* kBones[] = {"Hips",     "Spine",     "Chest",    "Neck",  "Head",     "LeftArm",  "LeftForeArm",
                        "RightArm", "RightForeArm", "LeftUpLeg", "LeftLeg", "RightUpLeg", "RightLeg", "LeftFoot"};

struct Level {
  Game game;
  GameObject* templates = nullptr;
  GameObject* player = nullptr;
  Level() : game(GameConfig{.seed = 5}) {
    Log::SetEcho(false);
    player = game.CreateObject("Player");
    player->SetTag("Player");
    player->SetLayer(11);
    player->transform()->SetPosition({0, 0, -20});
    player->AddComponent<CapsuleCollider>()->height = 2;
    player->AddComponent<game::FPSPlayer>();
    game.CreateObject("NPC Manager")->AddComponent<game::NPCRegistry>();
    templates = game.CreateObject("Templates");
    templates->SetActive(false);
    game.Frame(kDt);
  }
  GameObject* Bone(Transform* parent, const char* name, float y, bool body) {
    GameObject* go = game.CreateObject(name, parent);
    go->SetLayer(13);
    go->transform()->SetLocalPosition({0, y, 0});
    if (body) {
      go->AddComponent<BoxCollider>()->size = {0.2f, 0.2f, 0.2f};
      go->AddComponent<Rigidbody>()->isKinematic = true;
    }
    return go;
  }
  // A zombie as the levels carry one; `parts` body parts with bodies (0: one body on the root).
  game::CharacterDamage* Enemy(int parts, GameObject* deadModel, GameObject* gunItem) {
    GameObject* root = game.CreateObject("Zombie");
    root->SetActive(false);
    root->SetLayer(13);
    auto* ai = root->AddComponent<game::AI>();
    root->AddComponent<game::NPCAttack>()->AIComponent = ai;
    root->AddComponent<NavMeshAgent>();
    Transform* parent = root->transform();
    if (parts == 0) {
      root->AddComponent<CapsuleCollider>();
      root->AddComponent<Rigidbody>()->isKinematic = true;
      for (const char* b : kBones) parent = Bone(parent, b, 0.1f, false)->transform();
    }
    for (int i = 0; i < parts; ++i)
      Bone(root->transform(), kBones[i], 0.3f + 0.25f * static_cast<float>(i), true)
          ->AddComponent<game::LocationDamage>()
          ->AIComponent = ai;
    auto* damage = root->AddComponent<game::CharacterDamage>();
    damage->initialHitPoints = 100;
    damage->AIComponent = ai;
    damage->deadReplacement = deadModel;
    damage->removeBody = true;
    if (gunItem) {
      GameObject* gun = game.CreateObject("Gun", root->transform()->GetChild(7));
      damage->gunObj = gun->transform();
      damage->gunItem = gunItem;
      damage->gunStayTime = 30;
    }
    root->SetActive(true);
    game.Frame(kDt);
    return damage;
  }
  // Clears what a death left: the corpse, the dead model, the dropped gun.
  void Clear() {
    for (GameObject* go : {game.Find("Zombie"), game.Find("ZombieDead"), game.Find("GunItem")})
      if (go && go->transform()->root() != templates->transform()) game.Destroy(go);
    game.Frame(kDt);
  }
};

void BM_RagdollDeath(benchmark::State& state) {
  Level level;
  GameObject* gunItem = level.game.CreateObject("GunItem", level.templates->transform());
  gunItem->AddComponent<BoxCollider>();
  gunItem->AddComponent<Rigidbody>();
  gunItem->AddComponent<game::WeaponPickup>();
  double seconds = 0;
  for (auto _ : state) {
    game::CharacterDamage* d = level.Enemy(11, nullptr, gunItem);
    const auto t0 = Clock::now();
    d->ApplyDamage(1, {0, 0, 1}, {0, 1, -10}, level.player->transform(), true, false, nullptr, 2.75f);
    d->Update();  // the next frame's switch: limp bodies, pair ignores, the gun copy
    const auto t1 = Clock::now();
    const double s = std::chrono::duration<double>(t1 - t0).count();
    seconds += s;
    state.SetIterationTime(s);
    level.Clear();
  }
  state.counters["ms_per_death"] = benchmark::Counter(seconds * 1e3 / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_RagdollDeath)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_DeadModelDeath(benchmark::State& state) {
  Level level;
  // The dead model: a root and 14 bones, the larger ones with bodies (15 objects).
  GameObject* deadModel = level.game.CreateObject("ZombieDead", level.templates->transform());
  Transform* parent = deadModel->transform();
  for (int i = 0; i < 14; ++i) parent = level.Bone(parent, kBones[i], 0.1f, i % 2 == 0)->transform();
  deadModel->AddComponent<game::RemoveBody>()->SetEnabled(false);
  double seconds = 0;
  for (auto _ : state) {
    game::CharacterDamage* d = level.Enemy(0, deadModel, nullptr);
    const auto t0 = Clock::now();
    d->ApplyDamage(1, {0, 0, 1}, {0, 1, -10}, level.player->transform(), true, false, nullptr, 2.75f);
    const auto t1 = Clock::now();
    const double s = std::chrono::duration<double>(t1 - t0).count();
    seconds += s;
    state.SetIterationTime(s);
    level.Clear();
  }
  state.counters["ms_per_death"] = benchmark::Counter(seconds * 1e3 / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_DeadModelDeath)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
