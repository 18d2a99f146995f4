/*
 * Decodes UTF-8 into code points one sequence at a time. Malformed input yields the replacement
 * character and moves on by a single byte, so decoding resumes at the next one and always ends.
 */
#include "engine/platform/Utf8.h"

namespace engine {

// Needs i below s.size(), as the first byte is read unchecked.
char32_t NextUtf8(std::string_view s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  const int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
  if (len == 0 || i + len > s.size()) {
    ++i;
    return kReplacementChar;
  }
  char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
  for (int k = 1; k < len; ++k) {
    const auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) {
      ++i;
      return kReplacementChar;
    }
    // Bytes C3 A9 give 3, then 3 × 64 + 0x29 = 0xE9.
    cp = (cp << 6) | (c & 0x3F);
  }
  // Overlong encodings, surrogates and values past U+10FFFF are not characters.
  static constexpr char32_t kMinForLength[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMinForLength[len] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
    ++i;
    return kReplacementChar;
  }
  i += len;
  return cp;
}

std::vector<char32_t> DecodeUtf8(std::string_view s) {
  std::vector<char32_t> out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const char32_t cp = NextUtf8(s, i);
    // Dropping carriage returns turns CR LF into a single line feed.
    if (cp != '\r') out.push_back(cp);
  }
  return out;
}

}  // namespace engine
