#pragma once
// The ad placements' entry point. The level flow tells it that a level was won or lost;
// the placements themselves arrive with the host bridge.
namespace game {

struct AdShow {
  static void AdWin();
  static void AdLost();
};

}  // namespace game
