#pragma once
// UTF-8 decoding for text drawing. Malformed input never stops a text from drawing: each bad
// byte reads as one U+FFFD, overlong forms and surrogates included.
#include <string_view>
#include <vector>

namespace engine {

inline constexpr char32_t kReplacementChar = 0xFFFD;

// Decodes the code point at s[i] and advances i past it (by at least one byte).
char32_t NextUtf8(std::string_view s, std::size_t& i);
// Every code point of s, '\r' dropped (a CRLF text lays out like an LF one).
std::vector<char32_t> DecodeUtf8(std::string_view s);

}  // namespace engine
