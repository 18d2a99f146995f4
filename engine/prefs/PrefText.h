#pragma once
// Values as text, the way the tools take them from a command line (`tovak --set-pref
// KEY=VALUE`, `tovak prefs set KEY VALUE [--kind K]`). One parser serves both, so a value
// means the same thing wherever it is typed.
//
// A value is taken whole or refused, never cut or rounded:
// - int: an optional sign and decimal digits, within the 32-bit range ("12abc", "3.9" and
//   "99999999999" are refused);
// - float: a decimal number, optionally with an exponent, or inf / nan; a value that does
//   not fit a 32-bit float ("1e39", "1.5e-60") is refused, not turned into inf or 0;
// - string: any text.
//
// Which kind applies, first match:
// 1. the kind the caller names explicitly (`--kind`);
// 2. the kind the key already holds in the store: a key keeps its kind, so "abc" for an int
//    key is refused rather than silently turning the key into a string, and "1" for a
//    float key is the float 1;
// 3. the kind of the literal: text in double quotes is a string (without the quotes),
//    -?digits an int, a number with a '.' a float, anything else a string. A literal that
//    is a number but out of range is refused rather than kept as text.
#include <optional>
#include <string>
#include <string_view>

#include "engine/prefs/PrefStore.h"

namespace engine {

struct PrefTextResult {
  std::optional<PrefValue> value;  // set when accepted
  std::string error;               // why it was refused: a sentence without a prefix
  // The kind came from what the store holds (the refusal may want to say how to change it).
  bool keptStoredKind = false;
  explicit operator bool() const { return value.has_value(); }
};

// "int", "float", "string" → the kind; anything else → nothing.
std::optional<PrefKind> PrefKindFromName(std::string_view name);

// The kind a literal names (rule 3 above), without checking its range.
PrefKind LiteralPrefKind(std::string_view text);

// `text` as exactly `kind`.
[[nodiscard]] PrefTextResult ParsePrefValue(std::string_view text, PrefKind kind);

// The value to store under `key` of `store` for `text`, with the kind chosen by the rules
// above. An empty key is refused.
[[nodiscard]] PrefTextResult ParsePrefValueFor(const PrefStore& store, std::string_view key, std::string_view text,
                                               std::optional<PrefKind> explicitKind = std::nullopt);

// "KEY=VALUE" split at the first '=' (a key cannot hold '=' in this form; the value can).
// False when there is no '=' or the key is empty.
[[nodiscard]] bool SplitPrefAssignment(std::string_view text, std::string& key, std::string& value);

// Writes `value` under `key` with the value's kind.
void SetPrefValue(PrefStore& store, std::string_view key, const PrefValue& value);

}  // namespace engine
