/*
 * Turns typed text into a preference value or a refusal with its reason, and writes such a value
 * to a store. ParsePrefValueFor settles the kind and passes the text to ParsePrefValue, whose
 * number parsers accept it only when from_chars consumes it to the end. LooksInt and LooksDecimal
 * judge the shape alone, so a number that is out of range still counts as a number and is refused
 * by its parser.
 */
#include "engine/prefs/PrefText.h"

#include <charconv>
#include <cstdint>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {
namespace {

// An empty text fails, which is how the callers below refuse a lone sign.
bool IsDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// -?digits: what a literal must look like to be an int.
bool LooksInt(std::string_view s) {
  // Only '-' comes off: a literal +5 has no dot either and so ends up a string, while for a key
  // that holds an int ParseInt reads it as 5.
  if (!s.empty() && s.front() == '-') s.remove_prefix(1);
  return IsDigits(s);
}

// [+-]?digits?.digits?([eE][+-]?digits)? with at least one mantissa digit: a literal float.
bool LooksDecimal(std::string_view s) {
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) s.remove_prefix(1);
  std::size_t exp = s.find_first_of("eE");
  // Without an exponent exp is npos, and substr then takes the whole rest as the mantissa.
  std::string_view mantissa = s.substr(0, exp);
  std::size_t dot = mantissa.find('.');
  // The dot is required: 1e5 counts as a string by its look, 1.e5 as a float.
  if (dot == std::string_view::npos) return false;
  std::string_view whole = mantissa.substr(0, dot), frac = mantissa.substr(dot + 1);
  // Both 5. and .5 pass, a lone dot does not.
  if (whole.empty() && frac.empty()) return false;
  if ((!whole.empty() && !IsDigits(whole)) || (!frac.empty() && !IsDigits(frac))) return false;
  if (exp == std::string_view::npos) return true;
  std::string_view e = s.substr(exp + 1);
  // For 1.5e and 1.5e+ nothing is left after this, and IsDigits refuses the empty rest.
  if (!e.empty() && (e.front() == '-' || e.front() == '+')) e.remove_prefix(1);
  return IsDigits(e);
}

// The size test keeps a single quote mark from counting as both the opening and the closing one.
bool Quoted(std::string_view s) { return s.size() >= 2 && s.front() == '"' && s.back() == '"'; }

PrefTextResult Refuse(std::string error) {
  PrefTextResult r;
  r.error = std::move(error);
  return r;
}

PrefTextResult Accept(PrefValue v) {
  PrefTextResult r;
  r.value = std::move(v);
  return r;
}

PrefTextResult ParseInt(std::string_view text) {
  std::string_view digits = text;
  // The sign comes off for the shape check only. +-3 fails it, because the rest, -3, is not all
  // digits.
  if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
  if (!IsDigits(digits))
    return Refuse(Str("\"", text, "\" is not an int (a whole number such as 12 or -3)"));
  std::int32_t v = 0;
  // from_chars takes a '-' but not a '+'.
  std::string_view number = !text.empty() && text.front() == '+' ? text.substr(1) : text;
  // The shape is already known to be right, so what can still fail is the range: 2147483648 is
  // refused, -2147483648 fits.
  auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), v);
  if (ec == std::errc::result_out_of_range)
    return Refuse(Str("\"", text, "\" is outside the range of an int (-2147483648 to 2147483647)"));
  if (ec != std::errc() || end != number.data() + number.size())
    return Refuse(Str("\"", text, "\" is not an int (a whole number such as 12 or -3)"));
  return Accept(v);
}

PrefTextResult ParseFloat(std::string_view text) {
  std::string_view number = !text.empty() && text.front() == '+' ? text.substr(1) : text;
  float v = 0;
  // from_chars stops at the first character that does not fit: for 0.5x it reads 0.5 and end
  // points at the x, which the comparison with the end of the text below refuses.
  auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), v, std::chars_format::general);
  if (ec == std::errc::result_out_of_range)
    return Refuse(Str("\"", text, "\" is outside the range of a 32-bit float (about 1.4e-45 to 3.4e38)"));
  // Taking off the '+' leaves -1, which from_chars accepts; the difference in length shows that
  // one sign was already used.
  const bool twoSigns = number.size() < text.size() && !number.empty() && number.front() == '-';  // "+-1"
  if (number.empty() || twoSigns || ec != std::errc() || end != number.data() + number.size())
    return Refuse(Str("\"", text, "\" is not a float (a number such as 0.5, -2 or 1e-3)"));
  return Accept(v);
}

}  // namespace

// Compares with the printed names, so both directions stay in step. Case matters.
std::optional<PrefKind> PrefKindFromName(std::string_view name) {
  for (PrefKind k : {PrefKind::Int, PrefKind::Float, PrefKind::String})
    if (name == PrefKindName(k)) return k;
  return std::nullopt;
}

PrefKind LiteralPrefKind(std::string_view text) {
  if (Quoted(text)) return PrefKind::String;
  if (LooksInt(text)) return PrefKind::Int;
  if (LooksDecimal(text)) return PrefKind::Float;
  return PrefKind::String;
}

PrefTextResult ParsePrefValue(std::string_view text, PrefKind kind) {
  switch (kind) {
    case PrefKind::Int: return ParseInt(text);
    case PrefKind::Float: return ParseFloat(text);
    case PrefKind::String: return Accept(std::string(text));
  }
  return Refuse("unknown kind");
}

PrefTextResult ParsePrefValueFor(const PrefStore& store, std::string_view key, std::string_view text,
                                 std::optional<PrefKind> explicitKind) {
  if (key.empty()) return Refuse("the key is empty");
  // An explicit kind takes the text as it stands, so quotes typed around a string become part of
  // it.
  if (explicitKind) return ParsePrefValue(text, *explicitKind);
  if (std::optional<PrefKind> stored = store.KindOf(key)) {
    // Quotes come off only for a stored string: a quoted "7" for an int key reaches ParseInt with
    // its quotes and is refused.
    PrefTextResult r = ParsePrefValue(*stored == PrefKind::String && Quoted(text) ? text.substr(1, text.size() - 2) : text,
                                      *stored);
    r.keptStoredKind = true;
    if (!r)
      r.error = Str("\"", key, "\" holds ", *stored == PrefKind::Int ? "an " : "a ", PrefKindName(*stored),
                    " and keeps that kind: ", r.error);
    return r;
  }
  PrefKind kind = LiteralPrefKind(text);
  return ParsePrefValue(kind == PrefKind::String && Quoted(text) ? text.substr(1, text.size() - 2) : text, kind);
}

bool SplitPrefAssignment(std::string_view text, std::string& key, std::string& value) {
  // a=b=c gives the key a and the value b=c; a= gives an empty value. On false, key and value keep
  // what they held.
  std::size_t eq = text.find('=');
  if (eq == std::string_view::npos || eq == 0) return false;
  key = std::string(text.substr(0, eq));
  value = std::string(text.substr(eq + 1));
  return true;
}

void SetPrefValue(PrefStore& store, std::string_view key, const PrefValue& value) {
  switch (PrefKindOf(value)) {
    case PrefKind::Int: store.SetInt(key, std::get<std::int32_t>(value)); break;
    case PrefKind::Float: store.SetFloat(key, std::get<float>(value)); break;
    case PrefKind::String: store.SetString(key, std::get<std::string>(value)); break;
  }
}

}  // namespace engine
