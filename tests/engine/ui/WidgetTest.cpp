// Value widgets: slider ranges and rounding, toggles and groups, scroll rect bounds and
// normalised position, scrollbar steps; bindings that pass the widget's value.
#include <cmath>
#include <limits>

#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/UiScenario.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace engine::test {
namespace {

class Widgets : public UiTest {
 protected:
  // Builds a slider 200 pixels wide from x = 100, with the given JSON fields spliced in, and binds
  // its changes to the Receiver's SetLevel. Each call replaces the scene, so the Slider from an
  // earlier call must not be used again.
  Slider* LoadSlider(const std::string& fields) {
    Load(Str(
        R"([{"name": "Game", "components": [{"type": "Receiver"}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Volume", "components": [)",
        Box(100, 100, 200, 20), R"(, {"type": "Image"}, {"type": "Slider", )", fields,
        R"(, "onValueChanged": [{"target": {"ref": "Game"}, "component": "Receiver", "method": "SetLevel"}]}]}]}])"));
    return Get<Slider>("Canvas/Volume");
  }
};

TEST_F(Widgets, SliderKeepsItsValueInRangeAndWhole) {
  struct Case {
    float min, max;
    bool whole;
    float set, expect;
  };
  // Halves round to the even neighbour: 3.5 gives 4 but 2.5 gives 2. A range written backwards, 10
  // to 0, still limits values to 0..10. In the last row 0.5 is already in range and stays
  // unrounded, since rounding would take it outside.
  const Case cases[] = {
      {0, 10, false, 12, 10},         {0, 10, false, -3, 0},   {0, 10, false, 3.3f, 3.3f}, {0, 10, true, 3.5f, 4},
      {0, 10, true, 2.5f, 2},         {0, 10, true, 9.7f, 10}, {10, 0, false, 12, 10},     {10, 0, false, 4, 4},
      {0.2f, 0.8f, true, 0.5f, 0.5f},  // no whole number inside: the clamp wins
  };
  for (const Case& c : cases) {
    Slider* s = LoadSlider(
        Str(R"("minValue": )", c.min, R"(, "maxValue": )", c.max, R"(, "wholeNumbers": )", c.whole ? "true" : "false"));
    s->SetValue(c.set);
    EXPECT_FLOAT_EQ(s->value(), c.expect) << c.min << ".." << c.max << " set " << c.set;
  }
}

TEST_F(Widgets, SliderRangeAndValueMayComeInAnyOrder) {
  // The value is written before the range that makes it valid.
  Slider* s = LoadSlider(R"("value": 7, "maxValue": 20, "minValue": 5)");
  EXPECT_FLOAT_EQ(s->value(), 7);
  // -1 is the Receiver's starting level, so it shows that SetLevel has not been called.
  EXPECT_FLOAT_EQ(Get<Receiver>("Game")->level, -1);  // loading fires nothing
  s->SetMaxValue(6);                                  // shrinking the range moves the value and says so
  EXPECT_FLOAT_EQ(s->value(), 6);
  EXPECT_FLOAT_EQ(Get<Receiver>("Game")->level, 6);
  Log::SetEcho(false);
  // NaN fails every ordered comparison and could slip through a plain range check; the slider must
  // keep its old value instead.
  s->SetValue(std::numeric_limits<float>::quiet_NaN());
  Log::SetEcho(true);
  EXPECT_FLOAT_EQ(s->value(), 6);
}

TEST_F(Widgets, SliderFollowsThePointerAndReportsChanges) {
  Slider* s = LoadSlider(R"("minValue": 0, "maxValue": 10, "wholeNumbers": true)");
  auto& es = game.Require<EventSystem>();
  // The pointer has to work in a paused game, and no frame is run between the events.
  game.time().timeScale = 0;
  es.PointerDown({150, 110});  // a quarter along: 2.5 rounds to 2
  EXPECT_FLOAT_EQ(s->value(), 2);
  // (290 - 100) / 200 of the range is 9.5, which rounds to 10.
  es.PointerMove({290, 110});
  // The pointer has left the slider's box, but the press began on it, so it goes on driving the
  // value, held at the maximum.
  es.PointerMove({400, 110});  // past the end
  es.PointerUp({400, 110});
  EXPECT_FLOAT_EQ(s->value(), 10);
  EXPECT_FLOAT_EQ(Get<Receiver>("Game")->level, 10);
  s->interactable = false;
  // The left edge stands for 0, so a slider that still reacted would drop from 10.
  es.Click({100, 110});
  EXPECT_FLOAT_EQ(s->value(), 10);
}

TEST_F(Widgets, TogglesFlipAndAGroupKeepsOneOn) {
  // Makes the JSON of one 50×50 toggle at the given x. The toggles all join the group on Canvas
  // and report to the same Receiver flag.
  auto toggle = [](const char* name, float x, bool on) {
    return Str(R"({"name": ")", name, R"(", "components": [)", Box(x, 0, 50, 50), R"(, {"type": "Image"},
        {"type": "Toggle", "isOn": )",
               on ? "true" : "false", R"(, "group": {"ref": "Canvas"}, "onValueChanged": [
          {"target": {"ref": "Game"}, "component": "Receiver", "method": "SetFlag"}]}]})");
  };
  Load(Str(R"([{"name": "Game", "components": [{"type": "Receiver"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "ToggleGroup"}], "children": [)",
           toggle("Easy", 0, true), ",", toggle("Hard", 100, false), "]}]"));
  auto* easy = Get<Toggle>("Canvas/Easy");
  auto* hard = Get<Toggle>("Canvas/Hard");
  EXPECT_EQ(ClickUiPath(game, "Canvas/Hard"), "");
  EXPECT_TRUE(hard->isOn());
  EXPECT_FALSE(easy->isOn());
  EXPECT_EQ(ClickUiPath(game, "Canvas/Hard"), "");  // the one on stays on: no switching off
  EXPECT_TRUE(hard->isOn());
  Get<ToggleGroup>("Canvas")->allowSwitchOff = true;
  auto* r = Get<Receiver>("Game");
  // Set by hand, so that the false read below can only come from this click's binding and not from
  // an earlier flip.
  r->flag = true;
  EXPECT_EQ(ClickUiPath(game, "Canvas/Hard"), "");
  EXPECT_FALSE(hard->isOn());
  EXPECT_FALSE(r->flag);  // the binding got the new isOn
}

