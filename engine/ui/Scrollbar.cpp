/*
 * Maps pointer presses and drags to a value from 0 to 1 and shows it by moving the anchors of the
 * handle. OnPointerEvent works out a value and hands it to SetValue; Set then steps and stores it,
 * redraws the handle and fires the event if the value changed. The handle can travel only the part
 * of the track it does not cover, 1 - size_, so drawing and pointer mapping both scale by that
 * length.
 */
#include "engine/ui/Scrollbar.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime/Game.h"
#include "engine/reflect/Reflect.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiReflect.h"

namespace engine {

// Snaps to evenly spaced values that include both ends: with 5 steps, 0.6 * 4 = 2.4 rounds to 2
// and gives 0.5. Counts of 0 and 1 leave the value continuous, which also keeps the divisor above
// zero.
float Scrollbar::Step(float v) const {
  v = Clamp01(v);
  if (numberOfSteps_ > 1)
    v = std::round(v * static_cast<float>(numberOfSteps_ - 1)) / static_cast<float>(numberOfSteps_ - 1);
  return v;
}

void Scrollbar::SetValue(float v) { Set(v, true); }
void Scrollbar::SetValueWithoutNotify(float v) { Set(v, false); }

void Scrollbar::Set(float v, bool notify) {
  if (!std::isfinite(v)) return;
  const float before = value_;
  value_ = Step(v);
  // Before the widget wakes the value is only stored; Awake draws it without an event.
  if (!awoken()) return;
  UpdateVisuals();
  if (notify && value_ != before) onValueChanged.Invoke(Value(value_), gameObject(), "onValueChanged");
}

void Scrollbar::SetSize(float s) {
  if (!std::isfinite(s)) return;
  size_ = Clamp01(s);
  if (awoken()) UpdateVisuals();
}

void Scrollbar::SetNumberOfSteps(int n) {
  numberOfSteps_ = std::max(n, 0);
  // The stored value may not fit the new step count, so it is stepped again, and a resulting
  // change is reported once awake.
  Set(value_, awoken());
}

void Scrollbar::Awake() {
  Selectable::Awake();
  UpdateVisuals();
}

int Scrollbar::axis() const {
  return direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft ? 0 : 1;
}

bool Scrollbar::reversed() const {
  return direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
}

void Scrollbar::UpdateVisuals() {
  RectTransform* handle = handleRect.get();
  if (!handle) return;
  const int a = axis();
  float lo = value_ * (1 - size_);
  // With value 0.25 and size 0.2, lo is 0.2; reversed it becomes 1 - 0.2 - 0.2 = 0.6, the same gap
  // from the far end.
  if (reversed()) lo = 1 - size_ - lo;
  Vector2 mn(0, 0), mx(1, 1);
  mn[a] = lo;
  mx[a] = lo + size_;
  handle->anchorMin = mn;
  handle->anchorMax = mx;
}

const RectTransform* Scrollbar::track() const {
  if (RectTransform* h = handleRect.get(); h && h->transform()->parent())
    if (auto* p = h->transform()->parent()->gameObject()->GetComponent<RectTransform>()) return p;
  return rectTransform();
}

bool Scrollbar::HandlesPointer(PointerEventKind kind) const {
  return kind == PointerEventKind::BeginDrag || kind == PointerEventKind::Drag || Selectable::HandlesPointer(kind);
}

void Scrollbar::OnPointerEvent(PointerEventKind kind, const PointerEvent& e) {
  Selectable::OnPointerEvent(kind, e);
  if (!IsInteractable()) return;
  const RectTransform* t = track();
  if (!t) return;
  const Rect box = t->screenRect();
  const int a = axis();
  const float len = (a == 0 ? box.width : box.height) * (1 - size_);
  if (kind == PointerEventKind::Down) {
    // A press on the handle keeps the value, so a drag can start without a jump.
    if (RectTransform* h = handleRect.get(); h && h->screenRect().Contains(e.position)) return;
    if (len <= 0) return;
    // Centre the handle on the press.
    const float handleLen = (a == 0 ? box.width : box.height) * size_;
    // On a track of length 100 starting at 0 with size 0.2, len is 80 and handleLen 20, so a press
    // at 50 gives (50 - 10) / 80 = 0.5.
    float n = (e.position[a] - box.min()[a] - handleLen * 0.5f) / len;
    SetValue(reversed() ? 1 - n : n);
  } else if (kind == PointerEventKind::BeginDrag) {
    dragStartValue_ = value_;
  } else if (kind == PointerEventKind::Drag && len > 0) {
    // Measured from the press and added to the value at drag start, so stepping does not swallow
    // small movements or add up errors.
    const float moved = (e.position[a] - e.pressPosition[a]) / len;
    SetValue(dragStartValue_ + (reversed() ? -moved : moved));
  }
}

TOVAK_REGISTER(Scrollbar, Selectable) {
  t.Property("value", &Scrollbar::value, &Scrollbar::SetValue);
  t.Property("size", &Scrollbar::size, &Scrollbar::SetSize);
  t.Property("numberOfSteps", &Scrollbar::numberOfSteps, &Scrollbar::SetNumberOfSteps);
  t.Field("direction", &Scrollbar::direction);
  t.Field("handleRect", &Scrollbar::handleRect);
  t.Field("onValueChanged", &Scrollbar::onValueChanged);
}

}  // namespace engine
