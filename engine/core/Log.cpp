#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <mutex>

namespace engine::Log {
namespace {
constexpr std::size_t kHistory = 4096;

struct State {
  std::mutex mutex;
  std::deque<std::string> lines;
  std::size_t next = 0;  // number of the next line
  std::size_t errors = 0;
  bool echo = true;
};

State& state() {
  static State s;
  return s;
}

const char* prefix(LogLevel level) {
  switch (level) {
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
  if (s.echo) std::fprintf(stderr, "%s\n", text.c_str());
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

std::size_t errorCount() {
  std::lock_guard lock(state().mutex);
  return state().errors;
}

}  // namespace engine::Log
