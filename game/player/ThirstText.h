#pragma once
// The thirst value on screen: "Thirst : " and the value the player hands it.
#include "game/player/VitalText.h"

namespace game {

class ThirstText : public VitalText {
 public:
  float thirstGui = 0;

 protected:
  const char* Label() const override { return "Thirst : "; }
  float Value() const override { return thirstGui; }
};

}  // namespace game
