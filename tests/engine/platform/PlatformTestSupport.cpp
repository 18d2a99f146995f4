/*
 * Drives a whole game in a hidden window, so that tests can feed it SDL events and read back the
 * pixels it draws. SetUp builds the prefs, then the game that is given a bare pointer to them,
 * then the app that is given both. A test loads a scene, queues events and calls Run, whose last
 * frame lands in an image for PixelAt or CountDiffering. Tests count y from the bottom, and the
 * helpers flip it for image rows and window events.
 */
#include "tests/engine/platform/PlatformTestSupport.h"

#include <SDL.h>

#include <cstdlib>

#include "engine/core/Log.h"

namespace engine::test {

Rgb PixelAt(const RgbaImage& img, int x, int y) {
  // Rows are stored from the top: in a 720-high image y 0 reads row 719.
  const std::uint32_t p = img.At(x, img.height - 1 - y);
  // Red is in the top byte; the lowest byte, alpha, is dropped.
  return {static_cast<int>(p >> 24), static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF)};
}

// A pixel counts once however many channels differ, and a difference equal to the tolerance does
// not count.
int CountDiffering(const RgbaImage& img, int x, int y, int w, int h, Rgb bg, int tolerance) {
  int n = 0;
  for (int yy = y; yy < y + h; ++yy)
    for (int xx = x; xx < x + w; ++xx) {
      const Rgb p = PixelAt(img, xx, yy);
      if (std::abs(p.r - bg.r) > tolerance || std::abs(p.g - bg.g) > tolerance || std::abs(p.b - bg.b) > tolerance) ++n;
    }
  return n;
}

void WindowTest::SetUp() {
  // No display in CI: render offscreen (EGL on Mesa) unless the caller chose a driver.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  // The last argument 0 keeps a value the caller has already set.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  prefs_ = OpenMemoryPrefs();
  GameConfig config;
  config.contentRoot = std::filesystem::path(TOVAK_SOURCE_DIR) / "content";
  config.prefs = prefs_.get();
  game_ = std::make_unique<Game>(config);
  DesktopOptions options;
  options.width = kWidth;
  options.height = kHeight;
  options.hidden = true;
  options.vsync = false;
  app_ = std::make_unique<DesktopApp>(*game_, *prefs_, options);
  const WindowStatus status = app_->Open();
  // A skip here means the test body is not run, but TearDown still is.
  if (status != WindowStatus::Ok) GTEST_SKIP() << "no OpenGL 3.3 context can be made here: " << app_->error();
  ASSERT_TRUE(app_->fonts().ready()) << app_->fonts().error();
}

// The app goes first because it was built on the game; prefs_ outlives both, until the fixture
// itself is destroyed.
void WindowTest::TearDown() {
  app_.reset();
  game_.reset();
}

void WindowTest::LoadScene(const std::string& name) {
  ASSERT_TRUE(game_->LoadSceneNow(name));
  ASSERT_EQ(game_->content().TakeErrors(), std::vector<std::string>{});
}

void WindowTest::LoadInline(const std::string& json) {
  Scene& s = game_->ResetScene("Inline");
  auto v = ParseJson(json);
  ASSERT_TRUE(v) << json;
  ASSERT_TRUE(game_->content().LoadSceneValue(s, *v, "test"));
  ASSERT_EQ(game_->content().TakeErrors(), std::vector<std::string>{});
}

void WindowTest::Run(int frames, RgbaImage* shot) {
  // Only the last frame gets the image; with zero frames it stays untouched.
  for (int i = 0; i < frames; ++i) ASSERT_TRUE(app_->Step(1.0f / 60.0f, i + 1 == frames ? shot : nullptr));
}

void WindowTest::PushKey(const char* name, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = SDL_GetScancodeFromName(name);
  e.key.keysym.sym = SDL_GetKeyFromScancode(e.key.keysym.scancode);
  e.key.windowID = SDL_GetWindowID(app_->window().handle());
  // Checked before the push, so an unknown key name is never queued.
  ASSERT_NE(e.key.keysym.scancode, SDL_SCANCODE_UNKNOWN) << name;
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

// Screen points are bottom-left with y up; window events top-left with y down.
void WindowTest::PushMouseButton(int x, int y, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = x;
  e.button.y = kHeight - y;
  e.button.windowID = SDL_GetWindowID(app_->window().handle());
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

void WindowTest::PushMouseMove(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = kHeight - y;
  e.motion.windowID = SDL_GetWindowID(app_->window().handle());
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

}  // namespace engine::test
