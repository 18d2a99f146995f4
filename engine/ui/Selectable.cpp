/*
 * Keeps a widget's hover and press flags and derives its look from them. Pointer events set the
 * flags, state() weighs them against IsInteractable(), and tint() turns the result into a colour.
 * The state itself is not stored, so a change to interactable or to a canvas group shows at the
 * next query.
 */
#include "engine/ui/Selectable.h"

#include "engine/runtime/Game.h"
#include "engine/reflect/Reflect.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiModule.h"

namespace engine {
// Any part of the UI used brings in all of it (see UiModule.h).
[[gnu::used]] static void (*const kLinkUi)() = &LinkUiModule;

bool Selectable::IsInteractable() const {
  return interactable && isActiveAndEnabled() && CanvasGroup::Evaluate(*gameObject()).interactable;
}

SelectionState Selectable::state() const {
  // The order of the tests is the priority: disabled hides a press, and a press hides the hover
  // that goes with it.
  if (!IsInteractable()) return SelectionState::Disabled;
  if (pressed_) return SelectionState::Pressed;
  if (hovered_) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

Color Selectable::tint() const {
  switch (state()) {
    case SelectionState::Disabled:
      return disabledColor;
    case SelectionState::Pressed:
      return pressedColor;
    case SelectionState::Highlighted:
      return highlightedColor;
    case SelectionState::Normal:
      break;
  }
  return normalColor;
}

RectTransform* Selectable::rectTransform() const { return GetComponent<RectTransform>(); }

void Selectable::Awake() {
  RectTransform::Require(*gameObject());
  // A graphic assigned before waking is kept.
  if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnDisable() {
  // An Exit or Up missed while disabled would otherwise leave the widget looking hovered or
  // pressed when it is enabled again.
  hovered_ = false;
  pressed_ = false;
}

bool Selectable::HandlesPointer(PointerEventKind kind) const {
  return kind == PointerEventKind::Enter || kind == PointerEventKind::Exit || kind == PointerEventKind::Down ||
         kind == PointerEventKind::Up;
}

void Selectable::OnPointerEvent(PointerEventKind kind, const PointerEvent&) {
  switch (kind) {
    case PointerEventKind::Enter:
      hovered_ = true;
      break;
    case PointerEventKind::Exit:
      hovered_ = false;
      break;
    case PointerEventKind::Down:
      // A press that starts while the widget cannot act does not count, even if it becomes
      // interactable before the release.
      pressed_ = IsInteractable();
      break;
    case PointerEventKind::Up:
      pressed_ = false;
      break;
    default:
      break;
  }
}

TOVAK_REGISTER(Selectable, Component) {
  t.Field("interactable", &Selectable::interactable);
  t.Field("targetGraphic", &Selectable::targetGraphic);
  t.Field("normalColor", &Selectable::normalColor);
  t.Field("highlightedColor", &Selectable::highlightedColor);
  t.Field("pressedColor", &Selectable::pressedColor);
  t.Field("disabledColor", &Selectable::disabledColor);
}

}  // namespace engine
