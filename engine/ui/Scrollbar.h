#pragma once
// A handle of relative `size` moved along a track: value 0..1 (stepped when numberOfSteps
// > 1). Dragging moves the handle with the pointer; a press on the track outside the handle
// centres the handle there. onValueChanged passes the value.
#include "engine/core/Ref.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEnums.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class Scrollbar final : public Selectable {
 public:
  Ref<RectTransform> handleRect;
  SliderDirection direction = SliderDirection::LeftToRight;
  UiEvent onValueChanged{UiEvent::Carries::Float};

  float value() const { return value_; }
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float size() const { return size_; }
  void SetSize(float s);
  int numberOfSteps() const { return numberOfSteps_; }
  void SetNumberOfSteps(int n);

  void Awake() override;
  bool HandlesPointer(PointerEventKind kind) const override;
  void OnPointerEvent(PointerEventKind kind, const PointerEvent& e) override;

 private:
  void Set(float v, bool notify);
  float Step(float v) const;
  void UpdateVisuals();
  const RectTransform* track() const;
  int axis() const;
  bool reversed() const;

  float value_ = 0;
  float size_ = 0.2f;
  int numberOfSteps_ = 0;
  float dragStartValue_ = 0;
};

}  // namespace engine
