#pragma once
// Text placed in the 3D world at its Transform (drawn by the front end facing its camera):
// state only. characterSize is world units per font pixel ×10 (a size 10 font with
// characterSize 0.1 has 0.1-unit lines).
#include <string>

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/ui/UiEnums.h"

namespace engine {

class TextMesh final : public Component {
 public:
  std::string text;
  std::string font = "Default";
  int fontSize = 0;  // 0: the font's own size (13 for the default font)
  float characterSize = 1;
  float lineSpacing = 1;
  float offsetZ = 0;
  float tabSize = 4;
  TextAnchor anchor = TextAnchor::UpperLeft;
  TextAlignment alignment = TextAlignment::Left;
  Color color{1, 1, 1, 1};
  bool richText = false;

  // The size the text takes in world units (width, height), from the current measurer.
  Vector2 worldSize() const;
};

}  // namespace engine
