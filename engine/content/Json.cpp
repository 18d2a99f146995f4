/*
 * Turns JSON text into Value trees and Value trees back into JSON text, with errors reported as a
 * message plus line and column. Parsing feeds the parser's SAX events into ValueBuilder, which
 * keeps the open containers on its own stack and hands each finished value to the container below
 * it; an object that has the shape of a reference becomes a RefPath on the way. ReadJsonFile loads
 * a file and passes its text through ParseJson. Writer walks a Value recursively and produces text
 * that reads back, writing null for what JSON cannot hold.
 */
#include "engine/content/Json.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <new>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace engine {
namespace {

using nlohmann::json;

// Length of the valid UTF-8 sequence starting at s[i], or 0 if it is not one (overlongs,
// surrogates and code points above U+10FFFF included).
std::size_t Utf8SequenceLength(std::string_view s, std::size_t i) {
  // Through unsigned char, because plain char may be signed and bytes from 0x80 up would then
  // compare as negative.
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  if (c < 0x80) return 1;
  // Lead bytes 0x80 to 0xC1 fall through to 0: they are continuation bytes, or could only start an
  // overlong two-byte form.
  std::size_t n;
  std::uint32_t cp;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    cp = c & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is invalid; this check also keeps the loop below
  // inside the view.
  if (i + n > s.size()) return 0;
  // Each continuation byte adds six bits. E2 82 AC: cp starts at 2, becomes 130, then 8364, which
  // is U+20AC.
  for (std::size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  // The lead byte alone does not rule these out: E0 80 80 decodes to 0, an overlong form, and F4
  // 90 80 80 to 0x110000, one past the last code point.
  if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF))) return 0;
  if (cp >= 0xD800 && cp <= 0xDFFF) return 0;
  return n;
}

// Error text from the parser can quote raw input; keep log lines short and valid UTF-8.
std::string SanitizeMessage(std::string_view s) {
  constexpr std::size_t kMaxLength = 240;
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    // Tested before each step, so a sequence or escape is never split; the text may pass the limit
    // by up to three bytes before the dots are added.
    if (out.size() >= kMaxLength) {
      out += "...";
      break;
    }
    std::size_t n = Utf8SequenceLength(s, i);
    // An invalid byte is spelled out in hex, so 0xFF shows as \xff, and the scan resumes at the
    // very next byte.
    if (n == 0) {
      out += Str("\\x", "0123456789abcdef"[static_cast<unsigned char>(s[i]) >> 4],
                 "0123456789abcdef"[static_cast<unsigned char>(s[i]) & 0xF]);
      ++i;
    } else {
      out.append(s, i, n);
      i += n;
    }
  }
  return out;
}

// nlohmann's what() is "[json.exception.parse_error.101] parse error at line 1, column 5: text";
// keep only the text, our own line/column come from the byte offset.
std::string ParserMessage(const std::string& what) {
  std::string_view s = what;
  // Each prefix is removed only if found, so a message in another format passes through whole.
  if (s.rfind("[json.exception.", 0) == 0) {
    if (auto close = s.find("] "); close != std::string_view::npos) s.remove_prefix(close + 2);
    if (s.rfind("parse error", 0) == 0) {
      if (auto colon = s.find(": "); colon != std::string_view::npos) s.remove_prefix(colon + 2);
    }
  }
  return SanitizeMessage(s);
}

// Line and column (1-based, column in code points) of the byte at `offset`.
void LocateOffset(std::string_view text, std::size_t offset, JsonError& e) {
  // An offset beyond the text, as for input that ends too early, is reported just after the last
  // character.
  if (offset > text.size()) offset = text.size();
  int line = 1;
  int column = 1;
  for (std::size_t i = 0; i < offset; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      ++line;
      // Continuation bytes (10xxxxxx) do not advance the column, so a three-byte character counts
      // once.
      column = 1;
    } else if ((c & 0xC0) != 0x80) {
      ++column;
    }
  }
  e.line = line;
  e.column = column;
}

// Byte offset of the bracket that opens nesting level kMaxJsonDepth + 1. Only called after
// the parser accepted everything before it, so the text up to there is well-formed.
std::size_t FindTooDeepOffset(std::string_view text) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      // Skips the escaped character, so \" does not end the string and brackets after it are still
      // seen as text.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // Uses the same limit as ValueBuilder::Open: the bracket that returns here is the one Open
      // refused.
      if (++depth > kMaxJsonDepth) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return text.size();
}

