#pragma once
// Close-button layout and click switches of a native ad, as the host sends them.
#include "engine/reflect/Value.h"

namespace game {

struct KVTADConfig {
  bool closeBgBtn = false;
  bool isTest = false;
  bool isTextBtn = false;
  int closeBtnWidth = 0;
  int closeBtnHeight = 0;
  int closePosX = 0;
  int closePosY = 0;

  static KVTADConfig From(const engine::Value& v);
  engine::Value ToValue() const;
  bool operator==(const KVTADConfig&) const = default;
};

}  // namespace game
