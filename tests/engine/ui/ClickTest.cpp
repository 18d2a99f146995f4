// Clicks through the event system: bound calls, what stops a click (interactable, enabled,
// active, covered, canvas groups, sorting order), messages to game components, drags, and
// bindings that content gets wrong.
#include <functional>

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiScenario.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace engine::test {
namespace {

// Builds small UI scenes as JSON text, loads them into the game and clicks on them, either by path
// with ClickUiPath or with raw pointer calls on the EventSystem. The outcome is read from three
// places: the counters of a Receiver that the buttons are bound to, the answer of ClickUiPath,
// which is empty when the click arrived, and the log. Menu pastes onClick into the JSON unquoted,
// so callers must pass a complete JSON value. Its Cover and Overlay start inactive and block
// nothing until a test activates them.
std::string Menu(const std::string& onClick) {
  return Str(R"([{"name": "Game", "components": [{"type": "Receiver"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Menu", "components": [)",
             Box(0, 0, 1280, 720), R"(, {"type": "CanvasGroup"}], "children": [
        {"name": "Continue", "components": [)",
             Box(100, 100, 200, 50), R"(, {"type": "Image"},
            {"type": "Button", "onClick": )",
             onClick, R"(}],
         "children": [{"name": "Label", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
             "sizeDelta": [0, 0]}, {"type": "Text", "text": "Continue"}]}]}]},
      {"name": "Cover", "active": false, "components": [)",
             Box(0, 0, 1280, 720), R"(, {"type": "Image"}, {"type": "CanvasGroup"}]}]},
    {"name": "Overlay", "active": false, "components": [{"type": "Canvas", "sortingOrder": 1}], "children": [
      {"name": "Shade", "components": [)",
             Box(0, 0, 1280, 720), R"(, {"type": "Image"}]}]}])");
}

// One click on a button with these bindings leaves hits at 1 and total at 5, which shows that both
// calls ran once and that the argument arrived.
const char* kBindings = R"([{"target": {"ref": "Game"}, "component": "Receiver", "method": "Hit"},
                            {"target": {"ref": "Game"}, "component": "Receiver", "method": "Add", "argument": 5}])";

class Click : public UiTest {};

