#pragma once
// A game in a hidden window on whatever GL the machine has (Mesa's llvmpipe offscreen in CI);
// tests skip, saying why, only when no GL 3.3 context can be made at all.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "engine/content/ContentLibrary.h"
#include "engine/content/Json.h"
#include "engine/runtime/Game.h"
#include "engine/platform/DesktopApp.h"
#include "engine/prefs/PrefStore.h"

namespace engine::test {

struct Rgb {
  int r = 0, g = 0, b = 0;
};

// The pixel at screen point (x, y), bottom-left origin like the UI.
Rgb PixelAt(const RgbaImage& img, int x, int y);
// Pixels in the screen rect (bottom-left origin) that differ from `background` by more
// than `tolerance` in some channel.
int CountDiffering(const RgbaImage& img, int x, int y, int w, int h, Rgb background, int tolerance = 40);

class WindowTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 1280;
  static constexpr int kHeight = 720;

  void SetUp() override;
  void TearDown() override;
  // Loads a scene file of the shipped content, or an inline scene (JSON text).
  void LoadScene(const std::string& name);
  void LoadInline(const std::string& json);
  // Frames of 1/60 s; the last drawn frame into `shot` when given.
  void Run(int frames, RgbaImage* shot = nullptr);
  // Pushes a real SDL event as the window system would.
  void PushKey(const char* scancodeName, bool down);
  void PushMouseButton(int screenX, int screenY, bool down);
  void PushMouseMove(int screenX, int screenY);

  std::unique_ptr<PrefStore> prefs_;
  std::unique_ptr<Game> game_;
  std::unique_ptr<DesktopApp> app_;
};

}  // namespace engine::test