// True for an object with a string "ref" and optionally a string "component", and nothing else.
// Add has already merged duplicate keys, so two members can only be one of each. {"component":
// "X"} alone, or a "ref" that is not a string, stays a plain map.
bool IsRefObject(const Value::Map& m) {
  if (m.empty() || m.size() > 2) return false;
  bool hasRef = false;
  for (const auto& [k, v] : m) {
    if (!v.isString()) return false;
    if (k == "ref") hasRef = true;
    else if (k != "component") return false;
  }
  return hasRef;
}

// Builds a Value from SAX events with an explicit stack: no recursion, depth checked on entry.
class ValueBuilder {
 public:
  // Set once the outermost value is complete. A document that is just null also sets it, so having
  // a result differs from the result being null.
  std::optional<Value> result;
  // Set when Open refuses a container. That stops the parser without a parse_error call, so
  // ParseJson needs this flag to tell the cause.
  bool tooDeep = false;
  bool failed = false;
  std::size_t errorOffset = 0;
  std::string errorMessage;

  bool null() { return Add(Value()); }
  bool boolean(bool b) { return Add(Value(b)); }
  bool number_integer(json::number_integer_t i) { return Add(Value(static_cast<std::int64_t>(i))); }
  bool number_unsigned(json::number_unsigned_t u) {
    // Values up to 9223372036854775807 stay integers; a larger one would overflow int64, so it
    // becomes a double and may lose precision.
    if (u <= static_cast<json::number_unsigned_t>(std::numeric_limits<std::int64_t>::max()))
      return Add(Value(static_cast<std::int64_t>(u)));
    return Add(Value(static_cast<double>(u)));
  }
  bool number_float(json::number_float_t d, const json::string_t&) { return Add(Value(d)); }
  bool string(json::string_t& s) { return Add(Value(std::move(s))); }
  bool binary(json::binary_t&) { return false; }  // not produced by the text parser

  bool start_object(std::size_t) { return Open(Value::Map{}); }
  bool key(json::string_t& k) {
    // The key waits in the object's frame until its value is complete. If that value is itself a
    // container, it is built in a frame above and this key stays untouched.
    stack_.back().key = std::move(k);
    return true;
  }
  bool end_object() {
    // The frame must leave the stack before Add runs, since Add stores into whatever is on top,
    // which is then the parent.
    Frame frame = std::move(stack_.back());
    stack_.pop_back();
    Value::Map& m = frame.value.asMap();
    if (IsRefObject(m)) {
      RefPath ref;
      // IsRefObject has established that every member is a string and that a key other than "ref"
      // is "component", so asString and the two-way choice hold.
      for (auto& [k, v] : m) (k == "ref" ? ref.path : ref.component) = std::move(v.asString());
      return Add(Value(std::move(ref)));
    }
    return Add(std::move(frame.value));
  }
  bool start_array(std::size_t) { return Open(Value::List{}); }
  bool end_array() {
    Value v = std::move(stack_.back().value);
    stack_.pop_back();
    return Add(std::move(v));
  }

  // Keeps the failure for ParseJson, which has the text needed to turn the offset into a line and
  // column.
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) {
    failed = true;
    errorOffset = position;
    errorMessage = ParserMessage(ex.what());
    return false;
  }

 private:
  // One open container; key is the member name waiting for its value and is unused for lists.
  struct Frame {
    Value value;
    std::string key;
    // Built only once a map grows large, so small objects stay cheap and big ones linear.
    std::unordered_map<std::string, std::size_t> index;
  };
  static constexpr std::size_t kIndexThreshold = 16;

  bool Open(Value container) {
    // The size is the number of containers already open, so exactly kMaxJsonDepth levels are
    // accepted and the next one is refused.
    if (stack_.size() >= static_cast<std::size_t>(kMaxJsonDepth)) {
      tooDeep = true;
      return false;
    }
    stack_.push_back(Frame{std::move(container), {}, {}});
    return true;
  }

  // Stores a finished value in the innermost open container, or as the result when none is open.
  // In a map it goes under the pending key.
  bool Add(Value v) {
    if (stack_.empty()) {
      result = std::move(v);
      return true;
    }
    Frame& top = stack_.back();
    if (top.value.isList()) {
      top.value.asList().push_back(std::move(v));
      return true;
    }
    Value::Map& m = top.value.asMap();
    if (m.size() < kIndexThreshold) {
      for (auto& member : m) {
        if (member.first == top.key) {
          member.second = std::move(v);  // duplicate key: last value wins, first position kept
          return true;
        }
      }
    } else {
      // Filled when the map already holds 16 members and another arrives. Members are never
      // removed or moved to another position, so the stored positions stay right.
      if (top.index.empty())
        for (std::size_t i = 0; i < m.size(); ++i) top.index.emplace(m[i].first, i);
      if (auto it = top.index.find(top.key); it != top.index.end()) {
        m[it->second].second = std::move(v);
        return true;
      }
      // Records the position the new member is about to take. This must come before the
      // emplace_back below, which moves the key away.
      top.index.emplace(top.key, m.size());
    }
    m.emplace_back(std::move(top.key), std::move(v));
    return true;
  }

  // Open containers, outermost first; empty before the first container and again once the
  // outermost one closes.
  std::vector<Frame> stack_;
};

