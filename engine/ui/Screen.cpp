/*
 * Registers a Screen system for each game and sends the static calls to the current game's
 * instance, so they need a current game.
 */
#include "engine/ui/Screen.h"

#include <memory>

#include "engine/core/Log.h"
#include "engine/ui/UiModule.h"

namespace engine {
// Any part of the UI used brings in all of it (see UiModule.h).
[[gnu::used]] static void (*const kLinkUi)() = &LinkUiModule;
namespace {
// The comma expression gives the initialiser a value, so registration runs during static
// initialisation.
[[maybe_unused]] const bool registered =
    (Game::RegisterSystem(SystemOrder::Screen, [](Game&) { return std::make_unique<Screen>(); }), true);
}  // namespace

int Screen::width() { return Game::Current().Require<Screen>().width_; }
int Screen::height() { return Game::Current().Require<Screen>().height_; }
void Screen::SetResolution(int width, int height) { Game::Current().Require<Screen>().Resize(width, height); }

bool Screen::Resize(int width, int height) {
  // Both sides are checked before either is stored, so a refused size changes nothing.
  if (width <= 0 || height <= 0) {
    Log::Warning(Str("screen size ", width, "x", height, " refused: both sides must be positive"));
    return false;
  }
  width_ = width;
  height_ = height;
  return true;
}

}  // namespace engine
