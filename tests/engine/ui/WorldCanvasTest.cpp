// World-space canvases: their boxes in their own plane, the matrix into the world, which
// canvases the world pass draws and in what order, and their absence from the screen UI.
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace engine::test {
namespace {

void ExpectRect(const Rect& got, const Rect& want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
  EXPECT_NEAR(got.width, want.width, 1e-3f) << what;
  EXPECT_NEAR(got.height, want.height, 1e-3f) << what;
}

void ExpectNear(Vector3 got, Vector3 want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
  EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

class WorldCanvas : public UiTest {};

// A 200 × 50 panel standing on its bottom edge (pivot at the bottom middle), one unit per
// centimetre, turned a quarter to the right; a CanvasScaler there must not scale it.
const char* kPanel = R"([{"name": "Panel", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [0.01, 0.01, 0.01],
  "components": [{"type": "Canvas", "renderMode": "WorldSpace"},
                 {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [100, 100]},
                 {"type": "RectTransform", "pivot": [0.5, 0], "sizeDelta": [200, 50]},
                 {"type": "Image", "color": [0, 0, 0, 1]}],
  "children": [
    {"name": "Fill", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
        "sizeDelta": [-20, -20]}, {"type": "Image", "imageType": "Filled", "fillMethod": "Horizontal"}],
     "children": [
       {"name": "Label", "scale": [2, 2, 1], "components": [{"type": "RectTransform", "pivot": [0, 0],
           "anchorMin": [0, 0], "anchorMax": [0, 0], "sizeDelta": [40, 10]}, {"type": "Text", "text": "x"}]}]},
    {"name": "Faded", "components": [{"type": "CanvasGroup", "alpha": 0.5}],
     "children": [{"name": "Dot", "components": [{"type": "RectTransform", "sizeDelta": [4, 4]}, {"type": "Image"}]}]},
    {"name": "Off", "active": false, "components": [{"type": "Image"}]},
    {"name": "Hidden", "components": [{"type": "Canvas", "enabled": false}],
     "children": [{"name": "Under", "components": [{"type": "Image"}]}]},
    {"name": "Unticked", "components": [{"type": "Image", "enabled": false}]}]}])";

TEST_F(WorldCanvas, LaysOutInItsOwnPlaneSizedByItsTransform) {
  Load(kPanel);
  const Canvas* canvas = Get<Canvas>("Panel");
  ASSERT_TRUE(canvas);
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1);
  ExpectRect(canvas->planeRect(), Rect(-100, 0, 200, 50), "panel");

  // The plane's corners land where the transform puts them: 2 m wide across the turned x
  // axis (now world -z), half a metre up.
  const Matrix4x4 m = canvas->planeToWorld();
  auto world = [&](float x, float y) { return Vector3(m * Vector4(x, y, 0, 1)); };
  ExpectNear(world(0, 0), {1, 2, 3}, "pivot");
  ExpectNear(world(100, 50), {1, 2.5f, 2}, "top right");
  ExpectNear(world(-100, 0), {1, 2, 4}, "bottom left");

  std::vector<WorldUiItem> items;
  canvas->BuildWorldLayout(items);
  struct Want {
    const char* path;
    Rect rect;
    float scale, alpha;
  };
  // Hierarchy order; inactive objects, disabled graphics and a disabled nested canvas's
  // subtree are left out.
  const Want want[] = {{"Panel", Rect(-100, 0, 200, 50), 1, 1},
                       {"Panel/Fill", Rect(-90, 10, 180, 30), 1, 1},
                       {"Panel/Fill/Label", Rect(-90, 10, 80, 20), 2, 1},
                       {"Panel/Faded/Dot", Rect(-2, 23, 4, 4), 1, 0.5f}};
  ASSERT_EQ(items.size(), std::size(want));
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i].graphic->gameObject()->path(), want[i].path);
    ExpectRect(items[i].rect, want[i].rect, want[i].path);
    EXPECT_FLOAT_EQ(items[i].scale.y, want[i].scale) << want[i].path;
    EXPECT_FLOAT_EQ(items[i].alpha, want[i].alpha) << want[i].path;
  }
}

TEST_F(WorldCanvas, StaysOutOfTheScreenUiAndCatchesNoPointer) {
  // Without the exclusion the world canvas would be laid over the whole screen.
  Load(Str(R"([{"name": "Hud", "components": [{"type": "Canvas"}], "children": [
                 {"name": "Button", "components": [)", Box(0, 0, 100, 100), R"(, {"type": "Image"}]}]},
               {"name": "Bar", "components": [{"type": "Canvas", "renderMode": "WorldSpace"},
                 {"type": "RectTransform", "sizeDelta": [5000, 5000]}, {"type": "Image"}]}])"));
  EventSystem& events = game.Require<EventSystem>();
  const std::vector<UiDrawItem>& items = events.BuildDrawList();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].graphic->gameObject()->name(), "Button");
  EXPECT_EQ(events.Raycast({50, 50}), game.Find("Hud/Button"));
  EXPECT_EQ(events.Raycast({640, 360}), nullptr);
}

TEST_F(WorldCanvas, WorldPassListsRootWorldCanvasesFarToNearThenBySortingOrder) {
  // A bar's fill (sorting order 1) and background share a place: the fill is drawn after
  // it, however the two woke; a nearer panel is drawn after both whatever its order.
  Load(R"([{"name": "Near", "position": [0, 0, 2], "components": [{"type": "Canvas", "renderMode": "WorldSpace"}],
             "children": [{"name": "Nested", "components": [{"type": "Canvas", "renderMode": "WorldSpace"}]}]},
           {"name": "FarFill", "position": [0, 0, 9], "components": [{"type": "Canvas", "renderMode": "WorldSpace",
             "sortingOrder": 1}]},
           {"name": "FarBack", "position": [0, 0, 9], "components": [{"type": "Canvas", "renderMode": "WorldSpace"}]},
           {"name": "Holder", "children": [{"name": "Asleep", "active": false,
             "components": [{"type": "Canvas", "renderMode": "WorldSpace", "sortingOrder": -5}]}]},
           {"name": "Off", "components": [{"type": "Canvas", "renderMode": "WorldSpace", "enabled": false}]},
           {"name": "Hud", "components": [{"type": "Canvas"}]}])");
  auto names = [&](Vector3 eye) {
    std::vector<std::string> out;
    for (const Canvas* c : game.Require<WorldCanvases>().InDrawOrder(eye)) out.push_back(c->gameObject()->name());
    return out;
  };
  EXPECT_EQ(names({0, 0, 0}), (std::vector<std::string>{"FarBack", "FarFill", "Near"}));
  EXPECT_EQ(names({0, 0, 12}), (std::vector<std::string>{"Near", "FarBack", "FarFill"}));
  // A canvas that wakes later joins the pass; a destroyed one leaves it.
  game.Find("Holder")->transform()->GetChild(0)->gameObject()->SetActive(true);
  game.Destroy(game.Find("FarFill"));
  game.Frame(1.0f / 60);
  EXPECT_EQ(names({0, 0, 1}), (std::vector<std::string>{"FarBack", "Asleep", "Near"}));
}

}  // namespace
}  // namespace engine::test
