/*
 * Works out how many screen pixels one canvas unit covers, from the scaler's mode and the screen
 * size, and registers the fields for reflection.
 */
#include "engine/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

#include "engine/reflect/Reflect.h"
#include "engine/ui/UiReflect.h"

namespace engine {

float CanvasScaler::ComputeScaleFactor(Vector2 screen) const {
  float f = 1;
  switch (uiScaleMode) {
    case ScaleMode::ConstantPixelSize:
    case ScaleMode::ConstantPhysicalSize:
      f = scaleFactor;
      break;
    case ScaleMode::ScaleWithScreenSize: {
      // Written as a negated test so that a NaN size fails it too and gives 1; it also keeps zero
      // out of the divisions and logarithms below.
      if (!(referenceResolution.x > 0 && referenceResolution.y > 0 && screen.x > 0 && screen.y > 0)) return 1;
      const float rw = screen.x / referenceResolution.x, rh = screen.y / referenceResolution.y;
      switch (screenMatchMode) {
        case ScreenMatchMode::MatchWidthOrHeight: {
          const float m = Clamp01(std::isfinite(matchWidthOrHeight) ? matchWidthOrHeight : 0.0f);
          // With a reference of 800x600, a 1600x600 screen and match 0.5, the ratios are 2 and 1,
          // their logs 1 and 0, the blend 0.5 and the factor about 1.41.
          f = std::exp2(LerpUnclamped(std::log2(rw), std::log2(rh), m));
          break;
        }
        case ScreenMatchMode::Expand:
          f = std::min(rw, rh);
          break;
        case ScreenMatchMode::Shrink:
          f = std::max(rw, rh);
          break;
      }
      break;
    }
  }
  // A zero, negative or broken factor would collapse or mirror the whole UI.
  return std::isfinite(f) && f > 0 ? f : 1.0f;
}

TOVAK_REGISTER(CanvasScaler, Component) {
  t.Field("uiScaleMode", &CanvasScaler::uiScaleMode);
  t.Field("scaleFactor", &CanvasScaler::scaleFactor);
  t.Field("referenceResolution", &CanvasScaler::referenceResolution);
  t.Field("screenMatchMode", &CanvasScaler::screenMatchMode);
  t.Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
  t.Field("referencePixelsPerUnit", &CanvasScaler::referencePixelsPerUnit);
}

}  // namespace engine
