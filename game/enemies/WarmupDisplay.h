#pragma once
// The warm-up display of a survival wave: a screen text whose colour, size and place the
// wave controller drives (it fades and sinks once the wave is under way). Its text stays
// empty; the countdown it is handed is for the scene's own decoration. Needs a GuiText.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace engine {
class GuiText;
}

namespace game {

class WarmupDisplay : public engine::Component {
 public:
  float countDown = 0;  // seconds left of the warm-up
  bool waveBegins = false, waveComplete = false;
  bool robot = false;  // robot survival: sits lower once the wave begins
  engine::Color textColor{1, 1, 1, 1};
  float horizontalOffset = 0.5f, verticalOffset = 0.5f;
  float horizontalOffsetAmt = 0.5f, verticalOffsetAmt = 0.5f;
  float fontScale = 0.05f;
  engine::Ref<engine::GuiText> guiTextComponent;

  void OnEnable() override;
  void Update() override;
  // Size, place and colour of the text as they stand now.
  void Apply();
};

}  // namespace game
