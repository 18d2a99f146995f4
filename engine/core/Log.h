#pragma once
// The engine log: diagnostic lines for developers, never shown to the player.
// Lines are echoed to stderr (unless muted, and from the echo level up, with rich-text
// markup taken out) and kept whole in a bounded history so that scenarios and tests can
// look for them whatever the echo level.
#include <cstddef>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Debug: the game's own chatter (progress prints, host cells); Info: what a developer wants
// to see in a normal run.
enum class LogLevel { Debug, Info, Warning, Error };

namespace Log {
void Write(LogLevel level, std::string_view line);
inline void Debug(std::string_view line) { Write(LogLevel::Debug, line); }
inline void Info(std::string_view line) { Write(LogLevel::Info, line); }
inline void Warning(std::string_view line) { Write(LogLevel::Warning, line); }
inline void Error(std::string_view line) { Write(LogLevel::Error, line); }

// Sequence number of the next line to be written; lines keep their number for life.
std::size_t NextLineNumber();
// Lines numbered `from` and later that are still in the history (oldest first).
std::vector<std::string> LinesSince(std::size_t from);
// Echo to stderr; off in tests that expect errors so their output stays readable.
void SetEcho(bool echo);
bool echo();
// Lines below `level` are kept in the history but not echoed (default: every line).
void SetEchoLevel(LogLevel level);
LogLevel echoLevel();
// "debug", "info", "warning" or "error"; false for anything else.
bool ParseLevel(std::string_view name, LogLevel& level);
// The line without its rich-text tags (<color=…>, </color>, <b>, <i>, <size=…> and their
// ends), as the console shows it; other angle brackets stay.
std::string StripMarkup(std::string_view line);
// Count of Error lines written so far (check-content uses it).
std::size_t errorCount();

// Text from outside the game (a host's names and payloads) made fit for a log line: control
// characters, quotes, backslashes and broken UTF-8 come out as \n, \", \\, \xNN (the C1
// controls, U+2028 and U+2029 as \u{…}), so the text stays on its one line. The result is at
// most `maxBytes` long; a cut one ends in "…(N bytes)", N being the length of the whole text.
constexpr std::size_t kMaxEscaped = 200;
std::string Escaped(std::string_view text, std::size_t maxBytes = kMaxEscaped);
}  // namespace Log

// Concatenates anything streamable: Log::Info(Str("loaded ", n, " objects")).
template <typename... Args>
std::string Str(const Args&... args) {
  std::ostringstream out;
  (out << ... << args);
  return out.str();
}

}  // namespace engine
