// UI tweens on the generic tween system: they run on unscaled time in a paused game and end
// quietly with their widget.
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTweens.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace engine::test {
namespace {

class UiTweening : public UiTest {
 protected:
  void SetUp() override {
    Load(R"([{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Panel", "components": [{"type": "CanvasGroup"}, {"type": "Image", "color": [1, 0, 0, 1]}]}]}])");
    panel = game.Find("Canvas/Panel");
    // Scaled time stands still from here on, so only tweens marked with SetUpdate(true) can
    // advance.
    game.time().timeScale = 0;
  }
  void Run(float seconds) {
    // The small slack absorbs the rounding that builds up in t, so Run(0.25f) is five frames and
    // not sometimes six.
    for (float t = 0; t < seconds - 1e-4f; t += 0.05f) game.Frame(0.05f);
  }
  GameObject* panel = nullptr;
};

TEST_F(UiTweening, FadesMovesAndPopsRunWhilePaused) {
  auto* group = panel->GetComponent<CanvasGroup>();
  auto* image = panel->GetComponent<Image>();
  auto* rt = panel->GetComponent<RectTransform>();
  UiTweens::Fade(group, 0, 0.5f).SetEase(Ease::Linear).SetUpdate(true);
  UiTweens::Fade(image, 0.2f, 0.5f).SetEase(Ease::Linear).SetUpdate(true);
  UiTweens::AnchorMove(rt, {100, -40}, 0.5f).SetEase(Ease::Linear).SetUpdate(true);
  UiTweens::FillAmount(image, 0.5f, 0.5f).SetUpdate(true);
  UiTweens::ScalePop(panel->transform(), 1.5f, 0.5f).SetUpdate(true);
  // Half of the 0.5 s duration: the linear tweens stand midway, so the image's alpha is 1 - 0.8 /
  // 2 = 0.6, while the pop is at its peak of 1.5. The fill has no linear ease set and is checked
  // only at the end.
  Run(0.25f);
  EXPECT_NEAR(group->alpha, 0.5f, 1e-3f);
  EXPECT_NEAR(image->color.w, 0.6f, 1e-3f);
  EXPECT_NEAR(rt->anchoredPosition.x, 50, 1e-2f);
  EXPECT_NEAR(panel->transform()->localScale().x, 1.5f, 1e-3f);
  // This brings the total to 0.55 s, past the end, so the targets must be met without overshoot
  // and the pop must be back at scale 1.
  Run(0.3f);
  EXPECT_FLOAT_EQ(group->alpha, 0);
  EXPECT_FLOAT_EQ(image->color.w, 0.2f);
  EXPECT_EQ(image->color.x, 1);  // only the alpha moves
  EXPECT_EQ(rt->anchoredPosition, Vector2(100, -40));
  EXPECT_FLOAT_EQ(image->fillAmount(), 0.5f);
  EXPECT_FLOAT_EQ(panel->transform()->localScale().x, 1);
}

TEST_F(UiTweening, AWidgetDestroyedMidFadeEndsItsTweenQuietly) {
  bool completed = false;
  UiTweens::Fade(panel->GetComponent<CanvasGroup>(), 0, 0.5f).SetUpdate(true).OnComplete([&] { completed = true; });
  Run(0.1f);
  game.Destroy(panel);
  // Taken after the destroy, so only lines logged by the later frames count.
  const std::size_t from = Log::NextLineNumber();
  // With the 0.1 s already run this passes the fade's full 0.5 s, so a tween still alive would
  // have completed.
  Run(0.6f);
  EXPECT_FALSE(completed);
  EXPECT_TRUE(Log::LinesSince(from).empty());
}

}  // namespace
}  // namespace engine::test
