#pragma once
// The kill counter of a survival wave: "Killed Zombies: 3" (or "Destroyed Robots: 3"),
// redrawn only when the count or the screen width changed. Needs a GuiText on its object.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace engine {
class GuiText;
}

namespace game {

class WaveText : public engine::Component {
 public:
  int waveGui2 = 0;  // kills shown
  int oldWave = -1, oldWave2 = -1;
  int oldWidth = -1;
  engine::Color textColor{1, 1, 1, 1};
  float horizontalOffset = 0.95f, verticalOffset = 0.075f;
  float horizontalOffsetAmt = 0, verticalOffsetAmt = 0;
  float fontScale = 0.032f;
  engine::Ref<engine::GuiText> guiTextComponent;
  bool robot = false;

  void OnEnable() override;
  void Update() override;

 private:
  bool robotShown_ = false;
};

}  // namespace game
