#pragma once
// The health value on screen: "Health : " and the value the player hands it.
#include "game/player/VitalText.h"

namespace game {

class HealthText : public VitalText {
 public:
  float healthGui = 0;
  bool showNegativeHP = true;  // when false a negative value reads 0

 protected:
  const char* Label() const override { return "Health : "; }
  float Value() const override { return showNegativeHP || healthGui >= 0 ? healthGui : 0.0f; }
};

}  // namespace game