// ---- writing ----

void WriteString(std::string& out, std::string_view s) {
  out += '"';
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // Bytes from 0x80 up are copied as whole sequences; only ASCII reaches the escapes below.
    if (c >= 0x80) {
      std::size_t n = Utf8SequenceLength(s, i);
      if (n == 0) {
        out += "\xEF\xBF\xBD";  // U+FFFD: output must stay valid UTF-8 or it would not read back
        ++i;
      } else {
        out.append(s, i, n);
        i += n;
      }
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += "0123456789abcdef"[c >> 4];
          out += "0123456789abcdef"[c & 0xF];
        } else {
          out += static_cast<char>(c);
        }
    }
    ++i;
  }
  out += '"';
}

// Infinity and NaN have no JSON form, so they are written as null and read back as null, not as
// numbers.
void WriteFloat(std::string& out, double d) {
  if (!std::isfinite(d)) {
    out += "null";
    return;
  }
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);  // shortest text that round-trips
  if (ec != std::errc()) {
    out += "null";
    return;
  }
  std::string_view text(buf, static_cast<std::size_t>(end - buf));
  out += text;
  // Keeps the type across a round trip: 1.0 comes out of to_chars as "1", which would read back as
  // an integer, so it is written "1.0". Text such as "1e+22" already reads as a float.
  if (text.find_first_of(".eE") == std::string_view::npos) out += ".0";
}

// Appends to out as it walks the value. The depth argument serves only the indentation; members
// keep the order they have in the map.
class Writer {
 public:
  explicit Writer(bool pretty) : pretty_(pretty) {}

  void Write(const Value& v, int depth) {
    switch (v.type()) {
      case Value::Type::Null: out += "null"; break;
      case Value::Type::Bool: out += v.asBool() ? "true" : "false"; break;
      case Value::Type::Int: out += std::to_string(v.asInt()); break;
      case Value::Type::Float: WriteFloat(out, v.asNumber()); break;
      case Value::Type::String: WriteString(out, v.asString()); break;
      case Value::Type::List: {
        const auto& list = v.asList();
        if (list.empty()) {
          out += "[]";
          break;
        }
        out += '[';
        for (std::size_t i = 0; i < list.size(); ++i) {
          if (i) out += ',';
          NewLine(depth + 1);
          Write(list[i], depth + 1);
        }
        NewLine(depth);
        out += ']';
        break;
      }
      case Value::Type::Map: {
        const auto& map = v.asMap();
        if (map.empty()) {
          out += "{}";
          break;
        }
        out += '{';
        for (std::size_t i = 0; i < map.size(); ++i) {
          if (i) out += ',';
          NewLine(depth + 1);
          WriteString(out, map[i].first);
          out += pretty_ ? ": " : ":";
          Write(map[i].second, depth + 1);
        }
        NewLine(depth);
        out += '}';
        break;
      }
      // Written in the shape IsRefObject recognises, so it parses back into a reference. An empty
      // component is left out, and reading gives an empty one again.
      case Value::Type::Ref: {
        const RefPath& ref = v.asRef();
        out += '{';
        NewLine(depth + 1);
        out += pretty_ ? "\"ref\": " : "\"ref\":";
        WriteString(out, ref.path);
        if (!ref.component.empty()) {
          out += ',';
          NewLine(depth + 1);
          out += pretty_ ? "\"component\": " : "\"component\":";
          WriteString(out, ref.component);
        }
        NewLine(depth);
        out += '}';
        break;
      }
      // Live pointers mean nothing outside this process.
      case Value::Type::Object:
      case Value::Type::Component: out += "null"; break;
    }
  }

