// World-space canvases drawn in the 3D pass: where their transform puts them, filled images
// showing their fill, and hidden by what stands in front of them.
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "tests/engine/platform/PlatformTestSupport.h"

namespace engine::test {
namespace {

class WorldCanvasDraw : public WindowTest {
 protected:
  // A 2 m × 1 m green panel at the origin, facing the camera 5 m away (black background),
  // filled from its left half way; a red box, lit from behind the camera, 1 m in front of
  // the panel's left quarter.
  void SetUp() override {
    WindowTest::SetUp();
    if (IsSkipped()) return;
    LoadInline(R"([
      {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -5],
       "components": [{"type": "Camera", "clearFlags": "SolidColor", "backgroundColor": [0, 0, 0, 1]}]},
      {"name": "Panel", "scale": [0.01, 0.01, 0.01],
       "components": [{"type": "Canvas", "renderMode": "WorldSpace"}, {"type": "RectTransform", "sizeDelta": [200, 100]},
                      {"type": "Image", "color": [0, 1, 0, 1], "imageType": "Filled", "fillMethod": "Horizontal"}]},
      {"name": "Sun", "components": [{"type": "Light", "lightType": "Directional"}]},
      {"name": "Box", "position": [-0.6, 0, -1], "scale": [0.5, 0.5, 0.5],
       "components": [{"type": "MeshRenderer", "color": [1, 0, 0, 1]}]}])");
    game_->Find("Panel")->GetComponent<Image>()->SetFillAmount(0.5f);
  }
  Rgb At(Vector3 world) {
    const Vector3 p = Camera::main(*game_)->WorldToScreenPoint(world, Vector2(kWidth, kHeight));
    return PixelAt(shot_, static_cast<int>(p.x), static_cast<int>(p.y));
  }
  // Green pixels of the panel's screen box.
  int GreenPixels() {
    const Vector3 lo = Camera::main(*game_)->WorldToScreenPoint({-1, -0.5f, 0}, Vector2(kWidth, kHeight));
    const Vector3 hi = Camera::main(*game_)->WorldToScreenPoint({1, 0.5f, 0}, Vector2(kWidth, kHeight));
    int n = 0;
    for (int y = static_cast<int>(lo.y); y < static_cast<int>(hi.y); ++y)
      for (int x = static_cast<int>(lo.x); x < static_cast<int>(hi.x); ++x) {
        const Rgb p = PixelAt(shot_, x, y);
        if (p.g > 200 && p.r < 60) ++n;
      }
    return n;
  }
  int PanelPixels() {
    const Vector3 lo = Camera::main(*game_)->WorldToScreenPoint({-1, -0.5f, 0}, Vector2(kWidth, kHeight));
    const Vector3 hi = Camera::main(*game_)->WorldToScreenPoint({1, 0.5f, 0}, Vector2(kWidth, kHeight));
    return (static_cast<int>(hi.x) - static_cast<int>(lo.x)) * (static_cast<int>(hi.y) - static_cast<int>(lo.y));
  }
  RgbaImage shot_;
};

TEST_F(WorldCanvasDraw, HalfFilledImageShowsItsLeftHalfBehindTheBox) {
  Run(2, &shot_);
  const Rgb left = At({-0.25f, 0.25f, 0}), right = At({0.5f, 0, 0}), hidden = At({-0.75f, 0, 0});
  EXPECT_GT(left.g, 200) << "the filled half";
  EXPECT_LT(left.r, 60);
  EXPECT_LT(right.g, 30) << "the unfilled half is not drawn";
  EXPECT_GT(hidden.r, 150) << "the box in front hides the panel";
  EXPECT_LT(hidden.g, 60);
  // With the box behind the panel, the panel is in front of it, and exactly its left half
  // shows (give or take the edge pixels).
  game_->Find("Box")->transform()->SetPosition({-0.6f, 0, 1});
  Run(1, &shot_);
  EXPECT_GT(At({-0.75f, 0, 0}).g, 200);
  EXPECT_LT(At({-0.75f, 0, 0}).r, 60);
  const int panel = PanelPixels(), green = GreenPixels();
  EXPECT_NEAR(green, panel / 2, panel / 50);
}

TEST_F(WorldCanvasDraw, FacesWhereItsTransformTurnsIt) {
  // Turned half a turn about the vertical, the camera sees the panel's back: its left half
  // (the filled one) is now on the camera's right.
  game_->Find("Panel")->transform()->SetEulerAngles({0, 180, 0});
  Run(2, &shot_);
  EXPECT_GT(At({0.5f, 0, 0}).g, 200);
  EXPECT_LT(At({-0.25f, 0.25f, 0}).g, 30);
  // Moved and shrunk: drawn only where it now is.
  game_->Find("Panel")->transform()->SetEulerAngles({0, 0, 0});
  game_->Find("Panel")->transform()->SetPosition({0, 1, 0});
  game_->Find("Panel")->transform()->SetLocalScale({0.005f, 0.005f, 0.005f});
  Run(1, &shot_);
  EXPECT_GT(At({-0.25f, 1, 0}).g, 200);
  EXPECT_LT(At({-0.25f, 0.25f, 0}).g, 30);
}

}  // namespace
}  // namespace engine::test
