#pragma once
// Where the icon ad sits on screen, as the host sends it.
#include <string>

#include "engine/reflect/Value.h"

namespace game {

struct KVTIconAd {
  int type = 0;  // 2: mini mode
  std::string horizontal;
  std::string vertical;
  int horizontal_num = 0;
  int vertical_num = 0;

  static KVTIconAd From(const engine::Value& v);
  engine::Value ToValue() const;
  bool operator==(const KVTIconAd&) const = default;
};

}  // namespace game
