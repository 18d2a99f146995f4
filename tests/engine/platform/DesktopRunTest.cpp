// RunDesktop end to end: a screenshot after N frames is a PNG of what was drawn and ends the
// run with success; without a display (or without GL) it says so and returns its own code.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/runtime/Game.h"
#include "engine/core/Log.h"
#include "engine/platform/DesktopHost.h"
#include "engine/platform/PngCodec.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/TextMeasurer.h"

namespace engine::test {
namespace {

// Sets an environment variable for the scope of a test (nullptr unsets it).
class EnvVar {
 public:
  EnvVar(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~EnvVar() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

struct LoadedGame {
  std::unique_ptr<PrefStore> prefs = OpenMemoryPrefs();
  std::unique_ptr<Game> game;
  LoadedGame() {
    GameConfig c;
    c.contentRoot = std::filesystem::path(TOVAK_SOURCE_DIR) / "content";
    c.prefs = prefs.get();
    game = std::make_unique<Game>(c);
  }
};

TEST(RunDesktop, ScreenshotAfterFramesWritesThePictureAndEnds) {
  EnvVar driver("SDL_VIDEODRIVER", std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "offscreen");
  EnvVar audio("SDL_AUDIODRIVER", "dummy");
  LoadedGame run;
  ASSERT_TRUE(run.game->LoadSceneNow("RenderTest"));
  run.prefs->SetInt("Level", 3);
  const auto file = std::filesystem::temp_directory_path() / "tovak-run-shot.png";
  std::filesystem::remove(file);
  DesktopOptions o;
  o.width = 640;
  o.height = 360;
  o.hidden = true;
  o.screenshot = file.string();
  o.afterFrames = 5;
  const int rc = RunDesktop(*run.game, *run.prefs, o);
  if (rc == kDesktopNoDisplay) GTEST_SKIP() << "no OpenGL 3.3 context can be made here";
  EXPECT_EQ(rc, kDesktopOk);
  EXPECT_EQ(run.game->time().frameCount, 5u);
  EXPECT_FALSE(run.prefs->dirty()) << "saved on the way out";
  RgbaImage img;
  std::string error;
  ASSERT_TRUE(ReadPngFile(file, img, error)) << error;
  EXPECT_EQ(img.width, 640);
  EXPECT_EQ(img.height, 360);
  // Rows from the top: the Chinese title is near the top-left, the fill image near the bottom.
  int titleInk = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 320; ++x) titleInk += (img.At(x, y) >> 24) > 200;
  EXPECT_GT(titleInk, 100);
  EXPECT_GT(img.At(640 * 980 / 1280, 360 - 360 * 80 / 720) >> 24, 230u) << "orange fill, bottom right";
  if (!HasFailure()) std::filesystem::remove(file);
  // A screenshot that cannot be written makes the run fail.
  o.screenshot = "/proc/nowhere/shot.png";
  o.afterFrames = 1;
  EXPECT_EQ(RunDesktop(*run.game, *run.prefs, o), kDesktopFailed);
}

TEST(RunDesktop, WithoutAUsableDisplayItReportsNoDisplay) {
  LoadedGame run;
  ASSERT_TRUE(run.game->LoadSceneNow("RenderTest"));
  DesktopOptions o;
  o.hidden = true;
  o.frames = 3;
  {
    // A driver that was asked for but has no GL.
    EnvVar driver("SDL_VIDEODRIVER", "dummy");
    const std::size_t from = Log::NextLineNumber();
    EXPECT_EQ(RunDesktop(*run.game, *run.prefs, o), kDesktopNoDisplay);
    bool said = false;
    for (const std::string& l : Log::LinesSince(from)) said |= l.find("desktop front end unavailable") != std::string::npos;
    EXPECT_TRUE(said);
  }
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    // Nothing asked for and no display: SDL would fall back to drawing offscreen; the player
    // would see nothing, so it counts as no display.
    EnvVar driver("SDL_VIDEODRIVER", nullptr);
    EXPECT_EQ(RunDesktop(*run.game, *run.prefs, o), kDesktopNoDisplay);
  }
  EXPECT_EQ(run.game->time().frameCount, 0u) << "nothing ran";
  EXPECT_EQ(TextMeasurer::current().Measure("ab", "", 10), Vector2(10, 12)) << "the headless metric stays";
}

}  // namespace
}  // namespace engine::test
