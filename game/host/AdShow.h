#pragma once
// The named ad placements: screens and level events call one by name and it sends one host
// command. More placements arrive with the ad screens.
#include <string>
#include <string_view>

namespace game {

struct AdShow {
  static void AdWin();   // a level is won
  static void AdLost();  // a level is lost
  // A result message for the player, through the host, in the player's language.
  static void AdAlert(std::string_view ch, std::string_view en);
  // The text of the player's language.
  static std::string AdFanYi(std::string_view ch, std::string_view en);
  // The language rule: Chinese exactly when the device speaks Chinese (simplified,
  // traditional or plain), English otherwise.
  static bool IsChinese();
};

}  // namespace game
