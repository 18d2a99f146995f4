// Renderer, light and particle state, and their reflected names.
#include <gtest/gtest.h>

#include "engine/runtime/Game.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"

namespace engine::test {
namespace {

// Checks render components from two sides: through their own C++ members and through the reflected
// fields and methods that are looked up by name. Tests that run components build their own Game,
// so no objects or materials carry over between them. A value written on one side is often read
// back on the other, which shows that both reach the same state. Particle tests step time by hand
// with Game::Frame, so counts and positions follow from rate, lifetime and the summed frame times.
TEST(RenderState, EveryStateIsReflectedUnderItsName) {
  const struct {
    const char* type;
    std::vector<const char*> fields;
  } cases[] = {
      {"MeshRenderer", {"mesh", "enabled", "shadowCastingMode", "receiveShadows", "color", "colors"}},
      {"Light", {"lightType", "color", "intensity", "range", "spotAngle", "enabled", "shadows"}},
      {"ParticleSystem",
       {"duration", "loop", "playOnAwake", "startLifetime", "emissionRate", "maxParticles", "isPlaying",
        "particleCount", "enabled"}},
      {"Camera", {"fieldOfView", "nearClipPlane", "farClipPlane", "depth", "clearFlags", "backgroundColor", "enabled"}},
  };
  for (const auto& c : cases) {
    const TypeInfo* t = TypeRegistry::instance().Find(c.type);
    // ASSERT rather than EXPECT, since the inner loop dereferences t; missing fields are only
    // EXPECTs, so one run reports them all.
    ASSERT_NE(t, nullptr) << c.type;
    for (const char* f : c.fields) EXPECT_NE(t->FindField(f), nullptr) << c.type << "." << f;
  }
}

TEST(RenderState, MaterialsArePerRendererAndReflected) {
  Game game;
  auto* a = game.CreateObject("A")->AddComponent<MeshRenderer>();
  auto* b = game.CreateObject("B")->AddComponent<MeshRenderer>();
  EXPECT_EQ(a->material().color(), Color(1, 1, 1, 1));
  EXPECT_TRUE(a->material().HasProperty("_Color"));
  EXPECT_FALSE(a->material().HasProperty("_EmissionColor"));
  // Reading a property that was not set gives transparent black and does not create it.
  EXPECT_EQ(a->material().GetColor("_EmissionColor"), Color(0, 0, 0, 0));
  a->material().SetColor("_EmissionColor", {1, 0.5f, 0, 1});
  a->material().SetColor({0, 1, 0, 0.5f});
  EXPECT_TRUE(a->material().HasProperty("_EmissionColor"));
  EXPECT_EQ(b->material().color(), Color(1, 1, 1, 1));  // not shared

  const TypeInfo& t = a->type();
  const ResolveContext ctx;
  // The unnamed SetColor wrote the main color, and 0.5 is exact in a float, so the lists compare
  // equal without a tolerance.
  EXPECT_EQ(t.FindField("color")->get(*a), (Value::List{0.0, 1.0, 0.0, 0.5}));
  // A setter returns its error text; the empty string means the value was taken.
  ASSERT_EQ(t.FindField("mesh")->set(*b, Value("Capsule"), ctx), "");
  EXPECT_EQ(b->mesh, PrimitiveMesh::Capsule);
  EXPECT_NE(t.FindField("mesh")->set(*b, Value("Teapot"), ctx), "");
  // `colors` sets those given (alpha may be left out) and keeps the rest.
  ASSERT_EQ(t.FindField("colors")->set(*b, Value::Map{{"_TintColor", Value::List{1, 0, 0}}}, ctx), "");
  EXPECT_EQ(b->material().GetColor("_TintColor"), Color(1, 0, 0, 1));
  EXPECT_EQ(b->material().color(), Color(1, 1, 1, 1));
  EXPECT_NE(t.FindField("colors")->set(*b, Value::Map{{"_Color", Value("red")}}, ctx), "");
  EXPECT_EQ(b->material().color(), Color(1, 1, 1, 1));  // a bad value changes nothing
  const Value all = t.FindField("colors")->get(*b);
  ASSERT_TRUE(all.isMap());
  // The two entries are _Color, which the material had from the start, and the added _TintColor.
  EXPECT_EQ(all.asMap().size(), 2u);
}

TEST(RenderState, ParticlesEmitLiveAndDie) {
  Game game;
  auto* ps = game.CreateObject("Sparks")->AddComponent<ParticleSystem>();
  EXPECT_TRUE(ps->isPlaying());  // plays on awake
  ps->emissionRate = 8;
  ps->startLifetime = 0.5f;
  ps->loop = false;
  ps->duration = 1;
  for (int i = 0; i < 4; ++i) game.Frame(0.125f);
  EXPECT_EQ(ps->particleCount(), 4);  // 8 per second; the first are gone after 0.5 s
  for (int i = 0; i < 4; ++i) game.Frame(0.125f);
  EXPECT_FALSE(ps->isEmitting());  // one-shot: the cycle is over...
  EXPECT_TRUE(ps->isPlaying());    // ...but its particles still live
  for (int i = 0; i < 4; ++i) game.Frame(0.125f);
  // At 1.5 s even a particle born at the end of the 1 s cycle has used up its 0.5 s.
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());

