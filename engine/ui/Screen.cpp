#include "engine/ui/Screen.h"

#include <memory>

#include "engine/core/Log.h"
#include "engine/ui/UiModule.h"

namespace engine {
// Any part of the UI used brings in all of it (see UiModule.h).
[[gnu::used]] static void (*const kLinkUi)() = &LinkUiModule;
namespace {
[[maybe_unused]] const bool registered =
    (Game::RegisterSystem(900, [](Game&) { return std::make_unique<Screen>(); }), true);
}  // namespace

Screen& Screen::Of(Game& game) {
  Screen* s = game.system<Screen>();
  // Every game gets one from the static registration; its absence is a link fault.
  if (!s) {
    Log::Error("the UI module is linked without its Screen system (link tovak_ui whole)");
    std::terminate();
  }
  return *s;
}

int Screen::width() { return Of(Game::Current()).width_; }
int Screen::height() { return Of(Game::Current()).height_; }
void Screen::SetResolution(int width, int height) { Of(Game::Current()).Resize(width, height); }

bool Screen::Resize(int width, int height) {
  if (width <= 0 || height <= 0) {
    Log::Warning(Str("screen size ", width, "x", height, " refused: both sides must be positive"));
    return false;
  }
  width_ = width;
  height_ = height;
  return true;
}

}  // namespace engine
