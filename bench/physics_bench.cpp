// Physics costs. Budgets: 10 000 raycasts (50 m) into a level of 1 000 static colliders
// ≤ 10 ms (the Time column of BM_Raycasts10k/enclosed:1, ms per batch; enclosed:0 is the
// same props floating in the open, for comparison), and one physics step of 200 awake
// bodies in a pile ≤ 1 ms (BM_Step200Bodies, ms per step). BM_SightSphereCast: one sight
// test as enemies poll it (µs per cast), a sphere cast from inside the player's capsule
// against the static layer, among enemies of many kinematic body parts.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/runtime/Game.h"
#include "engine/math/Rng.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace {
using namespace engine;

float Uniform(Rng& rng, float lo, float hi) { return rng.Range(lo, hi); }

// A level: floor, four walls and 995 boxes, spheres and capsules scattered over
// 100 × 100 m, up to 10 m high. Without `enclosed`, the 1 000 props float in the open
// (most rays then miss everything: the worst case for the tree walk).
void BuildStaticScene(Game& game, bool enclosed) {
  Rng rng(7);
  int count = 1000;
  if (enclosed) {
    const Vector3 pieces[5][2] = {{{0, -0.5f, 0}, {100, 1, 100}},
                                  {{0, 5, 50.5f}, {100, 10, 1}},
                                  {{0, 5, -50.5f}, {100, 10, 1}},
                                  {{50.5f, 5, 0}, {1, 10, 100}},
                                  {{-50.5f, 5, 0}, {1, 10, 100}}};
    for (const auto& p : pieces) {
      GameObject* go = game.CreateObject("Shell");
      go->transform()->SetPosition(p[0]);
      go->AddComponent<BoxCollider>()->size = p[1];
    }
    count -= 5;
  }
  for (int i = 0; i < count; ++i) {
    GameObject* go = game.CreateObject("Static");
    go->transform()->SetPosition({Uniform(rng, -50, 50), Uniform(rng, 0, 10), Uniform(rng, -50, 50)});
    go->transform()->SetEulerAngles({0, Uniform(rng, 0, 360), 0});
    switch (i % 3) {
      case 0: go->AddComponent<BoxCollider>()->size = {Uniform(rng, 0.5f, 3), Uniform(rng, 0.5f, 3), Uniform(rng, 0.5f, 3)}; break;
      case 1: go->AddComponent<SphereCollider>()->radius = Uniform(rng, 0.3f, 1.5f); break;
      default: go->AddComponent<CapsuleCollider>()->radius = Uniform(rng, 0.3f, 1.0f); break;
    }
  }
  // A level a few seconds after loading: nothing has moved lately.
  for (int i = 0; i < 60; ++i) game.Frame(0.02f);
}

