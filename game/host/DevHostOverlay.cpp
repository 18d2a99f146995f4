/*
 * Draws the development host's state on screen and turns button clicks into the answers a real
 * host would give. Update handles the toggle for the command log, and OnGUI draws toasts, at most
 * one dialog, and then the log panel if it is visible. The component keeps no state of its own:
 * what it shows is read from DevHost on each pass, and clicks go back there.
 */
#include "game/host/DevHostOverlay.h"

#include <algorithm>

#include "engine/runtime/Game.h"
#include "engine/core/Log.h"
#include "engine/host/DevHost.h"
#include "engine/input/Input.h"
#include "engine/reflect/Reflect.h"
#include "engine/ui/Gui.h"
#include "engine/ui/Screen.h"

namespace game {
using engine::Gui;
using engine::Rect;

namespace {
const engine::InputKey kToggle(DevHostOverlay::kToggleButton);
}  // namespace

TOVAK_REGISTER(DevHostOverlay, engine::Component) {}

// Null when there is no host or it is another kind; Update and OnGUI then do nothing.
engine::DevHost* DevHostOverlay::host() const { return dynamic_cast<engine::DevHost*>(game().host()); }

void DevHostOverlay::Update() {
  engine::DevHost* h = host();
  if (h && engine::Input::GetButtonDown(kToggle)) h->overlayVisible = !h->overlayVisible;
}

void DevHostOverlay::OnGUI() {
  engine::DevHost* h = host();
  if (!h) return;
  const float w = static_cast<float>(engine::Screen::width());
  const float hgt = static_cast<float>(engine::Screen::height());
  // Kept because the log panel changes the shared drawing colour; the last line of this method
  // puts it back.
  const engine::Color saved = Gui::color();

  // Toasts, newest at the bottom, centred near the top.
  float y = 20;
  for (const auto& t : h->toasts()) {
    Gui::Box(Rect(w * 0.5f - 220, y, 440, 34), t.text);
    // A 34 high box plus a gap of 6.
    y += 40;
  }

  // One dialog at a time, in this order: a pending video hides the quit dialog, and either hides
  // the privacy text.
  if (const auto& tag = h->pendingVideo()) {
    Rect panel(w * 0.5f - 200, hgt * 0.5f - 90, 400, 180);
    Gui::Box(panel, engine::Str("Rewarded video: \"", *tag, "\""));
    if (Gui::Button(Rect(panel.x + 40, panel.y + 110, 140, 44), "Watch")) h->FinishVideo(true);
    if (Gui::Button(Rect(panel.x + 220, panel.y + 110, 140, 44), "Skip")) h->FinishVideo(false);
  } else if (h->quitDialog()) {
    Rect panel(w * 0.5f - 180, hgt * 0.5f - 70, 360, 140);
    Gui::Box(panel, "Quit the game?");
    if (Gui::Button(Rect(panel.x + 30, panel.y + 80, 130, 40), "Quit")) h->AnswerQuit(true);
    if (Gui::Button(Rect(panel.x + 200, panel.y + 80, 130, 40), "Cancel")) h->AnswerQuit(false);
  } else if (const auto& text = h->privacyShown()) {
    Rect panel(w * 0.1f, hgt * 0.1f, w * 0.8f, hgt * 0.8f);
    Gui::Box(panel, "Privacy policy");
    Gui::Label(Rect(panel.x + 20, panel.y + 40, panel.width - 40, panel.height - 110), *text);
    if (Gui::Button(Rect(panel.x + panel.width * 0.5f - 70, panel.yMax() - 60, 140, 40), "Close")) h->ClosePrivacy();
  }

  if (h->overlayVisible) {
    const auto& log = h->commandLog();
    // The bottom edge stays 10 above the screen's edge for any line count. With 10 lines the box
    // is 310 high, the text ends at 246 and the buttons start at 276.
    Rect box(10, hgt - 40 - 22.0f * engine::DevHost::kLogLines - 60, 460, 22.0f * engine::DevHost::kLogLines + 90);
    Gui::SetColor({1, 1, 1, 0.9f});
    Gui::Box(box, "Host commands");
    float ly = box.y + 26;
    for (const std::string& line : log) {
      Gui::Label(Rect(box.x + 10, ly, box.width - 20, 20), line);
      ly += 22;
    }
    float by = box.yMax() - 34;
    if (Gui::Button(Rect(box.x + 10, by, 110, 28), "Lucky bag rain")) h->SendOperate("Lucky bag rain");
    if (Gui::Button(Rect(box.x + 125, by, 110, 28), "Random props")) h->SendOperate("Random props");
    const std::string unlock = engine::Str("Unlock mode ", h->unlockMode());
    // Switches between "0" and "2"; any other mode goes to "0" first.
    if (Gui::Button(Rect(box.x + 240, by, 100, 28), unlock)) h->SetUnlockMode(h->unlockMode() == "0" ? "2" : "0");
    const std::string video = engine::Str("Video: ", engine::DevVideoModeName(h->videoMode()));
    if (Gui::Button(Rect(box.x + 345, by, 105, 28), video)) {
      // Cycles Ask, Succeed, Fail and back to Ask.
      auto next = h->videoMode() == engine::DevVideoMode::Ask       ? engine::DevVideoMode::Succeed
                  : h->videoMode() == engine::DevVideoMode::Succeed ? engine::DevVideoMode::Fail
                                                                    : engine::DevVideoMode::Ask;
      h->SetVideoMode(next);
    }
  }
  Gui::SetColor(saved);
}

}  // namespace game
