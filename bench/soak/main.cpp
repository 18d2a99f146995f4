// The soak bench: the House headless for an hour of game time, then a thousand reloads,
// printing the memory curve as one JSON line per sample. What it watches for is growth:
// resident memory that keeps rising with game time or with reloads is a leak, whatever the
// allocator gives back to the system.
//
//   build/bench/soak/soak [--scene House] [--seconds 3600] [--reloads 1000] [--level 5]
//                         [--survival 0|1] [--content DIR]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "engine/content/ContentLibrary.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "engine/runtime/Game.h"

namespace {

// A "VmRSS"-style line of /proc/self/status, in KiB (0 where unavailable).
long StatusKib(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::size_t n = std::strlen(key);
  while (std::getline(in, line))
    if (line.compare(0, n, key) == 0 && line.size() > n && line[n] == ':') return std::atol(line.c_str() + n + 1);
  return 0;
}

struct Options {
  std::string content = TOVAK_SOURCE_DIR "/content";
  std::string scene = "House";
  double seconds = 3600;
  int reloads = 1000;
  int level = 5;
  int survival = 0;
};

bool Parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) return false;
    const char* v = argv[++i];
    if (a == "--content") o.content = v;
    else if (a == "--scene") o.scene = v;
    else if (a == "--seconds") o.seconds = std::atof(v);
    else if (a == "--reloads") o.reloads = std::atoi(v);
    else if (a == "--level") o.level = std::atoi(v);
    else if (a == "--survival") o.survival = std::atoi(v);
    else return false;
  }
  return o.seconds >= 0 && o.reloads >= 0;
}

void Sample(const char* phase, double gameSeconds, int reloads, std::size_t objects) {
  std::printf("{\"phase\":\"%s\",\"game_s\":%.0f,\"reloads\":%d,\"objects\":%zu,\"rss_kib\":%ld,\"peak_kib\":%ld}\n",
              phase, gameSeconds, reloads, objects, StatusKib("VmRSS"), StatusKib("VmHWM"));
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!Parse(argc, argv, o)) {
    std::fprintf(stderr, "usage: soak [--scene NAME] [--seconds S] [--reloads N] [--level L] [--survival 0|1] [--content DIR]\n");
    return 2;
  }
  engine::Log::SetEcho(false);  // an hour of the game's own lines says nothing about memory
  std::unique_ptr<engine::PrefStore> prefs = engine::OpenMemoryPrefs();
  prefs->SetInt("Level", o.level);
  prefs->SetInt("SurvivalMode", o.survival);
  engine::GameConfig config;
  config.contentRoot = o.content;
  config.prefs = prefs.get();
  config.seed = 7;
  engine::Game game(config);
  if (!game.content().HasScene(o.scene) || !game.LoadSceneNow(o.scene)) {
    std::fprintf(stderr, "soak: no scene \"%s\" in %s\n", o.scene.c_str(), o.content.c_str());
    return 2;
  }
  constexpr float kDt = 1.0f / 60.0f;
  const long framesPerSample = 60L * 300;  // every five minutes of game time
  const long frames = static_cast<long>(o.seconds * 60);
  Sample("play", 0, 0, game.activeScene().objectCount());
  for (long f = 1; f <= frames; ++f) {
    game.Frame(kDt);
    if (f % framesPerSample == 0 || f == frames)
      Sample("play", static_cast<double>(f) / 60, 0, game.activeScene().objectCount());
  }
  // Each reload plays a few frames, so that what the scene starts (routines, pools, agents)
  // is really running when it goes.
  for (int r = 1; r <= o.reloads; ++r) {
    game.LoadSceneNow(o.scene);
    for (int f = 0; f < 10; ++f) game.Frame(kDt);
    if (r % 100 == 0 || r == o.reloads) Sample("reload", o.seconds, r, game.activeScene().objectCount());
  }
  return 0;
}