// Each case loads a new scene, changes one thing about it and clicks once. A refused click has to
// give its reason and must not reach the Receiver.
TEST_F(Click, WhatAClickReachesDependsOnWhatCoversAndGatesTheButton) {
  struct Case {
    const char* name;
    std::function<void(Game&)> arrange;
    bool fires;
    const char* error;  // substring of ClickUiPath's answer when it does not fire
  };
  // Inactive objects too (a bare name only finds active ones).
  auto obj = [](Game& g, const char* path) { return g.activeScene().FindPath(path); };
  // Two kinds of refusal are told apart. A button that is switched off, by itself or through its
  // group, is still hit and reported as not interactable. A menu whose group blocks no raycasts is
  // not hit at all, so the click finds nothing clickable. The cover cases come with counterparts
  // that lift the block again by one flag each.
  const Case cases[] = {
      {"plain", [](Game&) {}, true, ""},
      {"time scale 0", [](Game& g) { g.time().timeScale = 0; }, true, ""},
      {"not interactable",
       [](Game& g) { g.Find("Canvas/Menu/Continue")->GetComponent<Button>()->interactable = false; }, false,
       "is not interactable"},
      {"button disabled", [](Game& g) { g.Find("Canvas/Menu/Continue")->GetComponent<Button>()->SetEnabled(false); },
       false, "its Button is disabled"},
      {"group not interactable",
       [](Game& g) { g.Find("Canvas/Menu")->GetComponent<CanvasGroup>()->interactable = false; }, false,
       "is not interactable"},
      {"inactive", [&](Game& g) { obj(g, "Canvas/Menu/Continue")->SetActive(false); }, false, "is inactive"},
      {"covered", [&](Game& g) { obj(g, "Canvas/Cover")->SetActive(true); }, false,
       "hit \"Canvas/Cover\", which covers it"},
      {"cover lets raycasts through",
       [&](Game& g) {
         // The cover has to be active first, otherwise the case would pass without the flag having
         // any effect.
         obj(g, "Canvas/Cover")->SetActive(true);
         g.Find("Canvas/Cover")->GetComponent<CanvasGroup>()->blocksRaycasts = false;
       },
       true, ""},
      {"cover is no raycast target",
       [&](Game& g) {
         obj(g, "Canvas/Cover")->SetActive(true);
         // The Image is the only graphic on the cover, so taking it out of raycasts opens the
         // whole area.
         g.Find("Canvas/Cover")->GetComponent<Image>()->raycastTarget = false;
       },
       true, ""},
      {"covered by a canvas sorted above", [&](Game& g) { obj(g, "Overlay")->SetActive(true); }, false,
       "Overlay/Shade"},
      {"canvas sorted below does not cover",
       [&](Game& g) {
         obj(g, "Overlay")->SetActive(true);
         // The overlay is loaded with order 1, above the menu's canvas. With -1 its full-screen
         // Shade lies beneath the button.
         obj(g, "Overlay")->GetComponent<Canvas>()->sortingOrder = -1;
       },
       true, ""},
      {"whole menu blocks no raycasts",
       [](Game& g) { g.Find("Canvas/Menu")->GetComponent<CanvasGroup>()->blocksRaycasts = false; }, false,
       "hit nothing clickable"},
  };
  for (const Case& c : cases) {
    // Loading again in each pass drops the changes of the previous case and starts the Receiver
    // from zero.
    Load(Menu(kBindings));
    game.Frame(0.02f);
    c.arrange(game);
    // The arranged scene goes through one frame before it is clicked.
    game.Frame(0.02f);
    const std::string err = ClickUiPath(game, "Canvas/Menu/Continue");
    // Looked up in every pass, since the Receiver belongs to the scene just loaded.
    auto* r = Get<Receiver>("Game");
    if (c.fires) {
      EXPECT_EQ(err, "") << c.name;
      EXPECT_EQ(r->hits, 1) << c.name;
      EXPECT_EQ(r->total, 5) << c.name;
    } else {
      EXPECT_NE(err.find(c.error), std::string::npos) << c.name << ": " << err;
      EXPECT_EQ(r->hits, 0) << c.name;
    }
    // The time scale is set on the game, not in the scene text, so it is put back by hand for the
    // next case.
    game.time().timeScale = 1;
  }
}

TEST_F(Click, ClickUiPathNamesMissingPiecesAndNonButtons) {
  // The bindings are empty because neither path leads to a button.
  Load(Menu("[]"));
  EXPECT_EQ(ClickUiPath(game, "Canvas/Nope"), "no object \"Canvas/Nope\"");
  EXPECT_EQ(ClickUiPath(game, "Canvas/Menu"), "\"Canvas/Menu\" has no Button or Toggle");
}

// The button covers x 100 to 300 and y 100 to 150, so (150, 120) is on it and (600, 600) is off
// it. A press and a release that do not share the button count as no click, whichever of the two
// missed. The last pair moves by only (5, 2) and still counts.
TEST_F(Click, PressAndReleaseMustLandOnTheSameButton) {
  Load(Menu(kBindings));
  auto& es = game.Require<EventSystem>();
  es.PointerDown({150, 120});
  es.PointerUp({600, 600});  // released off the button
  es.PointerDown({600, 600});
  es.PointerUp({150, 120});  // pressed elsewhere
  EXPECT_EQ(Get<Receiver>("Game")->hits, 0);
  es.PointerDown({150, 120});
  es.PointerMove({155, 122});  // a little jitter stays a click
  es.PointerUp({155, 122});
  EXPECT_EQ(Get<Receiver>("Game")->hits, 1);
}

