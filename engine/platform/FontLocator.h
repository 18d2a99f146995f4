#pragma once
// Finds the font the game draws every text with: one that covers CJK (the game ships Chinese
// texts). WenQuanYi Micro Hei (Debian's fonts-wqy-microhei) is looked up through fontconfig,
// then at its known path; failing both, any installed font fontconfig says covers Chinese.
#include <filesystem>
#include <string>

namespace engine {

struct FontLocation {
  std::filesystem::path file;  // empty when no usable font was found
  int faceIndex = 0;           // within a collection (.ttc)
  std::string family;
  std::string error;           // why nothing was found, naming the package to install
};

class FontLocator {
 public:
  static constexpr const char* kFamily = "WenQuanYi Micro Hei";
  static constexpr const char* kKnownPath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
  // TOVAK_FONT, when set to an existing file, wins (a player's or a tester's choice).
  static FontLocation Find();
};

}  // namespace engine
