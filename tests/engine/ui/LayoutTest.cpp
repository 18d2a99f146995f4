// Layout: boxes from anchors, pivots, offsets and scale, through the canvas scaler, for
// several screen sizes.
#include <cmath>

#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace engine::test {
namespace {

void ExpectRect(const Rect& got, const Rect& want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 0.01f) << what;
  EXPECT_NEAR(got.y, want.y, 0.01f) << what;
  EXPECT_NEAR(got.width, want.width, 0.01f) << what;
  EXPECT_NEAR(got.height, want.height, 0.01f) << what;
}

class Layout : public UiTest {
 protected:
  // Loads a fresh scene with the given match spliced into the JSON, so a test may call it once per
  // case; pointers from an earlier Get are stale afterwards. Corner pins its top-right pivot to
  // the canvas's top-right corner, Frame stretches with the canvas, and Badge hangs below Plain,
  // which has no RectTransform.
  void LoadHud(float match) {
    Load(Str(R"([{"name": "Canvas", "components": [
        {"type": "Canvas"},
        {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [800, 600],
         "matchWidthOrHeight": )",
             match, R"(}],
      "children": [
        {"name": "Corner", "components": [{"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1],
            "pivot": [1, 1], "anchoredPosition": [-10, -20], "sizeDelta": [200, 50]}, {"type": "Image"}]},
        {"name": "Frame", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
            "sizeDelta": [-20, -20]}],
         "children": [
           {"name": "Plain", "children": [
             {"name": "Badge", "scale": [2, 2, 1], "components": [{"type": "RectTransform", "sizeDelta": [10, 10],
                 "anchoredPosition": [5, 0]}]}]}]}]}])"));
  }
};

TEST_F(Layout, ScalerFitsTheReferenceResolutionForEachScreenSize) {
  struct Case {
    int w, h;
    float match, factor;
  };
  // With the 800×600 reference, 1280×720 gives 1280/800 = 1.6 across and 720/600 = 1.2 up, so
  // match picks between two different ratios. In the last two rows both axes agree, so match must
  // make no difference.
  const Case cases[] = {
      {1280, 720, 0.0f, 1.6f},                    // width decides
      {1280, 720, 1.0f, 1.2f},                    // height decides
      {1280, 720, 0.5f, std::sqrt(1.6f * 1.2f)},  // halfway in log space: the geometric mean
      {1600, 1200, 0.5f, 2.0f},
      {800, 600, 0.3f, 1.0f},
  };
  for (const Case& c : cases) {
    LoadHud(c.match);
    // The resize comes after the load, so the boxes must follow a screen that changes under a
    // scene already in place.
    ASSERT_TRUE(game.Require<Screen>().Resize(c.w, c.h));
    const std::string what = Str(c.w, "x", c.h, " match ", c.match);
    const float f = c.factor, W = static_cast<float>(c.w), H = static_cast<float>(c.h);
    EXPECT_NEAR(Get<Canvas>("Canvas")->scaleFactor(), f, 1e-4f) << what;
    ExpectRect(Get<RectTransform>("Canvas")->screenRect(), Rect(0, 0, W, H), what + " canvas");
    // The pivot lands at (W - 10f, H - 20f) and the box reaches left and down from it. At 1280×720
    // with factor 1.6 that is x = 1280 - 336 = 944, y = 720 - 112 = 608, size 320×80.
    ExpectRect(Get<RectTransform>("Canvas/Corner")->screenRect(), Rect(W - 210 * f, H - 70 * f, 200 * f, 50 * f),
               what + " corner");
    // With stretched anchors sizeDelta adds to the parent's size, so -20 takes 10 units off each
    // side.
    ExpectRect(Get<RectTransform>("Canvas/Frame")->screenRect(), Rect(10 * f, 10 * f, W - 20 * f, H - 20 * f),
               what + " frame");
    // Through an object without a RectTransform; the object's scale doubles the box
    // around its pivot (the offset is in the parent's units, unscaled).
    const Vector2 centre(W / 2 + 5 * f, H / 2);
    // For 1280×720 at factor 1.6 the centre is (648, 360): the offset of 5 gives 8 pixels, not 16.
    // The 10-unit box becomes 32 pixels wide, from (632, 344).
    ExpectRect(Get<RectTransform>("Canvas/Frame/Plain/Badge")->screenRect(),
               Rect(centre.x - 10 * f, centre.y - 10 * f, 20 * f, 20 * f), what + " badge");
  }
}

