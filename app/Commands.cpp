/*
 * Carries out the program's commands and turns each outcome into an exit code: 0 for success, 1
 * when the work ran but something failed, 2 when the request could not be started; a windowed run
 * passes on RunDesktop's own code. A run checks its options, opens the store, writes the
 * --set-pref values, builds the game around a host and settles the scene name. Then it hands over
 * to the window or steps frames itself. The pref commands each open their own store, and those
 * that change it save before reporting success.
 */
#include "app/Commands.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <thread>

#include "engine/content/ContentLibrary.h"
#include "engine/runtime/Game.h"
#include "engine/core/Log.h"
#include "engine/host/DevHost.h"
#include "engine/host/PipeHost.h"
#include "engine/prefs/PrefStore.h"
#include "engine/prefs/PrefText.h"
#include "engine/scenario/ScenarioRunner.h"
#ifdef TOVAK_HAS_PLATFORM
#include "engine/platform/DesktopHost.h"
#endif

namespace app {
namespace fs = std::filesystem;
namespace Log = engine::Log;
using engine::Str;

namespace {
// Raised by the signal handler and polled by the headless loop before each frame. Nothing here
// lowers it again: it serves one run per process.
std::atomic<bool> g_quit{false};
void OnSignal(int) { g_quit = true; }

// With no default in the switch, a compiler that warns about unhandled enumerators can point out a
// kind added later. "?" answers for a value outside the three.
const char* KindName(engine::PrefKind k) {
  switch (k) {
    case engine::PrefKind::Int: return "int";
    case engine::PrefKind::Float: return "float";
    case engine::PrefKind::String: return "string";
  }
  return "?";
}

std::string Show(const engine::PrefEntry& e) {
  switch (e.kind) {
    case engine::PrefKind::Int: return std::to_string(e.i);
    case engine::PrefKind::Float: {
      char buf[32];
      // Nine significant digits are enough to read a 32-bit float back unchanged: 0.1f shows as
      // 0.100000001. The longest such text fits easily in 32 characters.
      std::snprintf(buf, sizeof buf, "%.9g", e.f);
      return buf;
    }
    case engine::PrefKind::String: return e.s;
  }
  return {};
}

std::unique_ptr<engine::PrefStore> OpenStore(const CommonOptions& common) {
  fs::path file = engine::DefaultPrefsFile(common.dataDir);
  return engine::OpenSqlitePrefs(file);
}

// The refusal line of a value that does not fit; `how` says how the kind could change.
void ReportRefusal(const char* who, const engine::PrefTextResult& r, const char* how) {
  std::cerr << who << r.error << "; nothing stored";
  // The hint is for a refusal that came from the kind the key already has; there the same text may
  // fit once the kind is changed.
  if (r.keptStoredKind) std::cerr << " (" << how << ")";
  std::cerr << "\n";
}

// Every assignment is checked before the store sees any of them: one bad value leaves the
// saved data as it was.
bool ApplySetPrefs(const CommonOptions& common, engine::PrefStore& store) {
  // Holds the parsed pairs until the whole list has passed; an early return drops them with the
  // store untouched.
  std::vector<std::pair<std::string, engine::PrefValue>> accepted;
  for (const std::string& a : common.setPrefs) {
    std::string key, text;
    if (!engine::SplitPrefAssignment(a, key, text)) {
      std::cerr << "tovak: --set-pref wants KEY=VALUE with a non-empty KEY, got \"" << a << "\"\n";
      return false;
    }
    // Each text is checked against the store as it stood before any of these assignments, so a key
    // given twice is checked the same way both times.
    engine::PrefTextResult r = engine::ParsePrefValueFor(store, key, text);
    if (!r) {
      ReportRefusal("tovak: --set-pref: ", r, "`tovak prefs set KEY VALUE --kind KIND` changes it");
      return false;
    }
    accepted.emplace_back(std::move(key), std::move(*r.value));
  }
  // Written in command-line order, so the last of two values for one key is written last. Nothing
  // is saved here: the headless run calls Save after its last frame, and RunDesktop is handed the
  // store.
  for (const auto& [key, value] : accepted) engine::SetPrefValue(store, key, value);
  return true;
}

// Zero counts as "no seed given", so --seed 0 also takes the clock. A run that must be repeatable
// needs a seed other than 0.
std::uint64_t Seed(const CommonOptions& c) {
  if (c.seed) return c.seed;
  return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}
}  // namespace

namespace {

// What a run was asked that it cannot do, before anything is opened ("" when all is well).
std::string CheckRunOptions(const CommonOptions& common, const RunOptions& run) {
  // With an error code passed in, is_directory answers false for a path it cannot examine instead
  // of throwing. An empty content path skips the test.
  std::error_code ec;
  if (!common.content.empty() && !fs::is_directory(common.content, ec)) {
    std::string e = "no content folder \"";
    e += common.content.string();
    e += "\"";
    return e;
  }
  if (run.frames && *run.frames < 0) return "--frames wants 0 or more";
  // isfinite turns away NaN and infinity. The upper bound keeps the later frame count in range: 10
  // 000 000 s at 60 frames a second is 600 000 000, which fits even a 32-bit long.
  if (run.seconds && !(std::isfinite(*run.seconds) && *run.seconds > 0 && *run.seconds <= 1e7))
    return "--seconds wants a number of seconds above 0 (at most 10 000 000)";
  if (!run.screenshot.empty()) {
    if (run.headless) return "--screenshot needs the window: a headless run draws nothing";
    if (run.afterFrames < 0) return "--after-frames wants 0 or more";
    // The screenshot frame must be below the limit: with the default of 60, --frames 60 is refused
    // and --frames 61 passes.
    if (run.frames && run.afterFrames >= *run.frames)
      return "--after-frames lies past --frames: the run ends before the screenshot";
  }
  return {};
}

}  // namespace

void ApplyLogLevel(const CommonOptions& common, engine::LogLevel fallback) {
  engine::LogLevel level = fallback;
  if (!common.logLevel.empty()) engine::Log::ParseLevel(common.logLevel, level);  // checked by the parser
  Log::SetEchoLevel(level);
}

int RunGame(const CommonOptions& common, const RunOptions& run) {
  ApplyLogLevel(common, engine::LogLevel::Info);
  if (std::string err = CheckRunOptions(common, run); !err.empty()) {
    std::cerr << "tovak: " << err << "\n";
    return 2;
  }
  auto store = OpenStore(common);
  if (!ApplySetPrefs(common, *store)) return 2;
  engine::GameConfig config;
  config.contentRoot = common.content;
  // The game gets a plain pointer and does not own the store. The store is declared before the
  // game, so it is destroyed after it.
  config.prefs = store.get();
  config.seed = Seed(common);
  config.language = common.lang;
  config.headless = true;
#ifndef TOVAK_HAS_PLATFORM
  if (!run.headless) Log::Info("this build has no window front end; running headless");
#endif
  // What the run will do, as opposed to what was asked: a build without the platform forces it to
  // false. The game config and the dev host both take their headless setting from it, so they
  // agree.
  bool windowed = !run.headless;
#ifndef TOVAK_HAS_PLATFORM
  windowed = false;
#endif
  config.headless = !windowed;
  // The host outlives the game.
  std::unique_ptr<engine::HostActivity> host;
  // A second, non-owning pointer to the object `host` owns. It stays null with the pipe host, so
  // each use below tests it first.
  engine::DevHost* devHost = nullptr;
  if (common.host == "pipe") {
    std::unique_ptr<engine::PipeHost> pipe = common.hostSocket.empty() ? engine::PipeHost::OverStdio()
                                                                       : engine::PipeHost::ConnectUnix(common.hostSocket);
    if (!pipe) {
      std::cerr << "tovak: cannot reach the host\n";
      return 2;
    }
    host = std::move(pipe);
  } else {
    engine::DevHostOptions o;
    o.settings = common.content / "devhost.json";
    o.headless = !windowed;
    // An option left empty keeps the default of DevHostOptions.
    if (!common.devVideo.empty()) o.video = engine::ParseDevVideoMode(common.devVideo);
    if (!common.unlockMode.empty()) o.unlockMode = common.unlockMode;
    auto dev = std::make_unique<engine::DevHost>(o);
    // Taken before the move on the next line, which leaves `dev` empty.
    devHost = dev.get();
    host = std::move(dev);
  }
  config.host = host.get();
  engine::Game game(config);
  std::string scene = common.scene.empty() ? game.content().SceneName(0) : common.scene;
  // A scene may be named by its build index, as a scenario may.
  if (!scene.empty() && scene.find_first_not_of("0123456789") == std::string::npos) {
    // Nine digits at most keep std::stoi from throwing: 999999999 fits a 32-bit int, while
    // 9999999999 would be out of range. A longer number ends in the same "no scene" message.
    const std::string byIndex = scene.size() <= 9 ? game.content().SceneName(std::stoi(scene)) : std::string();
    if (byIndex.empty()) {
      std::cerr << "tovak: no scene at build index " << scene << " in the build list\n";
      return 2;
    }
    scene = byIndex;
  }
  if (scene.empty()) {
    std::cerr << "tovak: the build list is empty and no --scene was given\n";
    return 2;
  }
  // Noted before HasScene, because building the game may already have recorded errors. A count
  // that grows during the call means the scene is there but unreadable; an unchanged one means
  // there is no such scene.
  const std::size_t errorsBefore = game.content().errorCount();
  if (!game.content().HasScene(scene)) {
    if (game.content().errorCount() > errorsBefore)
      std::cerr << "tovak: scene \"" << scene << "\" cannot be read (see the error above)\n";
    else
      std::cerr << "tovak: no scene \"" << scene << "\"\n";
    return 2;
  }
  game.LoadSceneNow(scene);
#ifdef TOVAK_HAS_PLATFORM
  if (windowed) {
    engine::DesktopOptions opt;
    int w = 0, h = 0;
    // Both numbers must be read and be above 0: "1280" yields one number and is refused, and
    // "0x720" yields two but fails on the width.
    if (std::sscanf(run.window.c_str(), "%dx%d", &w, &h) == 2 && w > 0 && h > 0) {
      opt.width = w;
      opt.height = h;
    } else {
      std::cerr << "tovak: --window wants WxH, got \"" << run.window << "\"\n";
      return 2;
    }
    opt.fullscreen = run.fullscreen;
    opt.screenshot = run.screenshot;
    opt.afterFrames = run.afterFrames;
    opt.frames = run.frames.value_or(0);
    opt.seconds = run.seconds.value_or(0);
    opt.inputBindings = common.content / "input.json";
    // Captures the pointer by value. With the pipe host it is null and this never asks to quit.
    opt.shouldQuit = [devHost] { return devHost && devHost->quitRequested(); };
    opt.screenshotDir = engine::DefaultPrefsFile(common.dataDir).parent_path() / "screenshots";  // F12
    int rc = engine::RunDesktop(game, *store, opt);
    // Any result but "no display" is final and becomes the exit code. The code below therefore
    // serves headless runs, including those that fall back from a window.
    if (rc != engine::kDesktopNoDisplay) return rc;
    std::cerr << "tovak: no display or no OpenGL 3.3; running headless\n";
    if (!run.screenshot.empty()) std::cerr << "tovak: no screenshot without a window\n";
    // The dev host was set up for a window, so it has to be told of the change. The scene is then
    // loaded again, so the headless run starts from a fresh load.
    if (devHost) devHost->SetHeadless(true);
    game.LoadSceneNow(scene);
  }
#endif
  const float dt = 1.0f / 60.0f;
  // --frames comes first, then --seconds, and -1 means no limit. Adding 0.5 rounds to the nearest
  // step: 1/60 as a float is slightly too large, so 2 s gives 119.99999, which would be cut to 119
  // instead of 120.
  long limit = run.frames ? *run.frames : run.seconds ? static_cast<long>(*run.seconds / dt + 0.5) : -1;
  bool paced = !run.frames && !run.seconds;  // an open-ended run plays in real time
  // From here on an interrupt ends the loop between two frames instead of killing the process, so
  // the Save below still happens.
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  auto start = std::chrono::steady_clock::now();
  auto next = start;
  long frame = 0;
  for (; (limit < 0 || frame < limit) && !g_quit && !(devHost && devHost->quitRequested()); ++frame) {
    game.Frame(dt);
    if (paced) {
      // The deadline moves on from the previous deadline, not from the current time, so small
      // oversleeps do not add up. After a slow frame the deadline may have passed already; the
      // loop then runs without sleeping until it has caught up.
      next += std::chrono::microseconds(16667);
      std::this_thread::sleep_until(next);
      // One line every 300 frames, about five seconds of real time; the first comes after frame
      // 300, when the counter is 299.
      if (frame % 300 == 299)
        std::cout << "tovak: frame " << frame + 1 << ", scene " << game.activeScene().name() << ", "
                  << game.activeScene().objectCount() << " objects\n" << std::flush;
    }
  }
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Saved before the summary, which reports the result; a failed save makes an otherwise good run
  // return 1.
  bool saved = store->Save();
  std::cout << "tovak: " << frame << " frames (" << frame * dt << " s game time) in " << wall << " s; scene "
            << game.activeScene().name() << ", " << game.activeScene().objectCount() << " objects; prefs "
            << (saved ? "saved" : "NOT saved") << " to " << store->description() << "\n";
  return saved ? 0 : 1;
}

int RunScenarios(const CommonOptions& common, const std::vector<std::string>& files) {
  ApplyLogLevel(common, engine::LogLevel::Debug);
  engine::ScenarioRunner runner(common.content, std::cout);
  int failed = 0, malformed = 0, expectations = 0;
  for (const std::string& f : files) {
    engine::ScenarioOutcome o = runner.RunFile(f);
    expectations += o.expectations;
    failed += o.failures;
    // Counts files, while the two lines above add up expectations. A malformed file does not stop
    // the ones after it.
    malformed += o.malformed ? 1 : 0;
  }
  std::cerr << "tovak scenario: " << files.size() << " file(s), " << expectations << " expectation(s), " << failed
            << " failed, " << malformed << " malformed\n";
  return failed || malformed ? 1 : 0;
}

// Loads everything through one game and drains the library's error list after each step, so that
// each error is counted once and under the step that caused it. A new step must drain the list
// too, or its errors fall to the next one.
int CheckContent(const CommonOptions& common) {
  ApplyLogLevel(common, engine::LogLevel::Info);
  std::error_code ec;
  const fs::file_status folder = fs::status(common.content, ec);
  if (!fs::is_directory(folder)) {
    std::cerr << "tovak check-content: no content folder at " << common.content;
    // A missing folder needs no further reason; the system's message is added for other failures,
    // such as a denied permission.
    if (ec && folder.type() != fs::file_type::not_found) std::cerr << " (" << ec.message() << ")";
    std::cerr << "\n";
    return 2;
  }
  engine::GameConfig config;
  config.contentRoot = common.content;
  // A fixed seed, so that repeated checks start from the same random state.
  config.seed = 1;
  engine::Game game(config);
  engine::ContentLibrary& lib = game.content();
  std::size_t problems = lib.TakeErrors().size();  // the build list itself
  std::size_t scenes = 0, prefabs = 0;
  // Each listing logs the folders and files it cannot read, and the rest is still checked.
  for (const std::string& name : lib.buildList())
    if (!lib.HasSceneFile(name)) {
      // HasSceneFile may already have recorded why it failed; the plain "does not exist" line is
      // for when it recorded nothing.
      if (lib.errorCount() == 0)
        Log::Error(Str("build list names scene \"", name, "\" but content/scenes/", name, ".json does not exist"));
      // A missing scene counts as one problem even with no recorded error; with two recorded it
      // counts as two.
      const std::size_t errors = lib.TakeErrors().size();
      problems += errors ? errors : 1;
    }
  const std::vector<std::string> prefabPaths = lib.AllPrefabPaths();
  problems += lib.TakeErrors().size();
  for (const std::string& p : prefabPaths) {
    lib.LoadPrefab(p);
    problems += lib.TakeErrors().size();
    ++prefabs;
  }
  // The call returns its own count, so the list it leaves behind is emptied unread; otherwise the
  // same problems would be added again with the scene listing.
  problems += lib.CheckOtherResources();
  lib.TakeErrors();
  const std::vector<std::string> sceneFiles = lib.AllSceneFiles();
  problems += lib.TakeErrors().size();
  for (const std::string& s : sceneFiles) {
    // The log's count keeps running, so a scene's share is the difference. With 2 content errors
    // and 3 logged ones the scene adds 3, not 5.
    const std::size_t logged = Log::errorCount();
    game.LoadSceneNow(s);
    game.Frame(1.0f / 60.0f);  // Awake/Start of the scene run too
    // A component that finds its settings inconsistent on its first frame logs an error:
    // that counts too (content errors are logged as well, so the larger count is taken).
    problems += std::max(lib.TakeErrors().size(), Log::errorCount() - logged);
    ++scenes;
  }
  std::cout << "tovak check-content: " << scenes << " scene(s), " << prefabs << " prefab(s), " << problems
            << " problem(s)\n";
  return problems ? 1 : 0;
}

int PrefsList(const CommonOptions& common) {
  auto store = OpenStore(common);
  for (const auto& e : store->List()) std::cout << e.key << "\t" << KindName(e.kind) << "\t" << Show(e) << "\n";
  return 0;
}

int PrefsGet(const CommonOptions& common, const std::string& key) {
  auto store = OpenStore(common);
  // Searches the listing because an entry carries its own kind, which Show needs. An empty string
  // prints an empty line and returns 0, unlike a missing key.
  for (const auto& e : store->List())
    if (e.key == key) {
      std::cout << Show(e) << "\n";
      return 0;
    }
  std::cerr << "tovak prefs: no key \"" << key << "\"\n";
  return 1;
}

int PrefsSet(const CommonOptions& common, const std::string& key, const std::string& value, const std::string& kind) {
  std::optional<engine::PrefKind> explicitKind;
  // The assignment inside the test is deliberate: an unknown name gives an empty optional and is
  // refused before the store is opened. Without a kind the optional stays empty, and
  // ParsePrefValueFor settles the kind.
  if (!kind.empty() && !(explicitKind = engine::PrefKindFromName(kind))) {
    std::cerr << "tovak prefs set: kind must be int, float or string\n";
    return 2;
  }
  auto store = OpenStore(common);
  // The key is taken as given, '=' and all: only --set-pref splits KEY=VALUE.
  engine::PrefTextResult r = engine::ParsePrefValueFor(*store, key, value, explicitKind);
  if (!r) {
    ReportRefusal("tovak prefs set: ", r, "--kind changes it");
    return 2;
  }
  engine::SetPrefValue(*store, key, *r.value);
  if (!store->Save()) {
    std::cerr << "tovak prefs set: could not save to " << store->description() << "\n";
    return 1;
  }
  return 0;
}

int PrefsReset(const CommonOptions& common) {
  auto store = OpenStore(common);
  // Counted before DeleteAll, since the listing has nothing left to count afterwards.
  std::size_t n = store->List().size();
  store->DeleteAll();
  if (!store->Save()) {
    std::cerr << "tovak prefs reset: could not save to " << store->description() << "\n";
    return 1;
  }
  std::cout << "tovak prefs: removed " << n << " key(s) from " << store->description() << "\n";
  return 0;
}

}  // namespace app
