// The RenderTest scene drawn for real and probed at known points: the coloured boxes where the
// camera projects them, the transparent veil blended over the green box, the world label, the
// Chinese title, the half-filled sprite image and the canvas group's alpha.
#include <algorithm>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/engine/platform/PlatformTestSupport.h"

namespace engine::test {
namespace {

class RenderScene : public WindowTest {
 protected:
  // Where the camera puts a world point on the screen.
  Vector2 Project(Vector3 world) {
    const Vector3 p = Camera::main(*game_)->WorldToScreenPoint(world, Vector2(kWidth, kHeight));
    return {p.x, p.y};
  }
  Rgb At(Vector2 p) { return PixelAt(shot_, static_cast<int>(p.x), static_cast<int>(p.y)); }
  RgbaImage shot_;
};

const Rgb kBackground{26, 26, 31};  // the camera's clear colour (0.1, 0.1, 0.12)

TEST_F(RenderScene, BoxesVeilAndLabelAppearWhereTheCameraPutsThem) {
  LoadScene("RenderTest");
  Run(3, &shot_);
  if (const char* dir = std::getenv("TOVAK_TEST_SHOTS")) {
    std::string error;
    EXPECT_TRUE(WritePngFile(std::filesystem::path(dir) / "RenderTest.png", shot_, error)) << error;
  }
  ASSERT_EQ(shot_.width, kWidth);
  ASSERT_EQ(shot_.height, kHeight);

  // Upper part of each box (the veil covers the lower middle): one strong channel.
  struct Probe {
    const char* name;
    Vector3 world;
    int channel;  // 0 red, 1 green, 2 blue
  };
  const Probe boxes[] = {{"red", {-3, 0.4f, -0.75f}, 0}, {"green", {0, 0.5f, -0.75f}, 1}, {"blue", {3, 0.4f, -0.75f}, 2}};
  for (const Probe& b : boxes) {
    const Rgb p = At(Project(b.world));
    const int c[3] = {p.r, p.g, p.b};
    EXPECT_GT(c[b.channel], 150) << b.name << " box at " << Project(b.world).x << "," << Project(b.world).y;
    for (int k = 0; k < 3; ++k) {
      if (k != b.channel) {
        EXPECT_LT(c[k], 40) << b.name << " box, channel " << k;
      }
    }
  }
  // Between the boxes: the clear colour.
  const Rgb gap = At(Project({-1.5f, 0.4f, 0}));
  EXPECT_NEAR(gap.r, kBackground.r, 6);
  EXPECT_NEAR(gap.b, kBackground.b, 6);
  // The half-transparent white veil over the green box: green shows through, red and blue rise.
  const Rgb veiled = At(Project({0, -0.5f, -1}));
  EXPECT_GT(veiled.g, 150);
  EXPECT_GT(veiled.r, 80);
  EXPECT_LT(veiled.r, 220);
  // The veil over the background beside the box: grey, half way between white and the clear colour.
  const Rgb veilOnly = At(Project({-1.1f, -0.5f, -1}));
  EXPECT_GT(veilOnly.r, 80);
  EXPECT_LT(veilOnly.r, 220);
  EXPECT_NEAR(veilOnly.r, veilOnly.g, 8);
  // The yellow world label above the green box.
  const Vector2 label = Project({0, 2.2f, 0});
  int yellow = 0;
  for (int y = static_cast<int>(label.y) - 20; y < static_cast<int>(label.y) + 20; ++y)
    for (int x = static_cast<int>(label.x) - 60; x < static_cast<int>(label.x) + 60; ++x) {
      const Rgb p = PixelAt(shot_, x, y);
      if (p.r > 150 && p.g > 150 && p.b < 80) ++yellow;
    }
  EXPECT_GT(yellow, 100);
}

TEST_F(RenderScene, CanvasTextFillImageAndGroupAlpha) {
  LoadScene("RenderTest");
  Run(3, &shot_);
  // The Chinese title: its box (40, 600, 600 × 80) holds white ink, the band beside it none.
  EXPECT_GT(CountDiffering(shot_, 40, 600, 600, 80, kBackground), 2000);
  EXPECT_EQ(CountDiffering(shot_, 700, 600, 200, 80, kBackground), 0);
  // The fill image (900, 40, 320 × 80) filled half from the left: the sprite's orange, then nothing.
  const Rgb filled = PixelAt(shot_, 900 + 80, 80);
  EXPECT_GT(filled.r, 230);
  EXPECT_NEAR(filled.g, 140, 12);
  EXPECT_LT(filled.b, 20);
  const Rgb empty = PixelAt(shot_, 900 + 240, 80);
  EXPECT_NEAR(empty.r, kBackground.r, 6);
  EXPECT_NEAR(empty.g, kBackground.g, 6);
  // The blue swatch under a canvas group of alpha 0.5: half blue over the clear colour.
  const Rgb swatch = PixelAt(shot_, 140, 80);
  EXPECT_NEAR(swatch.b, (255 + kBackground.b) / 2, 8);
  EXPECT_NEAR(swatch.r, kBackground.r / 2, 6);

  // Changing the fill amount shows at once in the next frame.
  game_->Find("Canvas/Fill")->GetComponent<Image>()->SetFillAmount(1);
  Run(1, &shot_);
  EXPECT_GT(PixelAt(shot_, 900 + 240, 80).r, 230);
}

TEST_F(RenderScene, ChineseTextsDrawTheirOwnGlyphs) {
  // Two strings of the same length give different ink: real glyphs, not the same box for each.
  LoadScene("RenderTest");
  Text* title = game_->Find("Canvas/Title")->GetComponent<Text>();
  auto ink = [&](const char* s) {
    title->text = s;
    RgbaImage img;
    Run(1, &img);
    std::vector<bool> mask;
    for (int y = 600; y < 680; ++y)
      for (int x = 40; x < 640; ++x) {
        const Rgb p = PixelAt(img, x, y);
        mask.push_back(p.r > 128);
      }
    return mask;
  };
  const std::vector<bool> a = ink("中文"), b = ink("测试"), none = ink("");
  int differing = 0, inkA = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    differing += a[i] != b[i];
    inkA += a[i];
  }
  EXPECT_GT(inkA, 300);
  EXPECT_GT(differing, 200);
  EXPECT_EQ(std::count(none.begin(), none.end(), true), 0);
  for (char32_t cp : {U'中', U'文', U'测', U'试'}) EXPECT_TRUE(app_->fonts().Metrics(cp, 24).provided) << static_cast<int>(cp);
}

TEST_F(RenderScene, NoCameraClearsAndSaysSoOnce) {
  LoadInline(R"([{"name": "Box", "components": [{"type": "MeshRenderer", "color": [1, 0, 0, 1]}]}])");
  const std::size_t from = Log::NextLineNumber();
  RgbaImage img;
  Run(3, &img);
  EXPECT_EQ(CountDiffering(img, 0, 0, kWidth, kHeight, Rgb{0, 0, 0}, 2), 0);
  int lines = 0;
  for (const std::string& l : Log::LinesSince(from)) lines += l.find("no enabled Camera") != std::string::npos;
  EXPECT_EQ(lines, 1);
}

}  // namespace
}  // namespace engine::test