TEST_F(Click, CodeListenersRunAfterBoundCallsAndOnlyWhenInteractable) {
  Load(Menu(kBindings));
  auto* button = Get<Button>("Canvas/Menu/Continue");
  std::vector<int> seen;
  // The listener notes the hit count it sees when it runs. Seeing 1 rather than 0 proves that the
  // bound call came before it.
  const int id = button->onClick.AddListener([&] { seen.push_back(Get<Receiver>("Game")->hits); });
  EXPECT_TRUE(button->Press());
  EXPECT_EQ(seen, std::vector<int>{1});  // the bound Hit ran first
  button->interactable = false;
  // A refused Press returns false and runs neither the listener nor the bound calls. That is why
  // hits ends at 2 after three presses.
  EXPECT_FALSE(button->Press());
  button->interactable = true;
  button->onClick.RemoveListener(id);
  // The bound calls still run after the listener is removed; only seen stops growing.
  EXPECT_TRUE(button->Press());
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_EQ(Get<Receiver>("Game")->hits, 2);
}

// Pad has no graphic of its own. The pointer hits Face, which covers 10 to 60 on both axes, and
// the events climb to the listener on the parent.
TEST_F(Click, GameComponentsHearPointerEventsAsMessages) {
  Load(Str(R"([{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Pad", "components": [)",
           Box(0, 0, 100, 100), R"(, {"type": "PointerListener"}], "children": [
        {"name": "Face", "components": [)",
           Box(10, 10, 50, 50), R"(, {"type": "Image"}]}]}]}])"));
  auto& es = game.Require<EventSystem>();
  auto* l = Get<PointerListener>("Canvas/Pad");
  es.PointerMove({20, 20});  // over the child graphic: the event bubbles up to the listener
  es.PointerDown({20, 20});
  es.PointerUp({24, 23});  // moved less than the drag threshold
  es.PointerMove({500, 500});
  EXPECT_EQ(l->events, (std::vector<std::string>{"enter", "down", "up", "click", "exit"}));
  // The offset of (4, 3) is 5 px from the press. The listener keeps the release point, and the
  // exit at (500, 500) does not overwrite it.
  EXPECT_EQ(l->lastPosition, Vector2(24, 23));
  // Further than the threshold: a drag of the listener itself, which still ends in a click.
  l->events.clear();
  // The pointer had left, so this press has to deliver "enter" before "down" although no move came
  // first. The drag ends at (40, 20), still over Face.
  es.PointerDown({20, 20});
  es.PointerMove({40, 20});
  es.PointerUp({40, 20});
  EXPECT_EQ(l->events, (std::vector<std::string>{"enter", "down", "begindrag", "drag", "up", "click", "enddrag"}));
  EXPECT_TRUE(es.IsPointerOverUi());
  es.PointerMove({500, 500});
  EXPECT_FALSE(es.IsPointerOverUi());
}

// A 200×200 list whose content starts with its top edge in view; its one row sits at
// y 100..150 on screen.
std::string ScrollList(bool masked) {
  // The row's place on screen is the sum of two offsets, -400 + 500 = 100, so moving the content
  // by some amount moves the row by the same amount. The content is 600 high in a view of 200,
  // which leaves 400 px to scroll. With masked set, the list also gets a Mask; otherwise the two
  // scenes are the same.
  return Str(R"([{"name": "Game", "components": [{"type": "Receiver"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "List", "components": [)",
             Box(0, 0, 200, 200), R"(, {"type": "Image"}, )", masked ? R"({"type": "Mask"},)" : "",
             R"( {"type": "ScrollRect", "content": {"ref": "Canvas/List/Content"}, "horizontal": false}], "children": [
        {"name": "Content", "components": [)",
             Box(0, -400, 200, 600), R"(], "children": [
          {"name": "Row", "components": [)",
             Box(0, 500, 200, 50), R"(, {"type": "Image"},
              {"type": "Button", "onClick": [{"target": {"ref": "Game"}, "component": "Receiver", "method": "Hit"}]}]}]}]}]}])");
}

