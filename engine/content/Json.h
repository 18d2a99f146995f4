#pragma once
// JSON in and out of the engine: content files, scenarios, saved data and host messages.
// All untrusted JSON is read here; nothing of the underlying library leaks into this header.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/reflect/Value.h"

namespace engine {

// Deepest nesting of arrays/objects accepted; deeper documents are rejected, not recursed into.
inline constexpr int kMaxJsonDepth = 256;

struct JsonError {
  std::string message;
  int line = 0;    // 1-based; 0 when the error has no position (e.g. a missing file)
  int column = 0;  // 1-based, counted in characters (UTF-8 code points) of that line
};

// Parses a whole document (RFC 8259, strict: no comments, no trailing commas, no garbage after
// the value; a leading UTF-8 byte order mark is skipped).
// - Integers that fit int64 become Int; larger ones and any number with a fraction or exponent
//   become Float. Numbers beyond double range are an error.
// - Objects become Map in source order. Duplicate keys: the last value wins and takes the
//   place of the first occurrence.
// - An object with exactly the keys "ref" (string) and optionally "component" (string) becomes
//   a RefPath; anything else stays a Map.
// - Invalid UTF-8 (also unpaired \u surrogates) and nesting deeper than kMaxJsonDepth are errors.
// Never throws. On failure returns nullopt and fills *error; with no error given, the error
// is written to the engine log as a warning instead of being dropped.
std::optional<Value> ParseJson(std::string_view text, JsonError* error = nullptr);

// Reads and parses a file; a missing or unreadable file is an error naming it.
// Same logging rule as ParseJson (the log line then names the file).
std::optional<Value> ReadJsonFile(const std::filesystem::path& file, JsonError* error = nullptr);

// Writes a value as JSON. Ref as {"ref": path[, "component": type]}; Object/Component pointers
// as null. Floats always carry a '.' or exponent so they read back as Float, and use the
// shortest text that reads back to the same double (so float32 values round-trip exactly);
// NaN/Inf are written as null. Strings are written as UTF-8; invalid UTF-8 in a string is
// replaced by U+FFFD so the output always parses. pretty: 2-space indentation, one member per line.
std::string WriteJson(const Value& value, bool pretty = false);

// "file.json:12:5: message" (or "file.json: message" when the error has no position).
std::string FormatJsonError(const std::string& source, const JsonError& e);

}  // namespace engine
