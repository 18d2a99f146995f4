#pragma once
// Base of the widgets the player operates (Button, Toggle, Slider, Scrollbar). Tracks the
// pointer's hover and press for the look the front end draws (state(), tint()) and answers
// whether the widget may act now: interactable, enabled, active, and every canvas group
// above it interactable.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/UiEnums.h"

namespace engine {

class Graphic;
class RectTransform;

class Selectable : public Component, public PointerHandler {
 public:
  bool interactable = true;
  Ref<Graphic> targetGraphic;  // the graphic the front end tints; defaults to one on the object
  Color normalColor{1, 1, 1, 1};
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  bool IsInteractable() const;
  SelectionState state() const;
  Color tint() const;
  RectTransform* rectTransform() const;

  void Awake() override;
  void OnDisable() override;
  bool HandlesPointer(PointerEventKind kind) const override;
  void OnPointerEvent(PointerEventKind kind, const PointerEvent& e) override;

 protected:
  Selectable() = default;
  bool hovered_ = false;
  bool pressed_ = false;
};

}  // namespace engine