TEST_F(Click, ADragTakenByAScrollListCancelsTheButtonPress) {
  Load(ScrollList(false));
  auto& es = game.Require<EventSystem>();
  auto* content = Get<RectTransform>("Canvas/List/Content");
  // The row is at y 100..150 on screen; drag it down by 60 px: scrolling up the list.
  es.PointerDown({100, 120});
  es.PointerMove({100, 100});
  es.PointerMove({100, 60});
  EXPECT_TRUE(es.dragging());
  es.PointerUp({100, 60});
  EXPECT_EQ(Get<Receiver>("Game")->hits, 0);
  // Without the clamp the content would have followed the pointer to -460 and left a gap below the
  // top edge of the list.
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, -400);  // already at the top edge: clamped
  // Dragging up by 50 px moves the content to -350 and the row to y 150..200. The release at y 170
  // is therefore still on the row, and only the drag taken by the list keeps the button from
  // firing.
  es.PointerDown({100, 120});
  es.PointerMove({100, 170});
  es.PointerUp({100, 170});
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, -350);
  EXPECT_EQ(Get<Receiver>("Game")->hits, 0);
}

// At -300 the row lies just above the list, which ends at y 200. Without a mask it can still be
// clicked there, which shows that the mask is what stops the second click.
TEST_F(Click, AMaskedListsHiddenRowsCannotBeClicked) {
  for (bool masked : {false, true}) {
    Load(ScrollList(masked));
    Get<RectTransform>("Canvas/List/Content")->anchoredPosition.y = -300;  // the row moves to y 200..250
    const std::string err = ClickUiPath(game, "Canvas/List/Content/Row");
    EXPECT_EQ(err.empty(), !masked) << err;
    EXPECT_EQ(Get<Receiver>("Game")->hits, masked ? 0 : 1);
  }
}

TEST_F(Click, BadBindingsAreContentErrorsNamingTheObject) {
  struct Case {
    const char* binding;
    const char* error;
  };
  // The cases cover the method name, the component type, the component on the target, the
  // reference itself, a missing or surplus argument, a method with two parameters, an unknown key,
  // a missing key and a value that is no object.
  const Case cases[] = {
      {R"({"target": {"ref": "Game"}, "component": "Receiver", "method": "Jump"})", "Receiver has no method \"Jump\""},
      {R"({"target": {"ref": "Game"}, "component": "Nothing", "method": "Hit"})", "unknown component type \"Nothing\""},
      {R"({"target": {"ref": "Canvas"}, "component": "Receiver", "method": "Hit"})",
       "object \"Canvas\" has no Receiver"},
      {R"({"target": {"ref": "Nowhere"}, "component": "Receiver", "method": "Hit"})", "dangling reference"},
      {R"({"target": {"ref": "Game"}, "component": "Receiver", "method": "Add"})",
       "Receiver.Add needs an \"argument\""},
      {R"({"target": {"ref": "Game"}, "component": "Receiver", "method": "Hit", "argument": 1})",
       "Receiver.Hit takes no argument"},
      {R"({"target": {"ref": "Game"}, "component": "Receiver", "method": "Pair", "argument": 1})", "takes 2 arguments"},
      {R"({"target": {"ref": "Game"}, "component": "Receiver", "method": "Hit", "extra": 1})", "unknown key \"extra\""},
      {R"({"component": "Receiver", "method": "Hit"})", "missing \"target\""},
      {R"("Hit")", "expected {\"target\""},
  };
  Log::SetEcho(false);
  for (const Case& c : cases) {
    Load(Menu(Str("[", c.binding, "]")), false);
    const auto errors = game.content().TakeErrors();
    // One bad binding gives exactly one error, and none may be left over from the case before. The
    // assertion also guards the index below.
    ASSERT_EQ(errors.size(), 1u) << c.binding;
    // The message has to lead the author of the content to the object, the component and the
    // field, whatever the cause.
    EXPECT_NE(errors[0].find("object \"Canvas/Menu/Continue\" component Button: field \"onClick\""), std::string::npos)
        << errors[0];
    EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
    // The rest of the object still loads; the button just has no calls.
    EXPECT_EQ(ClickUiPath(game, "Canvas/Menu/Continue"), "");
  }
  Log::SetEcho(true);
}

