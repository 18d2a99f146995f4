/*
 * Supplies the default text metric and the global slot through which another measurer replaces it.
 * Measure decodes the text one code point at a time, tracks the widest line and multiplies the
 * line count by LineHeight, which is virtual, so overriding it alone also changes the measured
 * height. The slot holds a bare pointer, so an installed measurer must outlive its use.
 */
#include "engine/ui/TextMeasurer.h"

#include <algorithm>

namespace engine {
namespace {
const TextMeasurer* g_measurer = nullptr;

// Decodes one UTF-8 sequence at s[i]; a malformed byte reads as one replacement character
// so that measuring never loops or reads past the end.
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
  auto b = static_cast<unsigned char>(s[i]);
  // The lead byte's high bits give the sequence length; a stray continuation byte matches no
  // pattern and gives 0.
  int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
  if (len == 0 || i + len > s.size()) {
    ++i;
    return 0xFFFD;
  }
  // Keeps the payload bits of the lead byte; for C3 A9 that is 3, and the loop makes (3 << 6) |
  // 0x29 = 0xE9.
  char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
  for (int k = 1; k < len; ++k) {
    auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) {
      // Only the lead byte is skipped, so a valid character right after a broken sequence is still
      // read.
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  i += len;
  return cp;
}
}  // namespace

bool TextMeasurer::IsWide(char32_t cp) {
  return (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0x303E) || (cp >= 0x3041 && cp <= 0x33FF) ||
         (cp >= 0x3400 && cp <= 0x4DBF) || (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0xA000 && cp <= 0xA4CF) ||
         (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFE30 && cp <= 0xFE4F) ||
         (cp >= 0xFF00 && cp <= 0xFF60) || (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x20000 && cp <= 0x3FFFD);
}

Vector2 TextMeasurer::Measure(std::string_view s, std::string_view font, int fontSize) const {
  const float size = static_cast<float>(std::max(fontSize, 0));
  float widest = 0, line = 0;
  int lines = 1;
  // NextCodePoint advances i by at least one byte, which is what ends the loop.
  for (std::size_t i = 0; i < s.size();) {
    char32_t cp = NextCodePoint(s, i);
    if (cp == '\n') {
      widest = std::max(widest, line);
      line = 0;
      ++lines;
    } else if (cp == '\r') {
      // Carriage returns take no width, so a CR LF pair counts as one line break.
      continue;
    } else if (cp == '\t') {
      line += 2.0f * size;
    } else {
      line += (IsWide(cp) ? 1.0f : 0.5f) * size;
    }
  }
  widest = std::max(widest, line);
  // Size 10 text "ab\nc" measures 10 by 24; a trailing line feed adds a line, while empty text has
  // no height.
  return {widest, s.empty() ? 0.0f : static_cast<float>(lines) * LineHeight(font, fontSize)};
}

float TextMeasurer::LineHeight(std::string_view, int fontSize) const {
  return 1.2f * static_cast<float>(std::max(fontSize, 0));
}

const TextMeasurer& TextMeasurer::current() {
  static const TextMeasurer headless;
  return g_measurer ? *g_measurer : headless;
}

void TextMeasurer::SetCurrent(const TextMeasurer* measurer) { g_measurer = measurer; }

}  // namespace engine
