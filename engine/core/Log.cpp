/*
 * Stores log lines in a bounded history and echoes them to stderr, and prepares text for both
 * uses. Write adds the level's prefix, echoes a copy without markup and keeps the marked-up line
 * under a running number, by which LinesSince finds it again. One mutex guards the history,
 * counters and echo settings. StripMarkup and Escaped touch none of that state, so they need no
 * lock.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <mutex>
#include <utility>

namespace engine::Log {
namespace {
constexpr std::size_t kHistory = 4096;

struct State {
  std::mutex mutex;
  std::deque<std::string> lines;
  std::size_t next = 0;  // number of the next line
  std::size_t errors = 0;
  bool echo = true;
  LogLevel echoLevel = LogLevel::Debug;
};

State& state() {
  // Built on first use, so code that logs during static initialization elsewhere finds it ready.
  static State s;
  return s;
}

const char* prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "";
    case LogLevel::Info: return "";
    case LogLevel::Warning: return "warning: ";
    case LogLevel::Error: return "error: ";
  }
  return "";
}
}  // namespace

void Write(LogLevel level, std::string_view line) {
  State& s = state();
  std::string text = std::string(prefix(level)) + std::string(line);
  std::lock_guard lock(s.mutex);
  // Echoing under the lock keeps stderr in the same order as the history when several threads
  // write.
  if (s.echo && level >= s.echoLevel) std::fprintf(stderr, "%s\n", StripMarkup(text).c_str());
  s.lines.push_back(std::move(text));
  if (s.lines.size() > kHistory) s.lines.pop_front();
  ++s.next;
  if (level == LogLevel::Error) ++s.errors;
}

std::size_t NextLineNumber() {
  std::lock_guard lock(state().mutex);
  return state().next;
}

std::vector<std::string> LinesSince(std::size_t from) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  // Number of the oldest line still kept. After 5000 lines with 4096 kept it is 904, so a request
  // from 10 starts at 904 and one from 5000 returns nothing.
  std::size_t first = s.next - s.lines.size();
  std::vector<std::string> out;
  for (std::size_t n = std::max(from, first); n < s.next; ++n) out.push_back(s.lines[n - first]);
  return out;
}

void SetEcho(bool on) {
  std::lock_guard lock(state().mutex);
  state().echo = on;
}

bool echo() {
  std::lock_guard lock(state().mutex);
  return state().echo;
}

void SetEchoLevel(LogLevel level) {
  std::lock_guard lock(state().mutex);
  state().echoLevel = level;
}

LogLevel echoLevel() {
  std::lock_guard lock(state().mutex);
  return state().echoLevel;
}

bool ParseLevel(std::string_view name, LogLevel& level) {
  static constexpr std::pair<std::string_view, LogLevel> kNames[] = {
      {"debug", LogLevel::Debug}, {"info", LogLevel::Info}, {"warning", LogLevel::Warning}, {"error", LogLevel::Error}};
  // Names must match exactly, lower case included; on failure the caller's level is left
  // untouched.
  for (const auto& [n, l] : kNames)
    if (n == name) {
      level = l;
      return true;
    }
  return false;
}

namespace {
// Length of the rich-text tag at the start of `s`, or 0 when it is not one.
std::size_t MarkupTagLength(std::string_view s) {
  static constexpr std::string_view kOpen[] = {"color=", "size=", "material="};
  static constexpr std::string_view kPlain[] = {"b", "i", "/b", "/i", "/color", "/size", "/material"};
  if (s.size() < 3 || s[0] != '<') return 0;
  const std::size_t close = s.find('>', 1);
  if (close == std::string_view::npos) return 0;
  const std::string_view body = s.substr(1, close - 1);
  for (std::string_view p : kPlain)
    if (body == p) return close + 1;
  // These tags need a value, so "<color=>" stays as text. A '<' inside the body also refuses the
  // match, so in "<color=<b>" only the inner "<b>" is taken out.
  for (std::string_view p : kOpen)
    if (body.size() > p.size() && body.substr(0, p.size()) == p && body.find('<') == std::string_view::npos)
      return close + 1;
  return 0;
}
}  // namespace

std::string StripMarkup(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  for (std::size_t i = 0; i < line.size();) {
    if (std::size_t n = MarkupTagLength(line.substr(i))) {
      i += n;
      continue;
    }
    // Not a tag here, so one byte is copied and the search resumes at the next; a lone '<'
    // survives this way.
    out += line[i++];
  }
  return out;
}

std::size_t errorCount() {
  std::lock_guard lock(state().mutex);
  return state().errors;
}

namespace {
// Length of the well-formed UTF-8 sequence at the start of `s` (overlong forms and
// surrogates refused), or 0.
std::size_t Utf8Length(std::string_view s) {
  // The text must not be empty, since byte 0 is read unchecked. Later bytes go through cont first,
  // which checks the bounds, so a sequence cut off by the end of the text gives 0.
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  auto cont = [&](std::size_t i) { return i < s.size() && (byte(i) & 0xC0) == 0x80; };
  unsigned char b = byte(0);
  // Lead bytes C0 and C1 could only begin overlong forms and are left out. ASCII also yields 0
  // here, which is why Escaped handles it before calling.
  if (b >= 0xC2 && b <= 0xDF) return cont(1) ? 2 : 0;
  if (b >= 0xE0 && b <= 0xEF) {
    if (!cont(1) || !cont(2)) return 0;
    if (b == 0xE0 && byte(1) < 0xA0) return 0;  // overlong
    if (b == 0xED && byte(1) >= 0xA0) return 0;  // surrogate
    return 3;
  }
  if (b >= 0xF0 && b <= 0xF4) {
    if (!cont(1) || !cont(2) || !cont(3)) return 0;
    if (b == 0xF0 && byte(1) < 0x90) return 0;  // overlong
    if (b == 0xF4 && byte(1) >= 0x90) return 0;  // past U+10FFFF
    return 4;
  }
  return 0;
}

// How one piece of text is written in the log.
void AppendEscaped(std::string& out, std::string_view piece) {
  static constexpr char kHex[] = "0123456789abcdef";
  if (piece.size() == 1) {
    unsigned char c = static_cast<unsigned char>(piece[0]);
    switch (c) {
      case '\n': out += "\\n"; return;
      case '\r': out += "\\r"; return;
      case '\t': out += "\\t"; return;
      case '"': out += "\\\""; return;
      case '\\': out += "\\\\"; return;
      default: break;
    }
    // Bytes from 0x80 up arrive alone only when they are not part of a valid sequence. Each
    // becomes two hex digits, high half first: 0x1b is written as \x1b.
    if (c < 0x20 || c >= 0x7f) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
    return;
  }
  // The C1 controls (NEL among them) and the two line separators of Unicode.
  if (piece.size() == 2 && static_cast<unsigned char>(piece[0]) == 0xC2 &&
      static_cast<unsigned char>(piece[1]) < 0xA0) {
    unsigned char c = static_cast<unsigned char>(piece[1]);
    out += "\\u{";
    out += kHex[c >> 4];
    out += kHex[c & 15];
    out += '}';
    return;
  }
  if (piece == "\xE2\x80\xA8") return void(out += "\\u{2028}");
  if (piece == "\xE2\x80\xA9") return void(out += "\\u{2029}");
  out += piece;
}
}  // namespace

std::string Escaped(std::string_view text, std::size_t maxBytes) {
  // The note a cut text ends with; what precedes it must leave room for it.
  std::string note = "…(";
  note += std::to_string(text.size());
  note += " bytes)";
  // For 300 bytes of text the note takes 14 bytes, so a limit of 200 leaves 186 for the text
  // before it.
  const std::size_t roomBeforeNote = maxBytes > note.size() ? maxBytes - note.size() : 0;
  std::string out;
  std::size_t cutAt = 0;  // length of `out` at the last whole escape that leaves room for the note
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = static_cast<unsigned char>(text[i]) < 0x80 ? 1 : Utf8Length(text.substr(i));
    if (n == 0) n = 1;  // a stray byte is escaped on its own
    AppendEscaped(out, text.substr(i, n));
    // The output is measured, not the input, because an escape can be several times longer than
    // its source. Cutting back to cutAt never splits an escape or a UTF-8 sequence.
    if (out.size() > maxBytes) {
      out.resize(cutAt);
      out += note;
      return out;
    }
    // Recorded only while the note would still fit. Text that goes past this point but ends within
    // maxBytes is returned whole, without a note.
    if (out.size() <= roomBeforeNote) cutAt = out.size();
    i += n;
  }
  return out;
}

}  // namespace engine::Log
