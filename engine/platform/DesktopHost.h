#pragma once
// The desktop front end's entry point: plays a game in a window until the player quits.
//
//   engine::DesktopOptions opt;  // --window WxH, --fullscreen, --screenshot, --after-frames...
//   int rc = engine::RunDesktop(game, store, opt);
//   if (rc == engine::kDesktopNoDisplay) { /* run headless instead */ }
//
// The game should be loaded (LoadSceneNow) before the call. RunDesktop opens the window,
// renderer, text, input devices and the SDL sound device, and restores the game's headless
// state (measurer, painter, GUI pass) when it returns.
#include <filesystem>
#include <functional>
#include <string>

namespace engine {

class Game;
class PrefStore;

struct DesktopOptions {
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  bool vsync = true;
  // Written as PNG once `afterFrames` frames have been drawn; the run then ends unless
  // `frames` or `seconds` asks for more.
  std::string screenshot;
  int afterFrames = 60;
  long frames = 0;      // 0: no limit
  double seconds = 0;   // 0: no limit (real time)
  // Where F12 writes its screenshots; empty: the current directory.
  std::filesystem::path screenshotDir;
  // The player's binding table; empty: <content>/input.json.
  std::filesystem::path inputBindings;
  bool hidden = false;  // no visible window (tests)
  // Asked once a frame; true ends the run like closing the window (e.g. the host's quit dialog).
  std::function<bool()> shouldQuit;
};

// Exit codes of RunDesktop.
inline constexpr int kDesktopOk = 0;
inline constexpr int kDesktopFailed = 1;     // preferences or the requested screenshot not written
inline constexpr int kDesktopNoDisplay = 3;  // no display or no OpenGL 3.3: nothing was run

int RunDesktop(Game& game, PrefStore& prefs, const DesktopOptions& options);

}  // namespace engine
