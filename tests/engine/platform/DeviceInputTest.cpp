// Real SDL events through the window's event queue: bound keys reach the virtual buttons with
// one-frame edges, keys drive axes, a mouse click reaches a canvas button's bound method and an
// immediate-mode button, focus loss releases what was held, and the binding file's faults.
#include <SDL.h>

#include "engine/core/Log.h"
#include "engine/platform/InputBindings.h"
#include "engine/reflect/Reflect.h"
#include "engine/ui/Gui.h"
#include "tests/engine/platform/PlatformTestSupport.h"

namespace engine::test {

class ClickCounter : public Component {
 public:
  int clicks = 0;
  int guiClicks = 0;
  void Hit() { ++clicks; }
  void OnGUI() override {
    if (Gui::Button(Rect(1000, 100, 160, 40), "GUI Button")) ++guiClicks;  // GUI rect: top-left origin
  }
};
TOVAK_REGISTER(ClickCounter, Component) { t.Method("Hit", &ClickCounter::Hit); }

namespace {

struct Edge {
  bool down, held, up;
  bool operator==(const Edge&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Edge& e) {
  return o << "{down " << e.down << ", held " << e.held << ", up " << e.up << "}";
}

class DeviceInput : public WindowTest {
 protected:
  Edge Read(const char* button) {
    const InputState& in = game_->input();
    return {in.GetButtonDown(button), in.GetButton(button), in.GetButtonUp(button)};
  }
};

TEST_F(DeviceInput, BoundKeyPressShowsAsDownForExactlyOneFrame) {
  LoadInline("[]");
  struct Case {
    const char* key;
    const char* button;
  };
  for (const Case& c : {Case{"Space", "Jump"}, Case{"E", "Use"}, Case{"Escape", "Pause"}, Case{"3", "Weapon3"}}) {
    SCOPED_TRACE(c.key);
    PushKey(c.key, true);
    Run(1);
    EXPECT_EQ(Read(c.button), (Edge{true, true, false}));
    Run(1);
    EXPECT_EQ(Read(c.button), (Edge{false, true, false}));
    PushKey(c.key, false);
    Run(1);
    EXPECT_EQ(Read(c.button), (Edge{false, false, true}));
    Run(1);
    EXPECT_EQ(Read(c.button), (Edge{false, false, false}));
  }
  // Pressed and released between two frames: still one frame down.
  PushKey("R", true);
  PushKey("R", false);
  Run(1);
  EXPECT_EQ(Read("Reload"), (Edge{true, true, false}));
  Run(1);
  EXPECT_EQ(Read("Reload"), (Edge{false, false, true}));
  // Two keys on one button: releasing one keeps it held.
  PushKey("Left Shift", true);
  PushKey("Right Shift", true);
  Run(1);
  PushKey("Left Shift", false);
  Run(1);
  EXPECT_EQ(Read("Sprint"), (Edge{false, true, false}));
  PushKey("Right Shift", false);
  Run(1);
  EXPECT_EQ(Read("Sprint"), (Edge{false, false, true}));
  // The front end's own keys reach no binding.
  PushKey("F3", true);
  Run(1);
  EXPECT_TRUE(app_->overlay());
}

TEST_F(DeviceInput, KeysDriveAxesAndFocusLossReleasesEverything) {
  LoadInline("[]");
  PushKey("W", true);
  PushKey("A", true);
  Run(1);
  EXPECT_EQ(game_->input().GetAxis("Vertical"), 1.0f);
  EXPECT_EQ(game_->input().GetAxis("Horizontal"), -1.0f);
  PushKey("D", true);  // both directions cancel
  Run(1);
  EXPECT_EQ(game_->input().GetAxis("Horizontal"), 0.0f);
  PushKey("Space", true);
  Run(1);
  ASSERT_TRUE(game_->input().GetButton("Jump"));

  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  e.window.windowID = SDL_GetWindowID(app_->window().handle());
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  game_->prefs().SetInt("Gold", 5);
  Run(1);
  EXPECT_FALSE(game_->input().GetButton("Jump"));
  EXPECT_TRUE(game_->input().GetButtonUp("Jump"));
  EXPECT_EQ(game_->input().GetAxis("Vertical"), 0.0f);
  EXPECT_FALSE(game_->prefs().dirty()) << "the store is saved when the window loses focus";
  // Keys while unfocused are not fed.
  PushKey("Space", false);
  PushKey("Space", true);
  Run(1);
  EXPECT_FALSE(game_->input().GetButton("Jump"));
}

TEST_F(DeviceInput, MouseClickReachesCanvasButtonAndGuiButton) {
  LoadInline(R"([{"name": "Game", "components": [{"type": "ClickCounter"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Play", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
         "anchoredPosition": [100, 100], "sizeDelta": [200, 60]},
        {"type": "Image", "color": [0.2, 0.4, 0.8, 1]},
        {"type": "Button", "onClick": [{"target": {"ref": "Game"}, "component": "ClickCounter", "method": "Hit"}]}]}]}])");
  auto* counter = game_->Find("Game")->GetComponent<ClickCounter>();
  Run(1);
  // Outside the button: nothing.
  PushMouseMove(500, 400);
  PushMouseButton(500, 400, true);
  PushMouseButton(500, 400, false);
  Run(1);
  EXPECT_EQ(counter->clicks, 0);
  // On it (screen point, bottom-left origin).
  PushMouseMove(200, 130);
  PushMouseButton(200, 130, true);
  Run(1);
  EXPECT_EQ(counter->clicks, 0) << "a click needs the release";
  PushMouseButton(200, 130, false);
  Run(1);
  EXPECT_EQ(counter->clicks, 1);
  // The press also reached the "Fire" binding.
  EXPECT_TRUE(game_->input().GetButtonUp("Fire"));
  // The immediate-mode button at GUI (1000, 100) is the screen rect (1000, 720-140) 160 × 40.
  PushMouseMove(1080, kHeight - 120);
  PushMouseButton(1080, kHeight - 120, true);
  PushMouseButton(1080, kHeight - 120, false);
  Run(2);
  EXPECT_EQ(counter->guiClicks, 1);
  EXPECT_EQ(counter->clicks, 1);
}

TEST_F(DeviceInput, LockedCursorSendsNoPointerEvents) {
  LoadInline(R"([{"name": "Game", "components": [{"type": "ClickCounter"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Play", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        {"type": "Image"},
        {"type": "Button", "onClick": [{"target": {"ref": "Game"}, "component": "ClickCounter", "method": "Hit"}]}]}]}])");
  game_->input().lockState = CursorLockMode::Locked;
  Run(1);
  PushMouseButton(640, 360, true);
  PushMouseButton(640, 360, false);
  Run(1);
  EXPECT_EQ(game_->Find("Game")->GetComponent<ClickCounter>()->clicks, 0);
  EXPECT_TRUE(game_->input().GetButtonDown("Fire"));
}

}  // namespace
}  // namespace engine::test
