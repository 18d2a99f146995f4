/*
 * Copies single fields out of a parsed host record into plain C++ variables. Each reader looks up
 * its key, returns silently when it is absent, logs through WrongType on a mismatch and assigns
 * only after the type check, so the caller's initial value survives a failure. Strings goes the
 * other way, from a vector back to a Value list.
 */
#include "game/host/HostPayload.h"

#include <cmath>
#include <limits>

#include "engine/core/Log.h"

namespace game::HostPayload {
using engine::Str;
using engine::Value;
using engine::Log::Warning;

bool TruncateUtf8(std::string& text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return false;
  // text[cut] is the first byte to be dropped. With a three-byte character at bytes 3 to 5 and
  // maxBytes 5, cut steps from 5 to 3 and the whole character goes.
  std::size_t cut = maxBytes;
  // Step back over continuation bytes so the last sequence stays whole.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  text.resize(cut);
  return true;
}

namespace {
void WrongType(std::string_view where, std::string_view key, const char* wanted, const Value& got) {
  Warning(Str("host payload ", where, ".", key, ": expected ", wanted, ", got ", Value::TypeName(got.type()),
              "; the field keeps its zero value"));
}
}  // namespace

void ReadString(const Value& from, std::string_view key, std::string& out, std::string_view where) {
  const Value* v = from.find(key);
  if (!v) return;
  if (!v->isString()) return WrongType(where, key, "a string", *v);
  out = v->asString();
  if (TruncateUtf8(out, kMaxText)) Warning(Str("host payload ", where, ".", key, ": cut to ", kMaxText, " bytes"));
}

void ReadBool(const Value& from, std::string_view key, bool& out, std::string_view where) {
  const Value* v = from.find(key);
  if (!v) return;
  if (!v->isBool()) return WrongType(where, key, "a boolean", *v);
  out = v->asBool();
}

void ReadInt(const Value& from, std::string_view key, int& out, std::string_view where) {
  const Value* v = from.find(key);
  if (!v) return;
  double d = 0;
  // A float with a whole value is accepted, so 3.0 reads as 3, while 3.5 and NaN fail the floor
  // comparison.
  if (v->isInt())
    d = static_cast<double>(v->asInt());
  else if (v->isFloat() && std::floor(v->asNumber()) == v->asNumber())
    d = v->asNumber();
  else
    return WrongType(where, key, "an integer", *v);
  // Must come before the cast, since converting an out-of-range double to int is undefined; an
  // infinity passes the floor test and is stopped here.
  if (d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
    return WrongType(where, key, "a 32-bit integer", *v);
  out = static_cast<int>(d);
}

void ReadStrings(const Value& from, std::string_view key, std::vector<std::string>& out, std::string_view where) {
  const Value* v = from.find(key);
  if (!v) return;
  if (!v->isList()) return WrongType(where, key, "a list of strings", *v);
  // Filled aside so that a non-string entry found midway leaves `out` untouched instead of half
  // filled.
  std::vector<std::string> tmp;
  for (const Value& e : v->asList()) {
    if (tmp.size() == kMaxItems) {
      Warning(Str("host payload ", where, ".", key, ": only the first ", kMaxItems, " entries are kept"));
      break;
    }
    if (!e.isString()) {
      WrongType(where, key, "a list of strings", *v);
      return;
    }
    tmp.push_back(e.asString());
    TruncateUtf8(tmp.back(), kMaxText);
  }
  out = std::move(tmp);
}

Value Strings(const std::vector<std::string>& list) {
  Value::List out;
  for (const std::string& s : list) out.emplace_back(s);
  return out;
}

}  // namespace game::HostPayload
