#pragma once
// The way into the player's settings panel from content: a button (a pause-menu entry) calls
// SettingsMenu.Open. The panel itself belongs to the window, which takes the request at the
// end of the frame; a game without a window leaves it unanswered.
#include "engine/core/Component.h"
#include "engine/runtime/Game.h"

namespace engine {

// What content asked of the window's settings panel, and whether it is open.
class SettingsRequests final : public GameSystem {
 public:
  void RequestOpen();
  // True once per request (the window takes it).
  bool TakeOpenRequest();
  bool openRequested() const { return requested_; }

  // Set by the window while its panel is shown.
  void SetPanelOpen(bool open) { panelOpen_ = open; }
  bool panelOpen() const { return panelOpen_; }

 private:
  bool requested_ = false;
  bool panelOpen_ = false;
};

class SettingsMenu : public Component {
 public:
  // Asks the window to show the settings panel.
  void Open();
  // Whether the panel is shown now (the pause menu can hide itself behind it).
  bool isOpen() const;
};

}  // namespace engine
