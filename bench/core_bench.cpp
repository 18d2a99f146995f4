// Engine core costs: an empty Update dispatch per component, a routine resume, and the
// load of a 10 000-object scene.
#include <benchmark/benchmark.h>

#include "engine/content/ContentLibrary.h"
#include "engine/runtime/Game.h"
#include "engine/reflect/Reflect.h"

namespace engine {
namespace {

class EmptyUpdate : public Component {
 public:
  void Update() override {}
};
class Waiter : public Component {
 public:
  Routine Tick() {
    for (;;) co_await NextFrame();
  }
};

// One frame with N components that each override an empty Update; reported per component.
void BM_EmptyUpdateDispatch(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Game game;
  for (int i = 0; i < n; ++i) game.CreateObject("O")->AddComponent<EmptyUpdate>();
  game.Frame(0.016f);
  for (auto _ : state) game.Frame(0.016f);
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["ns_per_component"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EmptyUpdateDispatch)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The frame itself with no components, to subtract from the dispatch figure.
void BM_EmptyFrame(benchmark::State& state) {
  Game game;
  game.Frame(0.016f);
  for (auto _ : state) game.Frame(0.016f);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

// N routines waiting on the next frame: one frame resumes each once.
void BM_RoutineResume(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Game game;
  for (int i = 0; i < n; ++i) {
    auto* w = game.CreateObject("W")->AddComponent<Waiter>();
    w->StartRoutine("Tick", w->Tick());
  }
  game.Frame(0.016f);
  for (auto _ : state) game.Frame(0.016f);
  state.counters["ns_per_resume"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RoutineResume)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Loading a scene of 10 000 objects (a tenth with a child, each with a transform pose),
// from the parsed value, including Awake/OnEnable and the unload of the previous one.
void BM_SceneLoad10k(benchmark::State& state) {
  Value::List objects;
  for (int i = 0; i < 10000; ++i) {
    Value::Map o{{"name", "Obj" + std::to_string(i)},
                 {"position", Value::List{i % 100, 0, i / 100}},
                 {"rotation", Value::List{0, i % 360, 0}}};
    if (i % 10 == 0) o.emplace_back("children", Value::List{Value::Map{{"name", "Child"}}});
    objects.push_back(Value(o));
  }
  Value scene(objects);
  Game game;
  for (auto _ : state) {
    Scene& s = game.ResetScene("Big");
    game.content().LoadSceneValue(s, scene, "bench");
    benchmark::DoNotOptimize(s.objectCount());
  }
}
BENCHMARK(BM_SceneLoad10k)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace engine
