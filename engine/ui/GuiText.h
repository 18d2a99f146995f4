#pragma once
// A screen text placed by its Transform's position in viewport units (x, y in 0..1 from the
// bottom-left corner) plus pixelOffset; anchor says which point of the text sits there.
// Drawn by the GUI pass through the painter while enabled and active.
#include <string>

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/ui/Rect.h"
#include "engine/ui/UiEnums.h"

namespace engine {

class GuiText final : public Component {
 public:
  std::string text;
  std::string font = "Default";
  Vector2 pixelOffset{0, 0};
  int fontSize = 0;  // 0: the font's own size (16 for the default font)
  Color color{1, 1, 1, 1};
  TextAnchor anchor = TextAnchor::UpperLeft;
  TextAlignment alignment = TextAlignment::Left;
  float lineSpacing = 1;

  int effectiveFontSize() const { return fontSize > 0 ? fontSize : 16; }
  // The anchor point on screen (bottom-left origin, pixels).
  Vector2 screenPosition() const;
  // The text's box in GUI coordinates (top-left origin), from the current text measurer.
  Rect guiRect() const;
  // Whether a screen point (bottom-left origin) lies on the text.
  bool HitTest(Vector2 screenPoint) const;

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
