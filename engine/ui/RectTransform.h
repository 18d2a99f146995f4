#pragma once
// The 2D layout of a UI object, beside its Transform (which stays the hierarchy). Its box is
// placed in the parent's box: anchors are fractions of the parent's box, the pivot a
// fraction of its own; anchoredPosition moves the pivot from the anchor reference point and
// sizeDelta is what the size adds to the distance between the anchors. Units are canvas
// units (screen pixels divided by the canvas scale factor). The Transform's localScale
// scales the box (and its children) around the pivot; its position and rotation are not
// used by the layout. An object without a RectTransform takes its parent's box.
#include <array>

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/ui/Rect.h"

namespace engine {

class Canvas;

// Where a box lies on screen and how many screen pixels one of its local units covers.
struct UiSpace {
  Rect rect;                  // screen pixels, bottom-left origin
  Vector2 scale{1.0f, 1.0f};  // screen pixels per canvas unit, per axis
};

class RectTransform final : public Component {
 public:
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 anchoredPosition{0, 0};
  Vector2 sizeDelta{100, 100};

  // The box in its own units, relative to the pivot (x and y are -pivot × size).
  Rect rect() const;
  // The box on screen, in pixels.
  Rect screenRect() const;
  // Screen corners (z = 0): bottom-left, top-left, top-right, bottom-right.
  void GetWorldCorners(std::array<Vector3, 4>& corners) const;
  UiSpace space() const;

  // Stretches to the parent's box (anchors 0..1, no offsets).
  void Stretch();
  // Sets the size along an axis (0 x, 1 y) for the current anchors.
  void SetSizeWithCurrentAnchors(int axis, float size);

  // The box of any object: a root canvas covers the screen; an object without a
  // RectTransform takes its parent's box; outside every canvas the screen at scale 1.
  static UiSpace SpaceOf(const Transform& t);
  // One step of the layout: the space of a child of `parent` with that rect and scale.
  static UiSpace ChildSpace(const UiSpace& parent, const RectTransform& rt, const Vector3& localScale);
  // The RectTransform of the object, added (with defaults) when missing.
  static RectTransform& Require(GameObject& go);
};

}  // namespace engine
