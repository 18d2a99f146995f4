#pragma once
// A viewport onto a larger content box. Dragging moves the content with the pointer along
// the enabled axes; the scroll wheel moves it by scrollSensitivity per unit. Clamped (and
// Elastic, which has no spring here) keeps the viewport covered by the content: content
// smaller than the viewport stays where its pivot puts it. normalizedPosition is (0,0) with
// the content's bottom-left corner in view and (1,1) with its top-right corner in view.
// Scrollbars, when given, follow the position and drive it. onValueChanged passes
// normalizedPosition.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/Rect.h"
#include "engine/ui/UiEnums.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class RectTransform;
class Scrollbar;

class ScrollRect final : public Component, public PointerHandler {
 public:
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  // null: the scroll rect's own box
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Clamped;
  float scrollSensitivity = 1;
  Ref<Scrollbar> horizontalScrollbar;
  Ref<Scrollbar> verticalScrollbar;
  UiEvent onValueChanged{UiEvent::Carries::Vector2};

  Vector2 normalizedPosition() const;
  void SetNormalizedPosition(Vector2 n);
  float horizontalNormalizedPosition() const { return normalizedPosition().x; }
  void SetHorizontalNormalizedPosition(float n) { SetAxis(0, n); }
  float verticalNormalizedPosition() const { return normalizedPosition().y; }
  void SetVerticalNormalizedPosition(float n) { SetAxis(1, n); }
  // Moves the content by a screen-pixel delta (what a drag does), then clamps.
  void MoveContent(Vector2 screenDelta);

  void Awake() override;
  void LateUpdate() override;
  bool HandlesPointer(PointerEventKind kind) const override;
  void OnPointerEvent(PointerEventKind kind, const PointerEvent& e) override;

 private:
  Rect viewRect() const;
  // Content bounds grown to the viewport's size around the content pivot.
  Rect paddedContent(const Rect& content, const Rect& view) const;
  Vector2 ContentScale() const;  // screen pixels per unit of the content's anchoredPosition
  void SetAxis(int axis, float n);
  void Clamp();
  void Changed();
  void SyncScrollbars();

  Vector2 dragStartPosition_{0, 0};
  Vector2 lastNormalized_{-1, -1};
  bool dragging_ = false;
  bool listening_ = false;
  // Positions set before the scroll rect woke (content order is free): applied in Awake.
  float pending_[2] = {0, 0};
  bool hasPending_[2] = {false, false};
};

}  // namespace engine