class Scroll : public UiTest {
 protected:
  // A 200×200 viewport over 400×600 content that starts with its top-left corner in view.
  void SetUp() override {
    Load(Str(R"([{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "View", "components": [)",
             Box(100, 100, 200, 200), R"(, {"type": "Image"},
          {"type": "ScrollRect", "content": {"ref": "Canvas/View/Content"}, "verticalScrollbar": {"ref": "Canvas/Bar"}}],
       "children": [{"name": "Content", "components": [)",
             Box(0, -400, 400, 600), R"(]}]},
      {"name": "Bar", "components": [)",
             Box(300, 100, 20, 200), R"(, {"type": "Image"},
          {"type": "Scrollbar", "direction": "BottomToTop"}]}]}])"));
    // Looked up once the scene is loaded; both pointers hold only while that scene stands.
    view = Get<ScrollRect>("Canvas/View");
    content = Get<RectTransform>("Canvas/View/Content");
  }
  ScrollRect* view = nullptr;
  RectTransform* content = nullptr;
};

TEST_F(Scroll, NormalizedPositionMapsContentEdgesToZeroAndOne) {
  EXPECT_EQ(view->normalizedPosition(), Vector2(0, 1));  // left edge, top edge in view
  // The content can travel 400 - 200 = 200 across and 600 - 200 = 400 up. Position 0 on the
  // vertical axis is the bottom edge, where y is 0, and 1 is the top, where y is -400; so 0.25
  // gives y = -100.
  view->SetNormalizedPosition({1, 0});
  EXPECT_EQ(content->anchoredPosition, Vector2(-200, 0));
  view->SetNormalizedPosition({0.5f, 0.25f});
  EXPECT_EQ(content->anchoredPosition, Vector2(-100, -100));
  view->SetNormalizedPosition({3, -1});  // clamped
  EXPECT_EQ(view->normalizedPosition(), Vector2(1, 0));
}

TEST_F(Scroll, DraggingAndTheWheelStopAtTheContentEdges) {
  struct Case {
    Vector2 drag;
    Vector2 expect;
  };
  // Each expected position is the start (0, -400) plus the drag, held to x in -200..0 and y in
  // -400..0. The third row would reach (80, -490) and is stopped on both axes at once.
  const Case cases[] = {
      {{-50, 30}, {-50, -370}},   // inside the bounds: follows the pointer
      {{-500, 0}, {-200, -400}},  // past the right edge
      {{80, -90}, {0, -400}},     // past the left and top edges
      {{0, 1000}, {0, 0}},        // past the bottom edge
  };
  auto& es = game.Require<EventSystem>();
  for (const Case& c : cases) {
    // Every case starts from the same place, or the clamped end of one would shift the next.
    content->anchoredPosition = Vector2(0, -400);
    const Vector2 from(200, 200);
    es.PointerDown(from);
    // Two moves make up the drag, so the limits also have to hold when the content is already at
    // an edge as the pointer goes on.
    es.PointerMove(from + c.drag * 0.5f);
    es.PointerMove(from + c.drag);
    es.PointerUp(from + c.drag);
    EXPECT_EQ(content->anchoredPosition, c.expect) << c.drag.x << "," << c.drag.y;
  }
  content->anchoredPosition = Vector2(0, -400);
  es.Scroll({200, 200}, {0, -3});  // wheel down: the content moves up
  EXPECT_EQ(content->anchoredPosition, Vector2(0, -397));
}

TEST_F(Scroll, ContentSmallerThanTheViewStaysPut) {
  content->sizeDelta = Vector2(100, 100);
  content->anchoredPosition = Vector2(10, 10);
  // With 100×100 content in a 200×200 view there is nothing to scroll, so even a large move brings
  // it back to the corner, and the normalised position must still be a finite number.
  view->MoveContent({500, 500});
  EXPECT_EQ(content->anchoredPosition, Vector2(0, 0));  // its pivot corner on the view's
  EXPECT_EQ(view->normalizedPosition(), Vector2(0, 0));
}

TEST_F(Scroll, TheScrollbarFollowsAndDrivesTheList) {
  auto* bar = Get<Scrollbar>("Canvas/Bar");
  view->SetNormalizedPosition({0, 0.5f});
  EXPECT_FLOAT_EQ(bar->value(), 0.5f);
  // The handle's size is the share of the content in view, 200 of 600.
  EXPECT_NEAR(bar->size(), 200.0f / 600.0f, 1e-6f);
  bar->SetValue(0);
  EXPECT_FLOAT_EQ(view->verticalNormalizedPosition(), 0);
  EXPECT_EQ(content->anchoredPosition.y, 0);
  // Five steps allow 0, 0.25, 0.5, 0.75 and 1. The 0.6 set next is 2.4 steps along and snaps to
  // 0.5.
  bar->SetNumberOfSteps(5);
  bar->SetValue(0.6f);
  EXPECT_FLOAT_EQ(bar->value(), 0.5f);
}

}  // namespace
}  // namespace engine::test