  std::string out;

 private:
  // Two spaces per level in pretty mode and nothing at all in compact mode, so callers need not
  // test the mode.
  void NewLine(int depth) {
    if (!pretty_) return;
    out += '\n';
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
  }
  bool pretty_;
};

}  // namespace

std::optional<Value> ParseJson(std::string_view text, JsonError* error) {
  JsonError e;
  std::optional<Value> result;
  try {
    ValueBuilder builder;
    bool ok = json::sax_parse(text.begin(), text.end(), &builder, json::input_format_t::json,
                              /*strict=*/true, /*ignore_comments=*/false);
    // The parser takes a NUL byte for the end of input, which would let "1\0garbage" through;
    // it never reads past the first NUL, so one found after a success is trailing garbage.
    std::size_t nul = text.find('\0');
    if (ok && builder.result && nul != std::string_view::npos) {
      e.message = "unexpected NUL byte";
      LocateOffset(text, nul, e);
    } else if (ok && builder.result) {
      result = std::move(builder.result);
    } else if (builder.tooDeep) {
      e.message = Str("nesting deeper than ", kMaxJsonDepth, " levels");
      LocateOffset(text, FindTooDeepOffset(text), e);
    } else if (builder.failed) {
      e.message = builder.errorMessage;
      // The parser reports how many bytes it read; the offending one is the last of them.
      LocateOffset(text, builder.errorOffset > 0 ? builder.errorOffset - 1 : 0, e);
    } else {
      e.message = "invalid JSON";
      LocateOffset(text, 0, e);
    }
  } catch (const std::bad_alloc&) {
    result.reset();
    e = JsonError{"out of memory while parsing", 0, 0};
  } catch (const std::exception& ex) {
    result.reset();
    e = JsonError{SanitizeMessage(ex.what()), 0, 0};
  } catch (...) {
    result.reset();
    e = JsonError{"unexpected failure while parsing", 0, 0};
  }
  if (result) return result;
  if (error) *error = std::move(e);
  else Log::Warning(FormatJsonError("<json>", e));
  return std::nullopt;
}

// Reads the whole file and parses it, reporting failures the same way as ParseJson: into `error`
// if given, otherwise as one warning that names the file.
std::optional<Value> ReadJsonFile(const std::filesystem::path& file, JsonError* error) {
  JsonError e;
  std::optional<Value> result;
  try {
    std::error_code ec;
    // The error_code overloads report a failed lookup by returning false rather than throwing.
    if (!std::filesystem::is_regular_file(file, ec)) {
      e.message = Str("cannot open '", file.string(), "': ",
                      std::filesystem::exists(file, ec) ? "not a regular file" : "no such file");
    } else {
      std::ifstream in(file, std::ios::binary);
      std::string text;
      if (in) text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      // True for a file that did not open. An empty file goes on to ParseJson and fails there as
      // invalid JSON.
      if (!in && !in.eof()) {
        e.message = Str("cannot read '", file.string(), "'");
      } else {
        // Passing &e keeps ParseJson from logging on its own under the name "<json>"; the error is
        // reported once, below, with the file's name.
        result = ParseJson(text, &e);
      }
    }
  } catch (const std::bad_alloc&) {
    result.reset();
    e = JsonError{Str("out of memory reading '", file.string(), "'"), 0, 0};
  } catch (const std::exception& ex) {
    result.reset();
    e = JsonError{Str("cannot read '", file.string(), "': ", SanitizeMessage(ex.what())), 0, 0};
  }
  if (result) return result;
  if (error) *error = std::move(e);
  else Log::Warning(FormatJsonError(file.string(), e));
  return std::nullopt;
}

std::string WriteJson(const Value& value, bool pretty) {
  Writer writer(pretty);
  writer.Write(value, 0);
  // The explicit move avoids copying the text, since a member of a local object is not moved on
  // return by itself.
  return std::move(writer.out);
}

// Gives "a.json:2:5: message" when a position is known and "a.json: message" when the line is 0 or
// less, as for files that ran out of memory while loading.
std::string FormatJsonError(const std::string& source, const JsonError& e) {
  if (e.line <= 0) return Str(source, ": ", e.message);
  return Str(source, ":", e.line, ":", e.column, ": ", e.message);
}

}  // namespace engine
