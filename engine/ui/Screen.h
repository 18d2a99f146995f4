#pragma once
// The size of the game's screen in pixels, per game. The desktop front end sets it from its
// window; tests and scenarios set what they need. Default 1280×720.
//
// Coordinates: canvas layout, pointer events and Input::mousePosition use the bottom-left
// corner as origin with y up; the immediate-mode GUI (Gui, GuiPainter) uses the top-left
// corner with y down. Screen::GuiToScreen / ScreenToGui convert.
#include "engine/runtime/Game.h"
#include "engine/math/Math.h"

namespace engine {

class Screen final : public GameSystem {
 public:
  static constexpr int kDefaultWidth = 1280;
  static constexpr int kDefaultHeight = 720;

  // ---- The current game's screen ----
  static int width();
  static int height();
  // Non-positive sizes are refused with a log line (layout would divide by them).
  static void SetResolution(int width, int height);

  int pixelWidth() const { return width_; }
  int pixelHeight() const { return height_; }
  Vector2 size() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
  bool Resize(int width, int height);
  Vector2 GuiToScreen(Vector2 gui) const { return {gui.x, static_cast<float>(height_) - gui.y}; }
  Vector2 ScreenToGui(Vector2 screen) const { return {screen.x, static_cast<float>(height_) - screen.y}; }

  float dpi = 96;

 private:
  int width_ = kDefaultWidth;
  int height_ = kDefaultHeight;
};

}  // namespace engine
