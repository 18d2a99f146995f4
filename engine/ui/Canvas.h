#pragma once
// The root of a UI: its box covers the screen (overlay), its widgets draw in hierarchy order
// and canvases draw by sortingOrder (higher on top; equal orders in the order they woke).
// A canvas under another canvas lays out like any RectTransform; disabling it hides its
// subtree. The scale factor comes from a CanvasScaler on the same object, else 1.
#include "engine/core/Component.h"
#include "engine/ui/UiEnums.h"

namespace engine {

class Canvas final : public Component {
 public:
  // Only the overlay is laid out; the other modes are accepted from content and drawn as
  // overlays (logged once when the canvas wakes).
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  int sortingOrder = 0;

  // Screen pixels per canvas unit.
  float scaleFactor() const;
  // True when no canvas is above this one.
  bool isRootCanvas() const;

  void Awake() override;
  void OnDestroy() override;
};

}  // namespace engine
