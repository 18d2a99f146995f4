#pragma once
// Base of the widgets that draw something and may catch the pointer (Text, Image). A
// graphic is hit where its RectTransform's box is, when raycastTarget is set, its object
// is active and it is enabled. Subclasses overriding Awake call Graphic::Awake.
#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace engine {

class Canvas;
class RectTransform;

class Graphic : public Component {
 public:
  Color color{1, 1, 1, 1};
  bool raycastTarget = true;

  RectTransform* rectTransform() const;
  // The root canvas the graphic draws on, or null.
  Canvas* canvas() const;
  // The colour with the alpha of the canvas groups above multiplied in.
  Color displayedColor() const;

  void Awake() override;

 protected:
  Graphic() = default;
};

}  // namespace engine
