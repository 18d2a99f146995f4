/*
 * Keeps a number within a range, shows it through the anchors of a fill and a handle, and sets it
 * from pointer positions. A position becomes a fraction of the track, then a value between the
 * ends, and Set clamps it, redraws and reports a change. Before Awake the setters store raw
 * numbers and value() clamps on each read, so a value set ahead of its range is not cut down by
 * the default one.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime/Game.h"
#include "engine/core/Log.h"
#include "engine/reflect/Reflect.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiReflect.h"

namespace engine {

float Slider::ClampValue(float v) const {
  const float lo = std::min(minValue_, maxValue_), hi = std::max(minValue_, maxValue_);
  v = Clamp(v, lo, hi);
  if (wholeNumbers_) {
    // Rounding may leave the range: step to the nearest whole number inside it, or keep
    // the clamped value when the range holds none.
    float r = RoundHalfEven(v);
    // In a range of 1.2 to 3.5, 1.2 rounds to 1, which is too low, so 2 is used. In 1.2 to 1.4
    // there is no whole number and 1.2 stays.
    if (r < lo) r = std::ceil(lo) <= hi ? std::ceil(lo) : v;
    // The mirror case: in a range of 0 to 2.6, 2.6 rounds to 3 and falls back to 2.
    if (r > hi) r = std::floor(hi) >= lo ? std::floor(hi) : v;
    v = r;
  }
  return v;
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::Set(float v, bool notify) {
  if (!std::isfinite(v)) {
    Log::Warning(Str("Slider.value on \"", gameObject()->path(), "\": ", v, " refused"));
    return;
  }
  if (!awoken()) {
    value_ = v;  // clamped once the whole range is known
    return;
  }
  const float before = value();
  value_ = ClampValue(v);
  UpdateVisuals();
  if (notify && value_ != before) onValueChanged.Invoke(Value(value_), gameObject(), "onValueChanged");
}

// Applies a changed range or rounding rule to the stored value. The caller must read value()
// before making the change, because value() clamps with the current settings and would afterwards
// hide the difference. With value 0.8, lowering the maximum from 1 to 0.5 passes 0.8 here, stores
// 0.5 and fires the event.
void Slider::Reclamp(float before) {
  if (!awoken()) return;
  value_ = ClampValue(value_);
  UpdateVisuals();
  if (value_ != before) onValueChanged.Invoke(Value(value_), gameObject(), "onValueChanged");
}

void Slider::SetMinValue(float v) {
  if (!std::isfinite(v)) return;
  const float before = value();
  minValue_ = v;
  Reclamp(before);
}

void Slider::SetMaxValue(float v) {
  if (!std::isfinite(v)) return;
  const float before = value();
  maxValue_ = v;
  Reclamp(before);
}

void Slider::SetWholeNumbers(bool whole) {
  const float before = value();
  wholeNumbers_ = whole;
  Reclamp(before);
}

float Slider::normalizedValue() const {
  // Equal ends would make the interpolation divide by zero.
  if (minValue_ == maxValue_) return 0;
  return InverseLerp(minValue_, maxValue_, value());
}

void Slider::SetNormalizedValue(float n) {
  if (!std::isfinite(n)) return;
  // The ends may be in either order, since only the fraction is clamped here. From 10 to 20, 0.25
  // gives 12.5, which Set rounds to 12 when whole numbers are on.
  SetValue(LerpUnclamped(minValue_, maxValue_, Clamp01(n)));
}

void Slider::Awake() {
  Selectable::Awake();
  // The raw value meets the complete range here; it is assigned directly rather than through Set,
  // so waking fires no event.
  value_ = ClampValue(value_);
  UpdateVisuals();
}

int Slider::axis() const {
  return direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft ? 0 : 1;
}

bool Slider::reversed() const {
  return direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
}

void Slider::UpdateVisuals() {
  const int a = axis();
  const float n = normalizedValue();
  // At n = 0.3 the fill spans 0 to 0.3 of its parent, or 0.7 to 1 when reversed.
  if (RectTransform* fill = fillRect.get()) {
    Vector2 lo(0, 0), hi(1, 1);
    if (reversed())
      lo[a] = 1 - n;
    else
      hi[a] = n;
    fill->anchorMin = lo;
    fill->anchorMax = hi;
  }
  if (RectTransform* handle = handleRect.get()) {
    Vector2 lo(0, 0), hi(1, 1);
    // Both anchors meet at one point along the slide axis and span the whole cross axis.
    lo[a] = hi[a] = reversed() ? 1 - n : n;
    handle->anchorMin = lo;
    handle->anchorMax = hi;
  }
}

void Slider::SetFromPointer(Vector2 screen) {
  // The handle's parent box is the track; without a handle the fill's, else the slider's own.
  const RectTransform* track = rectTransform();
  for (RectTransform* r : {handleRect.get(), fillRect.get()}) {
    if (r && r->transform()->parent()) {
      if (auto* p = r->transform()->parent()->gameObject()->GetComponent<RectTransform>()) {
        track = p;
        break;
      }
    }
  }
  if (!track) return;
  const Rect box = track->screenRect();
  const int a = axis();
  const float len = a == 0 ? box.width : box.height;
  if (len <= 0) return;
  // On a track from 100 with length 200, a pointer at 150 gives 0.25, or 0.75 when reversed.
  float n = Clamp01((screen[a] - box.min()[a]) / len);
  if (reversed()) n = 1 - n;
  SetNormalizedValue(n);
}

bool Slider::HandlesPointer(PointerEventKind kind) const {
  return kind == PointerEventKind::BeginDrag || kind == PointerEventKind::Drag || Selectable::HandlesPointer(kind);
}

void Slider::OnPointerEvent(PointerEventKind kind, const PointerEvent& e) {
  Selectable::OnPointerEvent(kind, e);
  if (!IsInteractable()) return;
  // Press and drag both use the absolute position, so the value jumps to the pointer and needs no
  // drag start to be remembered.
  if (kind == PointerEventKind::Down || kind == PointerEventKind::Drag) SetFromPointer(e.position);
}

TOVAK_REGISTER(Slider, Selectable) {
  t.Property("minValue", &Slider::minValue, &Slider::SetMinValue);
  t.Property("maxValue", &Slider::maxValue, &Slider::SetMaxValue);
  t.Property("wholeNumbers", &Slider::wholeNumbers, &Slider::SetWholeNumbers);
  t.Property("value", &Slider::value, &Slider::SetValue);
  t.Property("normalizedValue", &Slider::normalizedValue, &Slider::SetNormalizedValue);
  t.Field("direction", &Slider::direction);
  t.Field("fillRect", &Slider::fillRect);
  t.Field("handleRect", &Slider::handleRect);
  t.Field("onValueChanged", &Slider::onValueChanged);
}

}  // namespace engine