  ps->maxParticles = 10;
  ps->Emit(25);
  EXPECT_EQ(ps->particleCount(), 10);
  ps->Clear();
  EXPECT_EQ(ps->particleCount(), 0);
  ps->loop = true;
  ps->Play();
  game.Frame(0.25f);
  // The new cycle emits 8 × 0.25 = 2 particles.
  EXPECT_EQ(ps->particleCount(), 2);
  ps->Stop();
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_EQ(ps->particleCount(), 2);  // they play out
  game.Frame(0.25f);
  game.Frame(0.25f);
  EXPECT_EQ(ps->particleCount(), 0);
  // Emitting by method name works on a stopped system too.
  EXPECT_TRUE(ps->Invoke("Emit", {Value(3)}));
  EXPECT_EQ(ps->particleCount(), 3);
  EXPECT_TRUE(ps->Invoke("Stop"));
}

TEST(RenderState, LightDefaultsAndEnabled) {
  Game game;
  auto* light = game.CreateObject("Sun")->AddComponent<Light>();
  const ResolveContext ctx;
  // The `type` field hides Component::type(); the type information is still reachable.
  const TypeInfo& info = light->Component::type();
  ASSERT_EQ(info.FindField("lightType")->set(*light, Value("Spot"), ctx), "");
  ASSERT_EQ(info.FindField("intensity")->set(*light, Value(2.5), ctx), "");
  ASSERT_EQ(info.FindField("enabled")->set(*light, Value(false), ctx), "");
  EXPECT_EQ(light->type, LightType::Spot);
  EXPECT_FLOAT_EQ(light->intensity, 2.5f);
  EXPECT_FALSE(light->enabled());
}

}  // namespace
}  // namespace engine::test

namespace engine {
namespace {

TEST(RenderState, ParticlesFlyInTheirConeAndFall) {
  Game game;
  GameObject* go = game.CreateObject("Sparks");
  go->transform()->SetPosition({1, 2, 3});
  go->transform()->SetEulerAngles({0, 90, 0});  // forward is +X
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->playOnAwake = false;
  // The system plays as soon as it is added, so clearing playOnAwake afterwards is not enough;
  // leftovers would spoil the exact count of 200.
  ps->Stop(true);
  ps->startSpeed = 10;
  ps->startLifetime = 10;
  ps->shapeAngle = 20;
  ps->Emit(200);
  ASSERT_EQ(ps->particles().size(), 200u);
  // With speed 10, velocity.x / 10 is the cosine of the angle to +X, and cos 20° is about 0.94. A
  // smaller angle has a larger cosine, hence the lower bound; 1e-4 absorbs rounding.
  const float cosLimit = std::cos(20 * kDeg2Rad) - 1e-4f;
  for (const auto& p : ps->particles()) {
    EXPECT_EQ(p.position, Vector3(1, 2, 3));
    EXPECT_NEAR(Magnitude(p.velocity), 10, 1e-3);
    EXPECT_GE(p.velocity.x / 10, cosLimit);  // within 20° of +X
  }
  // Straight ahead, pulled down by gravity, shrinking and fading with age.
  ps->Clear();
  ps->shapeAngle = 0;
  ps->gravityModifier = 1;
  ps->sizeOverLifetime = 0.5f;
  ps->Emit(1);
  for (int i = 0; i < 30; ++i) game.Frame(1.0f / 60);  // 0.5 s
  const ParticleSystem::Particle& p = ps->particles().at(0);
  EXPECT_NEAR(p.position.x, 1 + 5, 1e-2);
  // The exact drop is about 1.23, so a bound of 1 leaves room for the error of stepping in 1/60 s
  // frames.
  EXPECT_LT(p.position.y, 2 - 1);  // about half of 9.81 × 0.5²
  EXPECT_NEAR(p.position.z, 3, 1e-2);
  // Age 0.5 s of a 10 s lifetime is 0.05, so size shrinks to 0.975 of its start and alpha fades to
  // 0.95.
  EXPECT_NEAR(ps->SizeOf(p), ps->startSize * (1 - 0.5f * 0.05f), 1e-3);
  EXPECT_NEAR(ps->ColorOf(p).w, 0.95f, 1e-3);
}

}  // namespace
}  // namespace engine
