#pragma once
// The target display: "目标得分: " with the gold target and the level's name, every frame.
#include <string>

#include "game/progress/GoldText.h"

namespace game {

class Goldtext2 : public LevelDisplay {
 public:
  void Update() override;
  // The text for the current keys; false when the map is unknown (the text stays).
  static bool TargetText(std::string& out);
};

}  // namespace game
