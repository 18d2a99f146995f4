/*
 * Computes the unwrapped size of a text through the current measurer and positions a block of a
 * given size inside a box.
 */
#include "engine/ui/Text.h"

#include "engine/reflect/Reflect.h"
#include "engine/ui/TextMeasurer.h"
#include "engine/ui/UiReflect.h"

namespace engine {

Vector2 Text::preferredSize() const {
  Vector2 s = TextMeasurer::current().Measure(text, font, fontSize);
  // Extra spacing applies between lines, not above the first.
  if (lineSpacing != 1 && !text.empty()) {
    const float line = TextMeasurer::current().LineHeight(font, fontSize);
    // The line count is recovered from the measured height. With a line height of 12, a height of
    // 36 means 3 lines, and spacing 1.5 gives 12 + 2 * 18 = 48.
    const float lines = line > 0 ? s.y / line : 0;
    s.y = line + (lines - 1) * line * lineSpacing;
  }
  return s;
}

Vector2 Text::AlignIn(const Rect& box, Vector2 block, TextAnchor a) {
  // Relies on TextAnchor listing rows of three from the top: MiddleRight is 5, so fx is 1 and fy
  // is 0.5.
  const int i = static_cast<int>(a);
  const float fx = (i % 3) * 0.5f;         // left, centre, right
  const float fy = 1.0f - (i / 3) * 0.5f;  // upper, middle, lower (y up)
  return {box.x + (box.width - block.x) * fx, box.y + (box.height - block.y) * fy};
}

TOVAK_REGISTER(Text, Graphic) {
  t.Field("text", &Text::text);
  t.Field("font", &Text::font);
  t.Field("fontSize", &Text::fontSize);
  t.Field("lineSpacing", &Text::lineSpacing);
  t.Field("alignment", &Text::alignment);
  t.Field("supportRichText", &Text::supportRichText);
}

}  // namespace engine
