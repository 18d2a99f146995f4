// Animation costs. Budget: 200 animated objects ≤ 0.2 ms per frame: the Time column of
// BM_AnimationPass/200 (one phase-7 pass). Each object plays a looping clip of three
// transform curves and one reflected field curve; a quarter are mid cross-fade.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/anim/Animation.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/runtime/Game.h"
#include "engine/reflect/Reflect.h"

namespace bench {
// Gives the field curve something to write to. Clip() names the class and its field as strings, so
// renaming either here means changing them there as well.
class Sway : public engine::Component {
 public:
  float amount = 0;
};
TOVAK_REGISTER(Sway, engine::Component) { t.Field("amount", &Sway::amount); }
}  // namespace bench

namespace {

// `scale` sets how far each curve swings, so that Walk and Run give different values to blend: at
// 2 the bob peaks at 0.2, the turn ends at 180 and `amount` reaches 2.
std::shared_ptr<const engine::AnimationClip> Clip(const char* name, float scale) {
  engine::AnimationClip c(name, 1.0f, engine::WrapMode::Loop);
  engine::AnimationCurve bob({{0, 0, 0, 0}, {0.5f, 0.1f * scale, 0, 0}, {1, 0, 0, 0}});
  bob.SetTangents(engine::AnimationCurve::Tangents::Smooth);
  c.SetCurve("", "localPosition.y", bob);
  c.SetCurve("", "localEulerAngles.y", engine::AnimationCurve::Linear(0, 0, 1, 90 * scale));
  c.SetCurve("", "localScale.x", engine::AnimationCurve::EaseInOut(0, 1, 1, 1 + 0.1f * scale));
  c.SetFieldCurve("", "Sway", "amount", engine::AnimationCurve::Linear(0, 0, 1, scale));
  return std::make_shared<const engine::AnimationClip>(std::move(c));
}

void BM_AnimationPass(benchmark::State& state) {
  engine::Game game;
  // Built once and shared by all objects; the clips are const, so playing them cannot alter them.
  auto walk = Clip("Walk", 1), run = Clip("Run", 2);
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) {
    engine::GameObject* go = game.CreateObject("Guard");
    go->AddComponent<bench::Sway>();
    auto* a = go->AddComponent<engine::Animation>();
    a->AddClip(walk);
    a->AddClip(run);
    // Each object starts 0.01 s further on than the one before, so they do not all sample the same
    // point. Object 150 starts at 1.5 s, halfway through its second loop.
    a->Play("Walk");
    (*a)["Walk"].time = 0.01f * i;
  }
  // One whole frame first keeps the components' first-frame work out of the timed loop.
  game.Frame(1.0f / 60.0f);
  int i = 0;
  // Every fourth object fades, 50 of 200. At 1/60 s a pass, a fade of 1000 s lasts 60 000 passes.
  for (auto* a : game.FindObjectsOfType<engine::Animation>())
    if (i++ % 4 == 0) a->CrossFade("Run", 1000.0f);  // stays mid-fade for the whole run
  engine::AnimationSystem& sys = game.Require<engine::AnimationSystem>();
  // Times the animation pass alone, not a whole frame.
  for (auto _ : state) sys.Animate(1.0f / 60.0f);
  state.counters["objects"] = static_cast<double>(sys.animatedCount());
  // The two flags turn the object count into time per object: a pass of 20 µs over 200 objects
  // shows as 100n, in seconds with an SI suffix.
  state.counters["ns_per_object"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetLabel("one phase-7 pass");
}
BENCHMARK(BM_AnimationPass)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_AnimatorPass(benchmark::State& state) {
  engine::Game game;
  auto walk = Clip("Walk", 1), run = Clip("Run", 2);
  for (int i = 0; i < state.range(0); ++i) {
    engine::GameObject* go = game.CreateObject("Soldier");
    go->AddComponent<bench::Sway>();
    auto* a = go->AddComponent<engine::Animator>();
    a->AddState("Walk", walk);
    a->AddState("Run", run);
    a->AddTransition({"Walk", "Run", {{"Run", engine::ConditionMode::If, 0}}, 0.2f, false, 1});
    a->AddTransition({"Run", "Walk", {{"Run", engine::ConditionMode::IfNot, 0}}, 0.2f, false, 1});
    // Even objects satisfy the condition for Walk to Run, odd ones that for Run to Walk. The value
    // never changes afterwards, so no object can keep switching back and forth.
    a->SetBool("Run", i % 2 == 0);
  }
  game.Frame(1.0f / 60.0f);
  engine::AnimationSystem& sys = game.Require<engine::AnimationSystem>();
  // The same step and call as in BM_AnimationPass, so the two results can be compared.
  for (auto _ : state) sys.Animate(1.0f / 60.0f);
  state.SetLabel("one phase-7 pass");
}
BENCHMARK(BM_AnimatorPass)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
