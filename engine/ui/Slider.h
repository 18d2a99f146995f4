#pragma once
// A value between minValue and maxValue set by pressing or dragging along the slider. The
// value is kept inside the range (either order of the ends) and rounded half to even when
// wholeNumbers is set; the range and value may come from content in any order. The fill
// and handle boxes, when given, are placed by their anchors to show the value.
// onValueChanged passes the new value, only on a real change after the slider woke.
#include "engine/core/Ref.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEnums.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class Slider final : public Selectable {
 public:
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  SliderDirection direction = SliderDirection::LeftToRight;
  UiEvent onValueChanged{UiEvent::Carries::Float};

  float value() const { return ClampValue(value_); }
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float minValue() const { return minValue_; }
  void SetMinValue(float v);
  float maxValue() const { return maxValue_; }
  void SetMaxValue(float v);
  bool wholeNumbers() const { return wholeNumbers_; }
  void SetWholeNumbers(bool whole);
  // 0 at minValue, 1 at maxValue.
  float normalizedValue() const;
  void SetNormalizedValue(float n);

  float ClampValue(float v) const;

  void Awake() override;
  bool HandlesPointer(PointerEventKind kind) const override;
  void OnPointerEvent(PointerEventKind kind, const PointerEvent& e) override;

 private:
  void Set(float v, bool notify);
  void Reclamp(float before);
  void UpdateVisuals();
  void SetFromPointer(Vector2 screen);
  int axis() const;
  bool reversed() const;

  float minValue_ = 0;
  float maxValue_ = 1;
  float value_ = 0;
  bool wholeNumbers_ = false;
};

}  // namespace engine
