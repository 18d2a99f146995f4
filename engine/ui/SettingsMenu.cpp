/*
 * Carries a wish to open the settings panel from content to the window through a flag on a game
 * system, which Open raises and TakeOpenRequest reads and clears in one step.
 */
#include "engine/ui/SettingsMenu.h"

#include <memory>
#include <utility>

#include "engine/reflect/Reflect.h"

namespace engine {
namespace {
[[maybe_unused]] const bool registered =
    (Game::RegisterSystem(After(SystemOrder::Gui), [](Game&) { return std::make_unique<SettingsRequests>(); }), true);
}  // namespace

void SettingsRequests::RequestOpen() {
  // Repeated calls merge into one pending request, and a call while the panel is open is dropped.
  if (requested_ || panelOpen_) return;
  requested_ = true;
}

bool SettingsRequests::TakeOpenRequest() { return std::exchange(requested_, false); }

TOVAK_REGISTER(SettingsMenu, Component) {
  t.Method("Open", &SettingsMenu::Open);
  t.ReadOnly("isOpen", &SettingsMenu::isOpen);
}

void SettingsMenu::Open() { game().Require<SettingsRequests>().RequestOpen(); }

bool SettingsMenu::isOpen() const { return game().Require<SettingsRequests>().panelOpen(); }

}  // namespace engine