TEST_F(Layout, LocalRectAndCornersFollowThePivot) {
  LoadHud(0);
  // At the reference size the factor is 1, so the numbers below are plain canvas units.
  game.Require<Screen>().Resize(800, 600);
  auto* corner = Get<RectTransform>("Canvas/Corner");
  // rect() is measured from the object's own pivot: a pivot at the top right puts the whole box at
  // negative coordinates, and Frame's central pivot gives minus half of 780×580.
  EXPECT_EQ(corner->rect(), Rect(-200, -50, 200, 50));
  EXPECT_EQ(Get<RectTransform>("Canvas/Frame")->rect(), Rect(-390, -290, 780, 580));
  std::array<Vector3, 4> c;
  corner->GetWorldCorners(c);
  // Corner 0 is the bottom left and corner 2 the top right. The pivot sits at (800 - 10, 600 - 20)
  // = (790, 580), and the box reaches 200 left and 50 down from it.
  EXPECT_EQ(c[0], Vector3(590, 530, 0));
  EXPECT_EQ(c[2], Vector3(790, 580, 0));
}

TEST_F(Layout, DegenerateScalerSettingsKeepAUsableFactor) {
  struct Case {
    const char* scaler;
    float factor;
  };
  // These run at 1280×720, so a 640×720 reference gives ratios 2 and 1. A match of 7 acts as 1 and
  // takes the height; Expand takes the smaller ratio, Shrink the larger. A zero reference width,
  // or a constant factor of zero or less, falls back to 1.
  const Case cases[] = {
      {R"("uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [0, 600])", 1.0f},
      {R"("uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [640, 720], "matchWidthOrHeight": 7)", 1.0f},
      {R"("uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [640, 720], "screenMatchMode": "Expand")", 1.0f},
      {R"("uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [640, 720], "screenMatchMode": "Shrink")", 2.0f},
      {R"("uiScaleMode": "ConstantPixelSize", "scaleFactor": 0)", 1.0f},
      {R"("uiScaleMode": "ConstantPixelSize", "scaleFactor": -2)", 1.0f},
      {R"("uiScaleMode": "ConstantPixelSize", "scaleFactor": 1.5)", 1.5f},
  };
  for (const Case& c : cases) {
    // Load also asserts that the content reported no errors, so odd settings must load quietly as
    // well as give a usable factor.
    Load(Str(R"([{"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "CanvasScaler", )", c.scaler, "}]}]"));
    EXPECT_FLOAT_EQ(Get<Canvas>("Canvas")->scaleFactor(), c.factor) << c.scaler;
  }
}

TEST_F(Layout, ScreenRefusesNonPositiveSizes) {
  // Echo is a static setting, not part of this fixture's game, so it has to be switched back on
  // before the test ends.
  Log::SetEcho(false);
  EXPECT_FALSE(game.Require<Screen>().Resize(0, 720));
  EXPECT_FALSE(game.Require<Screen>().Resize(1280, -1));
  Log::SetEcho(true);
  // A refused size leaves the old one standing in both dimensions, even when only one was bad.
  EXPECT_EQ(Screen::width(), 1280);
  EXPECT_EQ(Screen::height(), 720);
  Screen::SetResolution(640, 480);
  EXPECT_EQ(game.Require<Screen>().size(), Vector2(640, 480));
}

TEST_F(Layout, WidgetsGetARectTransformWhenContentLeavesItOut) {
  Load(R"([{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "Img", "components": [{"type": "Image"}]}]}])");
  auto* rt = Get<RectTransform>("Canvas/Img");
  ASSERT_TRUE(rt);
  // With no scaler the factor is 1, so x = (1280 - 100) / 2 = 590 and y = (720 - 100) / 2 = 310.
  EXPECT_EQ(rt->screenRect(), Rect(590, 310, 100, 100));  // 100×100 in the middle
  EXPECT_EQ(game.Find("Canvas/Img")->GetComponents<RectTransform>().size(), 1u);
}

}  // namespace
}  // namespace engine::test
