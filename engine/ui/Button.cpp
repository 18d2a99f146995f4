/*
 * Turns a click, or a direct Press, into an onClick call while the button is interactable, and
 * leaves other pointer events to Selectable.
 */
#include "engine/ui/Button.h"

#include "engine/core/GameObject.h"
#include "engine/reflect/Reflect.h"
#include "engine/ui/UiReflect.h"

namespace engine {

bool Button::Press() {
  if (!IsInteractable()) return false;
  onClick.Invoke(Value(), gameObject(), "onClick");
  return true;
}

// Click is claimed here whatever Selectable answers, because OnPointerEvent handles it itself.
bool Button::HandlesPointer(PointerEventKind kind) const {
  return kind == PointerEventKind::Click || Selectable::HandlesPointer(kind);
}

void Button::OnPointerEvent(PointerEventKind kind, const PointerEvent& e) {
  if (kind == PointerEventKind::Click)
    Press();
  else
    Selectable::OnPointerEvent(kind, e);
}

TOVAK_REGISTER(Button, Selectable) { t.Field("onClick", &Button::onClick); }

}  // namespace engine
