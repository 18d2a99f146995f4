// UI layout and pointer dispatch over 500 widgets: a scaled canvas of 25 panels (each with
// a canvas group) holding 10 buttons each, every button an image with a text label. One
// iteration is what a frame with pointer activity costs: the layout the front end draws
// from, a pointer move, and a click (press and release) on a button.
#include <benchmark/benchmark.h>

#include "engine/runtime/Game.h"
#include "engine/core/Log.h"
#include "engine/reflect/Reflect.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {

using namespace engine;

RectTransform& Place(GameObject* go, Vector2 pos, Vector2 size) {
  auto& rt = RectTransform::Require(*go);
  rt.anchorMin = rt.anchorMax = rt.pivot = Vector2(0, 0);
  rt.anchoredPosition = pos;
  rt.sizeDelta = size;
  return rt;
}

struct Hud {
  Game game;
  int clicks = 0;
  Hud() {
    game.ResetScene("Bench");
    GameObject* canvas = game.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    auto* scaler = canvas->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = Vector2(800, 600);
    scaler->matchWidthOrHeight = 0.5f;
    for (int p = 0; p < 25; ++p) {
      GameObject* panel = game.CreateObject(Str("Panel", p), canvas->transform());
      Place(panel, Vector2((p % 5) * 160.0f, (p / 5) * 120.0f), Vector2(150, 110));
      panel->AddComponent<CanvasGroup>();
      for (int b = 0; b < 10; ++b) {
        GameObject* button = game.CreateObject(Str("Button", b), panel->transform());
        Place(button, Vector2((b % 2) * 75.0f, (b / 2) * 22.0f), Vector2(70, 20));
        button->AddComponent<Image>();
        button->AddComponent<Button>()->onClick.AddListener([this] { ++clicks; });
        GameObject* label = game.CreateObject("Label", button->transform());
        RectTransform::Require(*label).Stretch();
        label->AddComponent<Text>()->text = "Button";
      }
    }
  }
};

void BM_UiLayoutAndDispatch500(benchmark::State& state) {
  Hud hud;
  EventSystem& es = hud.game.Require<EventSystem>();
  std::size_t items = 0;
  float x = 0;
  for (auto _ : state) {
    items += es.BuildDrawList().size();
    x = x > 1200 ? 0 : x + 7;
    es.PointerMove(Vector2(x, 300));
    es.PointerDown(Vector2(40, 20));
    es.PointerUp(Vector2(40, 20));
  }
  if (hud.clicks != static_cast<int>(state.iterations())) state.SkipWithError("a click was lost");
  benchmark::DoNotOptimize(items);
  state.counters["widgets"] = static_cast<double>(es.BuildDrawList().size());
}
BENCHMARK(BM_UiLayoutAndDispatch500)->Unit(benchmark::kMicrosecond);

void BM_UiLayoutOnly500(benchmark::State& state) {
  Hud hud;
  EventSystem& es = hud.game.Require<EventSystem>();
  for (auto _ : state) benchmark::DoNotOptimize(es.BuildDrawList().data());
}
BENCHMARK(BM_UiLayoutOnly500)->Unit(benchmark::kMicrosecond);

}  // namespace
