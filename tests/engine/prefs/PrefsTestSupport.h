#pragma once
// Helpers for the prefs tests: a temporary folder, a log capture, raw file and SQLite access.
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"

namespace prefs_test {
namespace fs = std::filesystem;

// A fresh folder under the temp folder, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "tovak-prefs-XXXXXX").string();
    if (mkdtemp(tmpl.data())) path_ = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }
  fs::path operator/(std::string_view name) const { return path_ / name; }

 private:
  fs::path path_;
};

// Mutes the log echo and collects the lines written while it lives.
class LogCapture {
 public:
  LogCapture() : from_(engine::Log::NextLineNumber()), echo_(engine::Log::echo()) { engine::Log::SetEcho(false); }
  ~LogCapture() { engine::Log::SetEcho(echo_); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> lines() const { return engine::Log::LinesSince(from_); }
  // Lines that start with `prefix` ("warning: ", "error: ") and contain `part`.
  int count(std::string_view prefix, std::string_view part = "") const {
    int n = 0;
    for (const auto& l : lines())
      if (l.starts_with(prefix) && l.find(part) != std::string::npos) ++n;
    return n;
  }
  int warnings(std::string_view part = "") const { return count("warning: ", part); }
  int errors(std::string_view part = "") const { return count("error: ", part); }
  std::string all() const {
    std::string out;
    for (const auto& l : lines()) out += l + "\n";
    return out;
  }

 private:
  std::size_t from_;
  bool echo_;
};

inline std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const fs::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Files in `dir` whose name contains ".damaged-" but are not side files (-wal, -journal).
inline std::vector<fs::path> DamagedFiles(const fs::path& dir) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    if (name.find(".damaged-") == std::string::npos) continue;
    if (name.ends_with("-wal") || name.ends_with("-journal") || name.ends_with("-shm")) continue;
    out.push_back(e.path());
  }
  return out;
}

// A second, raw connection to a database file (what another process or a tool would hold).
class RawDb {
 public:
  explicit RawDb(const fs::path& file) { sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr); }
  ~RawDb() { sqlite3_close_v2(db_); }
  RawDb(const RawDb&) = delete;
  RawDb& operator=(const RawDb&) = delete;
  // SQLITE_OK or the error code; the message goes to `error()`.
  int exec(const std::string& sql) {
    char* err = nullptr;
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err);
    error_ = err ? err : "";
    sqlite3_free(err);
    return rc;
  }
  const std::string& error() const { return error_; }
  sqlite3* get() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
  std::string error_;
};

}  // namespace prefs_test
