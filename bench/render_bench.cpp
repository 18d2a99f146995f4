// Renderer cost: the CPU side of drawing 2 000 objects (walk, cull, sort, instance arrays,
// then the GL submission), and whole frames of a map-sized scene at 1280×720 on whatever GL
// the machine has (Mesa's llvmpipe offscreen without a display). Prints frames per second.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <memory>

#include "engine/runtime/Game.h"
#include "engine/core/Log.h"
#include "engine/platform/DesktopApp.h"
#include "engine/platform/SceneRenderer.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {
using namespace engine;

// A map-sized scene: a floor, walls, `props` boxes and barrels in a 60 m square (a tenth of
// them see-through), eight lamps, a sun, a camera at head height, and a HUD of four texts.
void BuildMap(Game& game, int props) {
  game.ResetScene("BenchMap");
  GameObject* cam = game.CreateObject("Main Camera");
  cam->SetTag("MainCamera");
  cam->AddComponent<Camera>()->clearFlags = CameraClearFlags::SolidColor;
  cam->transform()->SetPosition({0, 1.7f, -32});
  cam->transform()->SetEulerAngles({8, 0, 0});
  GameObject* sun = game.CreateObject("Sun");
  sun->AddComponent<Light>()->type = LightType::Directional;
  sun->transform()->SetEulerAngles({50, -30, 0});
  GameObject* floor = game.CreateObject("Floor");
  floor->AddComponent<MeshRenderer>()->mesh = PrimitiveMesh::Plane;
  floor->transform()->SetLocalScale({8, 1, 8});
  Rng rng(7);
  GameObject* world = game.CreateObject("World");
  for (int i = 0; i < props; ++i) {
    GameObject* o = game.CreateObject("Prop", world->transform());
    auto* mr = o->AddComponent<MeshRenderer>();
    mr->mesh = i % 4 == 3 ? PrimitiveMesh::Cylinder : i % 7 == 0 ? PrimitiveMesh::Sphere : PrimitiveMesh::Cube;
    const float a = i % 10 == 0 ? 0.5f : 1.0f;
    mr->SetColor(Color(rng.Range(0.2f, 1.0f), rng.Range(0.2f, 1.0f), rng.Range(0.2f, 1.0f), a));
    const float s = rng.Range(0.4f, 2.0f);
    o->transform()->SetLocalPosition({rng.Range(-30.0f, 30.0f), s * 0.5f, rng.Range(-30.0f, 30.0f)});
    o->transform()->SetLocalScale({s, s, s});
    o->transform()->SetLocalEulerAngles({0, rng.Range(0.0f, 360.0f), 0});
  }
  for (int i = 0; i < 8; ++i) {
    GameObject* lamp = game.CreateObject("Lamp");
    auto* l = lamp->AddComponent<Light>();
    l->type = LightType::Point;
    l->range = 12;
    lamp->transform()->SetPosition({-28.0f + 8.0f * static_cast<float>(i), 3, -20.0f + 5.0f * static_cast<float>(i)});
  }
  GameObject* canvas = game.CreateObject("Canvas");
  canvas->AddComponent<Canvas>();
  for (int i = 0; i < 4; ++i) {
    GameObject* t = game.CreateObject("Hud", canvas->transform());
    auto& rt = RectTransform::Require(*t);
    rt.anchorMin = rt.anchorMax = rt.pivot = Vector2(0, 0);
    rt.anchoredPosition = Vector2(20, 20 + 40.0f * static_cast<float>(i));
    rt.sizeDelta = Vector2(500, 36);
    t->AddComponent<Text>()->text = i % 2 ? "金币 1234  时间 02:15" : "Ammo 30 / 120";
    t->GetComponent<Text>()->fontSize = 24;
  }
}

void BM_RenderPrepare2000(benchmark::State& state) {
  Log::SetEcho(false);
  Game game;
  BuildMap(game, 2000);
  SceneRenderer r;  // no GL needed for the CPU half
  for (auto _ : state) {
    r.Prepare(game, 1280, 720);
    benchmark::DoNotOptimize(r.stats().drawn);
  }
  state.counters["drawn"] = r.stats().drawn;
  state.counters["renderers"] = r.stats().renderers;
}
BENCHMARK(BM_RenderPrepare2000)->Unit(benchmark::kMicrosecond);

struct Windowed {
  std::unique_ptr<PrefStore> prefs = OpenMemoryPrefs();
  std::unique_ptr<Game> game;
  std::unique_ptr<DesktopApp> app;
  bool Open(int props) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    GameConfig config;
    config.prefs = prefs.get();
    game = std::make_unique<Game>(config);
    DesktopOptions o;
    o.hidden = true;
    o.vsync = false;
    app = std::make_unique<DesktopApp>(*game, *prefs, o);
    if (app->Open() != WindowStatus::Ok) return false;
    BuildMap(*game, props);
    return true;
  }
};

// CPU time of the renderer (Prepare + GL submission, no wait for the GPU).
void BM_RenderCpu2000(benchmark::State& state) {
  Log::SetEcho(false);
  Windowed w;
  if (!w.Open(2000)) {
    state.SkipWithError("no OpenGL 3.3 context");
    return;
  }
  SceneRenderer r;
  r.Init();
  for (auto _ : state) {
    r.Prepare(*w.game, 1280, 720);
    r.Submit();
    state.PauseTiming();
    glFinish();
    state.ResumeTiming();
  }
  state.counters["drawCalls"] = r.stats().drawCalls;
}
BENCHMARK(BM_RenderCpu2000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Whole frames (events, game frame, 3D, UI, present) of the map at 1280×720, GPU included.
void BM_MapFrame1280x720(benchmark::State& state) {
  Log::SetEcho(false);
  Windowed w;
  if (!w.Open(static_cast<int>(state.range(0)))) {
    state.SkipWithError("no OpenGL 3.3 context");
    return;
  }
  for (int i = 0; i < 3; ++i) w.app->Step(1.0f / 60.0f);
  for (auto _ : state) {
    w.app->Step(1.0f / 60.0f);
    glFinish();
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["drawn"] = w.app->scene().stats().drawn;
}
BENCHMARK(BM_MapFrame1280x720)->Arg(0)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
