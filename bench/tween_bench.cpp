// Tween costs. Budget: 1 000 active tweens ≤ 0.1 ms per frame: the Time column of
// BM_TweenPass/1000 (one phase-6 pass over them). Also the whole-frame cost with them and
// the cost of making a tween.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/runtime/Game.h"
#include "engine/reflect/Reflect.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenSystem.h"

namespace {

// Mixed like a busy screen: float fades, transform moves, and some short sequences; all
// endless so they stay active.
void MakeTweens(engine::Game& game, int n, std::vector<float>& values) {
  values.assign(static_cast<std::size_t>(n), 0.0f);
  for (int i = 0; i < n; ++i) {
    engine::GameObject* go = game.CreateObject("T");
    float* v = &values[static_cast<std::size_t>(i)];
    switch (i % 4) {
      case 0:
      case 1:
        engine::Tween::To(
            go->transform(), [v] { return *v; }, [v](float x) { *v = x; }, 1.0f, 0.5f + i % 7 * 0.1f)
            .SetEase(engine::Ease::InOutQuad)
            .SetLoops(-1, engine::LoopType::Yoyo);
        break;
      case 2:
        engine::Tween::MoveLocal(go->transform(), {0, 1, 0}, 0.7f).SetLoops(-1, engine::LoopType::Yoyo);
        break;
      default:
        engine::Sequence::Create(go->transform())
            .Append(engine::Tween::Scale(go->transform(), 1.2f, 0.2f))
            .Append(engine::Tween::Scale(go->transform(), 1.0f, 0.2f))
            .AppendCallback([v] { *v += 1; })
            .SetLoops(-1);
        break;
    }
  }
}

void BM_TweenPass(benchmark::State& state) {
  engine::Game game;
  std::vector<float> values;
  MakeTweens(game, static_cast<int>(state.range(0)), values);
  engine::TweenSystem& tweens = game.Require<engine::TweenSystem>();
  for (auto _ : state) {
    tweens.AfterUpdate(1.0f / 60.0f, 1.0f / 60.0f);
    benchmark::DoNotOptimize(values.data());
  }
  state.counters["tweens"] = static_cast<double>(tweens.activeCount());
  state.counters["ns_per_tween"] = benchmark::Counter(
      static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetLabel("one phase-6 pass");
}
BENCHMARK(BM_TweenPass)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_FrameWithTweens(benchmark::State& state) {
  engine::Game game;
  std::vector<float> values;
  MakeTweens(game, static_cast<int>(state.range(0)), values);
  for (auto _ : state) game.Frame(1.0f / 60.0f);
  state.SetLabel("whole headless frame (objects have no Update)");
}
BENCHMARK(BM_FrameWithTweens)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_MakeTween(benchmark::State& state) {
  engine::Game game;
  float v = 0;
  engine::GameObject* go = game.CreateObject("T");
  for (auto _ : state) {
    engine::Tween t = engine::Tween::To(
        go->transform(), [&v] { return v; }, [&v](float x) { v = x; }, 1.0f, 0.5f);
    t.Kill();
  }
  game.Require<engine::TweenSystem>().AfterUpdate(0, 0);  // drop the killed ones
}
BENCHMARK(BM_MakeTween);

}  // namespace
