#pragma once
// One text of an ammunition display made from the player's `ammoGuiObj`: the held weapon
// writes its magazine (`ammoGui`) and reserve (`ammoGui2`) and the offsets in force; the
// text on the same object shows them. The level HUD's own line is AmmoDisplay.
#include "engine/core/Component.h"

namespace game {

class AmmoText : public engine::Component {
 public:
  int ammoGui = 0, ammoGui2 = 0;
  float horizontalOffset = 0, verticalOffset = 0;        // the text's own offsets
  float horizontalOffsetAmt = 0, verticalOffsetAmt = 0;  // the offsets in force
  bool showMags = true;                                  // show the magazine count

  void LateUpdate() override;

 private:
  int shownLeft_ = -1, shownAmmo_ = -1, shownMags_ = -1;
};

}  // namespace game
