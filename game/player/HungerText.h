#pragma once
// The hunger value on screen: "Hunger : " and the value the player hands it.
#include "game/player/VitalText.h"

namespace game {

class HungerText : public VitalText {
 public:
  float hungerGui = 0;

 protected:
  const char* Label() const override { return "Hunger : "; }
  float Value() const override { return hungerGui; }
};

}  // namespace game
