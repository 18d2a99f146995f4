#pragma once
// How big a canvas unit is on screen. ScaleWithScreenSize fits a reference resolution:
// with MatchWidthOrHeight the factor blends, in log space, between width ratio (match 0)
// and height ratio (match 1); Expand takes the smaller ratio, Shrink the larger.
#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/ui/UiEnums.h"

namespace engine {

class CanvasScaler final : public Component {
 public:
  ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
  float scaleFactor = 1;  // ConstantPixelSize
  Vector2 referenceResolution{800, 600};
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  float matchWidthOrHeight = 0;  // clamped to 0..1 when used
  float referencePixelsPerUnit = 100;

  // The factor for a screen of that size; 1 for a degenerate reference or screen.
  float ComputeScaleFactor(Vector2 screenSize) const;
};

}  // namespace engine
