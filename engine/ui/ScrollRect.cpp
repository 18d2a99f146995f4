/*
 * Scrolls by changing the content's anchoredPosition; the normalized position is derived from the
 * content and viewport boxes and never stored as the truth. Drags, the wheel, scrollbars and
 * setters each move the content and end in Changed, which updates the bars and tells listeners.
 * Boxes are compared in screen pixels, and ContentScale converts the result to the content's
 * units.
 */
#include "engine/ui/ScrollRect.h"

#include <cmath>
#include <utility>

#include "engine/runtime/Game.h"
#include "engine/reflect/Reflect.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/UiReflect.h"

namespace engine {

Rect ScrollRect::viewRect() const {
  if (RectTransform* v = viewport.get()) return v->screenRect();
  return RectTransform::SpaceOf(*transform()).rect;
}

Rect ScrollRect::paddedContent(const Rect& c, const Rect& view) const {
  Rect r = c;
  const Vector2 pivot = content ? content->pivot : Vector2(0.5f, 0.5f);
  for (int a = 0; a < 2; ++a) {
    float& pos = a == 0 ? r.x : r.y;
    float& len = a == 0 ? r.width : r.height;
    const float viewLen = a == 0 ? view.width : view.height;
    if (len < viewLen) {
      // The padding is split by the pivot. Content 100 high at y 400 in a 300-high view with pivot
      // 1 becomes y 200, height 300: its top stays at 500 and the room is added below.
      pos -= (viewLen - len) * pivot[a];
      len = viewLen;
    }
  }
  return r;
}

// ChildSpace multiplies anchoredPosition by the parent's scale, so that is the one to divide by,
// not the content's own. A zero becomes 1 to keep the callers' divisions finite.
Vector2 ScrollRect::ContentScale() const {
  const Transform* parent = content ? content->transform()->parent() : nullptr;
  Vector2 s = parent ? RectTransform::SpaceOf(*parent).scale : Vector2(1, 1);
  return {s.x != 0 ? s.x : 1.0f, s.y != 0 ? s.y : 1.0f};
}

Vector2 ScrollRect::normalizedPosition() const {
  if (!content) return {0, 0};
  const Rect view = viewRect();
  const Rect c = paddedContent(content->screenRect(), view);
  Vector2 n{0, 0};
  for (int a = 0; a < 2; ++a) {
    const float hidden = c.size()[a] - view.size()[a];
    // An axis with nothing hidden reports 0, which also avoids dividing by almost nothing. The
    // result is not clamped, so Unrestricted movement can give values outside 0..1.
    if (hidden > 0.0001f) n[a] = (view.min()[a] - c.min()[a]) / hidden;
  }
  return n;
}

// Moves one axis to a normalized position, whatever the horizontal and vertical flags say; those
// limit dragging and the wheel only.
void ScrollRect::SetAxis(int a, float n) {
  if (!std::isfinite(n)) return;
  if (!awoken()) {
    // The latest value wins, and each axis waits separately so that setting one does not touch the
    // other.
    pending_[a] = n;
    hasPending_[a] = true;
    return;
  }
  RectTransform* ct = content.get();
  if (!ct) return;
  if (movementType != MovementType::Unrestricted) n = Clamp01(n);
  const Rect view = viewRect();
  const Rect c = paddedContent(ct->screenRect(), view);
  const float hidden = c.size()[a] - view.size()[a];
  if (hidden <= 0) return;
  // With a view of 0..300 and content 900 high, 600 is hidden: n = 1 wants the bottom edge at
  // -600, which puts the top edge at 300.
  const float want = view.min()[a] - n * hidden;
  // Adding the difference, rather than assigning a position, works for any anchors and pivot of
  // the content.
  ct->anchoredPosition[a] += (want - c.min()[a]) / ContentScale()[a];
  Changed();
}

// Each axis reports through its own Changed, so a move on both can invoke onValueChanged twice.
void ScrollRect::SetNormalizedPosition(Vector2 n) {
  SetAxis(0, n.x);
  SetAxis(1, n.y);
}

// GCC 12 at -O3 reports a dangling pointer to `scale` below, though `scale` is in scope at
// each of its uses and the optimised code reads it only there: a false positive of that
// release's -Wdangling-pointer, set off by inlining Clamp and Changed.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
void ScrollRect::MoveContent(Vector2 delta) {
  RectTransform* ct = content.get();
  if (!ct) return;
  const Vector2 scale = ContentScale();
  if (horizontal) ct->anchoredPosition.x += delta.x / scale.x;
  if (vertical) ct->anchoredPosition.y += delta.y / scale.y;
  Clamp();
  Changed();
}
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic pop
#endif

void ScrollRect::Clamp() {
  RectTransform* ct = content.get();
  if (!ct || movementType == MovementType::Unrestricted) return;
  const Rect view = viewRect();
  const Rect c = paddedContent(ct->screenRect(), view);
  Vector2 offset{0, 0};
  for (int a = 0; a < 2; ++a) {
    // Padded content is at least as long as the view, so at most one end can leave a gap and
    // pulling that end to the view's edge does not open the other.
    if (c.min()[a] > view.min()[a])
      offset[a] = view.min()[a] - c.min()[a];
    else if (c.max()[a] < view.max()[a])
      offset[a] = view.max()[a] - c.max()[a];
  }
  const Vector2 scale = ContentScale();
  ct->anchoredPosition += offset / scale;
}

void ScrollRect::Changed() {
  const Vector2 n = normalizedPosition();
  // Done before the comparison, because the content's size can change the bars while the position
  // stays equal.
  SyncScrollbars();
  if (n == lastNormalized_) return;
  // Stored before the listeners run, so a listener that moves the content again is compared with
  // this position.
  lastNormalized_ = n;
  if (awoken()) onValueChanged.Invoke(Value(Value::List{n.x, n.y}), gameObject(), "onValueChanged");
}

void ScrollRect::SyncScrollbars() {
  if (!content) return;
  const Rect view = viewRect();
  const Rect c = paddedContent(content->screenRect(), view);
  const Vector2 n = normalizedPosition();
  Scrollbar* bars[2] = {horizontalScrollbar.get(), verticalScrollbar.get()};
  for (int a = 0; a < 2; ++a) {
    if (!bars[a]) continue;
    const float len = c.size()[a];
    // A 300-pixel view of 900-pixel content gives a third; the padding keeps the ratio from
    // exceeding 1.
    bars[a]->SetSize(len > 0 ? view.size()[a] / len : 1.0f);
    // Awake makes the bar's onValueChanged call SetAxis, so a notifying set here would feed back
    // into the scroll rect.
    bars[a]->SetValueWithoutNotify(n[a]);
  }
}

void ScrollRect::Awake() {
  RectTransform::Require(*gameObject());
  for (int a = 0; a < 2; ++a)
    if (std::exchange(hasPending_[a], false)) SetAxis(a, pending_[a]);
  // A repeated Awake must not add the listeners a second time.
  if (listening_) return;
  listening_ = true;
  // The listeners live in the scrollbars, so they hold a Ref and test it before each use instead
  // of relying on a raw this.
  Ref<ScrollRect> self(this);
  if (Scrollbar* h = horizontalScrollbar.get())
    h->onValueChanged.AddListener([self](float v) {
      if (self) self->SetAxis(0, v);
    });
  if (Scrollbar* v = verticalScrollbar.get())
    v->onValueChanged.AddListener([self](float n) {
      if (self) self->SetAxis(1, n);
    });
}

void ScrollRect::LateUpdate() {
  // Content may change size under the viewport (items added): keep it in bounds.
  if (!dragging_ && content) {
    Clamp();
    SyncScrollbars();
  }
}

// Keep this list in step with the cases of OnPointerEvent.
bool ScrollRect::HandlesPointer(PointerEventKind kind) const {
  return kind == PointerEventKind::BeginDrag || kind == PointerEventKind::Drag || kind == PointerEventKind::EndDrag ||
         kind == PointerEventKind::Scroll;
}

void ScrollRect::OnPointerEvent(PointerEventKind kind, const PointerEvent& e) {
  RectTransform* ct = content.get();
  if (!ct) return;
  switch (kind) {
    case PointerEventKind::BeginDrag:
      dragging_ = true;
      dragStartPosition_ = ct->anchoredPosition;
      break;
    case PointerEventKind::Drag: {
      // From where the content was when the press went down: no drift from rounding.
      const Vector2 scale = ContentScale();
      // Recomputed from the start on each event, so overshoot removed by Clamp is not carried into
      // the next one. At scale 2, a pointer 100 pixels from the press moves the content 50 units.
      const Vector2 moved = (e.position - e.pressPosition) / scale;
      if (horizontal) ct->anchoredPosition.x = dragStartPosition_.x + moved.x;
      if (vertical) ct->anchoredPosition.y = dragStartPosition_.y + moved.y;
      Clamp();
      Changed();
      break;
    }
    case PointerEventKind::EndDrag:
      dragging_ = false;
      break;
    case PointerEventKind::Scroll: {
      // Wheel up (positive y) shows what is above: the content moves down.
      Vector2 d = e.scrollDelta * scrollSensitivity;
      // MoveContent divides by the same scale, so the wheel step is in canvas units: scroll 1 with
      // sensitivity 20 lowers anchoredPosition.y by 20 at any nonzero scale, before clamping.
      MoveContent(Vector2(-d.x, -d.y) * ContentScale());
      break;
    }
    default:
      break;
  }
}

TOVAK_REGISTER(ScrollRect, Component) {
  t.Field("content", &ScrollRect::content);
  t.Field("viewport", &ScrollRect::viewport);
  t.Field("horizontal", &ScrollRect::horizontal);
  t.Field("vertical", &ScrollRect::vertical);
  t.Field("movementType", &ScrollRect::movementType);
  t.Field("scrollSensitivity", &ScrollRect::scrollSensitivity);
  t.Field("horizontalScrollbar", &ScrollRect::horizontalScrollbar);
  t.Field("verticalScrollbar", &ScrollRect::verticalScrollbar);
  t.Field("onValueChanged", &ScrollRect::onValueChanged);
  // These go through SetAxis, so a position written before Awake is held as pending.
  t.Property("normalizedPosition", &ScrollRect::normalizedPosition, &ScrollRect::SetNormalizedPosition);
  t.Property("horizontalNormalizedPosition", &ScrollRect::horizontalNormalizedPosition,
             &ScrollRect::SetHorizontalNormalizedPosition);
  t.Property("verticalNormalizedPosition", &ScrollRect::verticalNormalizedPosition,
             &ScrollRect::SetVerticalNormalizedPosition);
}

}  // namespace engine
