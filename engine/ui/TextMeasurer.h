#pragma once
// Measures laid-out text. Headless runs use a fixed metric so layout is deterministic:
// 0.5 × fontSize per Latin (narrow) character, 1.0 × fontSize per CJK (wide) character,
// line height 1.2 × fontSize, '\n' starts a line. The front end installs real glyph metrics.
#include <string>
#include <string_view>

#include "engine/math/Math.h"

namespace engine {

class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  // Width of the widest line and height of all lines, in pixels at that font size.
  virtual Vector2 Measure(std::string_view utf8, std::string_view font, int fontSize) const;
  virtual float LineHeight(std::string_view font, int fontSize) const;

  // The measurer every widget uses; the headless one unless the front end set another.
  static const TextMeasurer& current();
  // Not owned; null restores the headless metric.
  static void SetCurrent(const TextMeasurer* measurer);

  // Whether a code point is drawn full width (CJK ideographs, kana, hangul, full-width forms).
  static bool IsWide(char32_t cp);
};

}  // namespace engine