namespace engine::test {
namespace {

TEST_F(WindowTest, DirectionalLightLightsTheFacesItFaces) {
  // A light shining straight down (pitch 90) on a box seen from above and in front: the top
  // face is lit, the front face only by the ambient light.
  LoadInline(R"([
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 3, -4], "rotation": [35, 0, 0],
     "components": [{"type": "Camera", "clearFlags": "SolidColor", "backgroundColor": [0, 0, 0, 1]}]},
    {"name": "Sun", "rotation": [90, 0, 0], "components": [{"type": "Light", "lightType": "Directional"}]},
    {"name": "Box", "scale": [2, 2, 2], "components": [{"type": "MeshRenderer", "color": [1, 1, 1, 1]}]}])");
  auto screen = [&](Vector3 w) {
    const Vector3 p = Camera::main(*game_)->WorldToScreenPoint(w, Vector2(kWidth, kHeight));
    return Vector2(p.x, p.y);
  };
  RgbaImage img;
  Run(1, &img);
  const Vector2 top = screen({0, 1, 0}), front = screen({0, 0, -1});
  const Rgb lit = PixelAt(img, int(top.x), int(top.y)), dim = PixelAt(img, int(front.x), int(front.y));
  EXPECT_GT(lit.r, 240);
  EXPECT_NEAR(dim.r, 0.32 * 255, 12) << "ambient only";
  // Shining along +Z, from behind the camera: the front face is lit and the top only by ambient.
  game_->Find("Sun")->transform()->SetEulerAngles({0, 0, 0});
  Run(1, &img);
  EXPECT_GT(PixelAt(img, int(front.x), int(front.y)).r, 240);
  EXPECT_NEAR(PixelAt(img, int(top.x), int(top.y)).r, 0.32 * 255, 12);
  // Shining along -Z, towards the camera: the front face is in its own shadow.
  game_->Find("Sun")->transform()->SetEulerAngles({0, 180, 0});
  Run(1, &img);
  EXPECT_NEAR(PixelAt(img, int(front.x), int(front.y)).r, 0.32 * 255, 12);
}

}  // namespace
}  // namespace engine::test