void BM_Raycasts10k(benchmark::State& state) {
  Game game;
  BuildStaticScene(game, state.range(0) != 0);
  PhysicsWorld* world = game.Find<PhysicsWorld>();
  Rng rng(11);
  struct Ray {
    Vector3 origin, direction;
  };
  std::vector<Ray> rays(10000);
  for (Ray& r : rays) {
    r.origin = {Uniform(rng, -50, 50), Uniform(rng, 0.5f, 9.5f), Uniform(rng, -50, 50)};
    r.direction = Normalized(Vector3(Uniform(rng, -1, 1), Uniform(rng, -0.3f, 0.3f), Uniform(rng, -1, 1)));
  }
  int hits = 0;
  for (auto _ : state) {
    hits = 0;
    RaycastHit hit;
    for (const Ray& r : rays)
      hits += world->Raycast(r.origin, r.direction, &hit, 50, Physics::kAllLayers, QueryTriggerInteraction::UseGlobal);
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hits"] = hits;
}
BENCHMARK(BM_Raycasts10k)->Arg(1)->Arg(0)->ArgName("enclosed")->Unit(benchmark::kMillisecond);

// A 5 × 5 × 8 stack of boxes and balls dropped into a pit; measured once they touch.
void BM_Step200Bodies(benchmark::State& state) {
  Game game;
  GameObject* floor = game.CreateObject("Floor");
  floor->transform()->SetPosition({0, -0.5f, 0});
  floor->AddComponent<BoxCollider>()->size = {40, 1, 40};
  std::vector<Rigidbody*> bodies;
  for (int i = 0; i < 200; ++i) {
    GameObject* go = game.CreateObject("Body");
    go->transform()->SetPosition({(i % 5) * 1.1f - 2.2f, 0.5f + (i / 25) * 1.1f, ((i / 5) % 5) * 1.1f - 2.2f});
    if (i % 2) go->AddComponent<BoxCollider>();
    else go->AddComponent<SphereCollider>();
    bodies.push_back(go->AddComponent<Rigidbody>());
  }
  for (int i = 0; i < 60; ++i) game.Frame(0.02f);
  PhysicsWorld* world = game.Find<PhysicsWorld>();
  for (auto _ : state) {
    state.PauseTiming();
    for (Rigidbody* rb : bodies) rb->WakeUp();
    state.ResumeTiming();
    world->FixedStep(0.02f);
  }
  int awake = 0;
  for (Rigidbody* rb : bodies) awake += !rb->IsSleeping();
  state.counters["awake"] = awake;
}
BENCHMARK(BM_Step200Bodies)->Unit(benchmark::kMillisecond);

// The same raycasts after one static collider moved: what a query pays to notice.
void BM_RaycastAfterMove(benchmark::State& state) {
  Game game;
  BuildStaticScene(game, true);
  PhysicsWorld* world = game.Find<PhysicsWorld>();
  Transform* moving = game.activeScene().objects().back()->transform();
  RaycastHit hit;
  float x = 0;
  for (auto _ : state) {
    moving->SetPosition({x += 0.001f, 5, 0});
    benchmark::DoNotOptimize(world->Raycast({-50, 5, 0}, {1, 0, 0}, &hit, 100, Physics::kAllLayers,
                                            QueryTriggerInteraction::UseGlobal));
  }
}
BENCHMARK(BM_RaycastAfterMove)->Unit(benchmark::kMicrosecond);

// The level of BM_Raycasts10k with a player capsule and 40 enemies of 25 kinematic body
// parts each (1 000 parts) standing between the player and the far wall; the sight cast
// starts inside the player's capsule and looks for static colliders only.
void BM_SightSphereCast(benchmark::State& state) {
  constexpr int kStatic = 0, kEnemy = 9, kPlayer = 11;
  Game game;
  GameObject* player = game.CreateObject("Player");
  player->SetLayer(kPlayer);
  player->transform()->SetPosition({0, 1, -45});
  auto* capsule = player->AddComponent<CapsuleCollider>();
  capsule->radius = 0.4f;
  capsule->height = 1.8f;
  player->AddComponent<Rigidbody>()->isKinematic = true;
  for (int e = 0; e < 40; ++e) {
    GameObject* enemy = game.CreateObject("Enemy");
    enemy->SetLayer(kEnemy);
    enemy->transform()->SetPosition({(e % 8) * 2.0f - 7, 0, -40.0f + (e / 8) * 2.0f});
    for (int p = 0; p < 25; ++p) {
      GameObject* part = game.CreateObject("Part", enemy->transform());
      part->SetLayer(kEnemy);
      part->transform()->SetLocalPosition({(p % 5) * 0.1f - 0.2f, 0.2f + (p / 5) * 0.35f, 0});
      part->AddComponent<SphereCollider>()->radius = 0.12f;
      part->AddComponent<Rigidbody>()->isKinematic = true;
    }
  }
  BuildStaticScene(game, true);
  PhysicsWorld* world = game.Find<PhysicsWorld>();
  RaycastHit hit;
  int hits = 0;
  for (auto _ : state)
    hits += world->SphereCast({0, 1.6f, -45}, 0.3f, {0, 0, 1}, &hit, 60, 1 << kStatic, QueryTriggerInteraction::Ignore);
  benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_SightSphereCast)->Unit(benchmark::kMicrosecond);

}  // namespace
