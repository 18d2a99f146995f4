#pragma once
// A text in a UI box: UTF-8 with line feeds, laid out by the front end; its size is
// measured by the current TextMeasurer (a fixed metric headless).
#include <string>

#include "engine/math/Math.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Rect.h"
#include "engine/ui/UiEnums.h"

namespace engine {

class Text final : public Graphic {
 public:
  std::string text;
  std::string font = "Default";
  int fontSize = 14;
  float lineSpacing = 1;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool supportRichText = false;

  // Size the text needs without wrapping, in canvas units.
  Vector2 preferredSize() const;
  float preferredWidth() const { return preferredSize().x; }
  float preferredHeight() const { return preferredSize().y; }
  // Where the text block goes inside its screen box for its alignment (screen pixels, the
  // block's bottom-left corner) given the block's screen size.
  static Vector2 AlignIn(const Rect& box, Vector2 blockSize, TextAnchor alignment);
};

}  // namespace engine
