#pragma once
// The commands of the `tovak` executable, apart from argument parsing (main.cpp).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace app {

struct CommonOptions {
  std::filesystem::path content;
  std::filesystem::path dataDir;  // empty: the player's data folder
  std::uint64_t seed = 0;         // 0: from the clock
  std::string lang = "en";
  std::string host = "dev";
  std::string scene;
  std::vector<std::string> setPrefs;  // KEY=VALUE
  std::string hostSocket;  // pipe host: UNIX socket; empty: stdin/stdout
  std::string devVideo;    // dev host: ask|succeed|fail
  std::string unlockMode;  // dev host: 0|2
  std::string logLevel;    // debug|info|warning|error; empty: info in a run, debug in scenarios
};

// Sets the console's log level: `logLevel` when given, else `fallback`.
void ApplyLogLevel(const CommonOptions& common, engine::LogLevel fallback);

struct RunOptions {
  bool headless = false;
  std::optional<long> frames;
  std::optional<double> seconds;
  std::string screenshot;
  int afterFrames = 60;
  std::string window = "1280x720";
  bool fullscreen = false;
};

int RunGame(const CommonOptions& common, const RunOptions& run);
int RunScenarios(const CommonOptions& common, const std::vector<std::string>& files);
int CheckContent(const CommonOptions& common);
int PrefsList(const CommonOptions& common);
int PrefsGet(const CommonOptions& common, const std::string& key);
int PrefsSet(const CommonOptions& common, const std::string& key, const std::string& value, const std::string& kind);
int PrefsReset(const CommonOptions& common);

}  // namespace app
