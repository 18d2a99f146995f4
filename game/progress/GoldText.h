#pragma once
// The score display: "得分: " and the gold earned in the level, every frame.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace engine {
class GuiText;
}

namespace game {

// Font size of a level text: a fraction of the screen height, rounded half to even.
int LevelFontSize(float fontScale);
// Colour, pixel offset (fractions of the screen) and font size of a level text.
void LayoutLevelText(engine::GuiText* text, const engine::Color& color, float horizontalAmt, float verticalAmt,
                     float fontScale);

// Shared layout of the two level displays.
class LevelDisplay : public engine::Component {
 public:
  engine::Color textColor{1, 1, 1, 1};
  float horizontalOffset = 0.95f;
  float verticalOffset = 0.075f;
  float horizontalOffsetAmt = 0.78f;
  float verticalOffsetAmt = 0.1f;
  float fontScale = 0.032f;
  engine::Ref<engine::GuiText> guiTextComponent;

 protected:
  // Copies the offsets into the working copies, finds the text, sets its font size.
  void Prepare();
  // Colour, pixel offset and font size of the text.
  void Layout();
};

class GoldText : public LevelDisplay {
 public:
  void Update() override;
  // Refreshes the text, colour and placement at once.
  void UpdateGold();
};

}  // namespace game
