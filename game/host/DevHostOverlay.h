#pragma once
// The desktop stand-in host's face on screen (see engine/host/DevHost.h): toasts, the rewarded
// "video" with Watch and Skip, the quit dialog and the privacy text always; the command log
// and the host's buttons while toggled on with the "Host Overlay" button. Drawn with the
// immediate-mode GUI; the host creates it, so it lives here beside the UI module.
#include "engine/core/Component.h"

namespace engine {
class DevHost;
}

namespace game {

class DevHostOverlay : public engine::Component {
 public:
  static constexpr const char* kToggleButton = "Host Overlay";

  // Toggles the command log and buttons.
  void Update() override;
  // Draws whatever the host shows and passes the clicks back to it.
  void OnGUI() override;

 private:
  engine::DevHost* host() const;
};

}  // namespace game