TEST_F(Click, ACallWhoseTargetIsGoneIsLoggedAndTheOthersRun) {
  Load(Str(
      R"([{"name": "Game", "components": [{"type": "Receiver"}]}, {"name": "Doomed", "components": [{"type": "Receiver"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "B", "components": [)",
      Box(0, 0, 50, 50), R"(, {"type": "Image"}, {"type": "Button", "onClick": [
          {"target": {"ref": "Doomed"}, "component": "Receiver", "method": "Hit"},
          {"target": {"ref": "Game"}, "component": "Receiver", "method": "Hit"}]}]}]}])"));
  game.Destroy(game.Find("Doomed"));
  // The destruction takes effect at the end of a frame, so one has to pass before the target is
  // really gone.
  game.Frame(0.02f);
  Log::SetEcho(false);
  const std::size_t from = Log::NextLineNumber();
  // The click itself succeeded, so the answer is empty. The lost target shows up only in the log,
  // where calls are counted from 1.
  EXPECT_EQ(ClickUiPath(game, "Canvas/B"), "");
  Log::SetEcho(true);
  EXPECT_EQ(Get<Receiver>("Game")->hits, 1);
  const auto lines = Log::LinesSince(from);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("onClick of \"Canvas/B\", call 1: the target object is gone"), std::string::npos) << lines[0];
}

// Leave comes first on purpose: the scene, with the button and the Receiver, goes away while the
// click is still working through the calls. The remaining call is skipped with a log line, and the
// code listener still runs.
TEST_F(Click, AButtonThatUnloadsItsOwnSceneEndsTheClickSafely) {
  Load(Menu(R"([{"target": {"ref": "Game"}, "component": "Receiver", "method": "Leave"},
                {"target": {"ref": "Game"}, "component": "Receiver", "method": "Hit"}])"));
  bool listened = false;
  Get<Button>("Canvas/Menu/Continue")->onClick.AddListener([&] { listened = true; });
  Log::SetEcho(false);
  const std::size_t from = Log::NextLineNumber();
  EXPECT_EQ(ClickUiPath(game, "Canvas/Menu/Continue"), "");
  Log::SetEcho(true);
  // This is the name of the scene now active, not the Menu object inside the old canvas.
  EXPECT_EQ(game.activeScene().name(), "Menu");
  EXPECT_TRUE(listened);
  const auto lines = Log::LinesSince(from);
  ASSERT_EQ(lines.size(), 1u);  // the second call's target went with the scene
  EXPECT_NE(lines[0].find("onClick of \"Canvas/Menu/Continue\", call 2: the target object is gone"), std::string::npos)
      << lines[0];
  game.Frame(0.02f);
  // Clicks where the old button was. Nothing is expected of it but to get through without touching
  // the unloaded objects.
  game.Require<EventSystem>().Click({150, 120});
}

// The binding's target lies inside the copied panel, so the copy's button must point to the copied
// Receiver. A reference kept as loaded would add the 3 to the original.
TEST_F(Click, ACopiedPanelCallsIntoTheCopy) {
  Load(Str(R"([{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Panel", "components": [)",
           Box(0, 0, 100, 100), R"(, {"type": "Receiver"}], "children": [
        {"name": "Ok", "components": [)",
           Box(0, 0, 100, 100), R"(, {"type": "Image"}, {"type": "Button", "onClick": [
            {"target": {"ref": "Canvas/Panel"}, "component": "Receiver", "method": "Add", "argument": 3}]}]}]}]}])"));
  GameObject* original = game.Find("Canvas/Panel");
  GameObject* copy = game.Instantiate(*original, game.Find("Canvas")->transform());
  ASSERT_TRUE(copy);
  EXPECT_EQ(game.content().TakeErrors(), std::vector<std::string>{});
  // Reached through the copy and pressed directly, because both panels cover the same area and a
  // pointer click could not choose between them.
  copy->transform()->Find("Ok")->gameObject()->GetComponent<Button>()->Press();
  EXPECT_EQ(copy->GetComponent<Receiver>()->total, 3);
  EXPECT_EQ(original->GetComponent<Receiver>()->total, 0);
}

}  // namespace
}  // namespace engine::test