namespace engine::test {
namespace {

TEST_F(WindowTest, ParticlesAreDrawnWhereTheyFlyAndGoWhenTheyDie) {
  // Sparks shot straight at the camera's view centre (cone 0) from 4 m in front of it; a
  // blended red puff off to the left. Black background: any lit pixel is a particle.
  LoadInline(R"([
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -5],
     "components": [{"type": "Camera", "clearFlags": "SolidColor", "backgroundColor": [0, 0, 0, 1]}]},
    {"name": "Sparks", "position": [0, 0, 0], "rotation": [0, 90, 0],
     "components": [{"type": "ParticleSystem", "playOnAwake": false, "startLifetime": 0.5, "startSpeed": 0,
                     "startSize": 0.5, "startColor": [1, 0.8, 0.2, 1], "shapeAngle": 0, "additive": true,
                     "fadeOut": false}]},
    {"name": "Puff", "position": [-1.5, 0, 0],
     "components": [{"type": "ParticleSystem", "playOnAwake": false, "startLifetime": 0.5, "startSpeed": 0,
                     "startSize": 0.6, "startColor": [1, 0, 0, 1], "fadeOut": false}]}])");
  RgbaImage img;
  Run(1, &img);
  EXPECT_EQ(CountDiffering(img, 0, 0, kWidth, kHeight, Rgb{0, 0, 0}, 8), 0) << "nothing emitted yet";

  game_->Find("Sparks")->GetComponent<ParticleSystem>()->Emit(5);
  game_->Find("Puff")->GetComponent<ParticleSystem>()->Emit(1);
  Run(1, &img);
  auto screen = [&](Vector3 w) {
    const Vector3 p = Camera::main(*game_)->WorldToScreenPoint(w, Vector2(kWidth, kHeight));
    return Vector2(p.x, p.y);
  };
  const Vector2 spark = screen({0, 0, 0}), puff = screen({-1.5f, 0, 0});
  const Rgb s = PixelAt(img, int(spark.x), int(spark.y)), p = PixelAt(img, int(puff.x), int(puff.y));
  EXPECT_GT(s.r, 200);
  EXPECT_GT(s.g, 150);
  EXPECT_GT(p.r, 200);
  EXPECT_LT(p.g, 30);
  EXPECT_GT(app_->scene().stats().particles, 0);

  Run(40, &img);  // 0.66 s: every particle has died
  EXPECT_EQ(CountDiffering(img, 0, 0, kWidth, kHeight, Rgb{0, 0, 0}, 8), 0);
}

}  // namespace
}  // namespace engine::test
