#pragma once
// A push button: a click on it (or Press from code) runs onClick while it is interactable.
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class Button final : public Selectable {
 public:
  UiEvent onClick;

  // Runs onClick if the button may act now; false (and nothing runs) otherwise.
  bool Press();

  bool HandlesPointer(PointerEventKind kind) const override;
  void OnPointerEvent(PointerEventKind kind, const PointerEvent& e) override;
};

}  // namespace engine
