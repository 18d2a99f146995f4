#pragma once
// An on/off switch. A click flips it (a toggle of a group that allows no "all off" stays on);
// the optional graphic (a checkmark) is shown only while on. onValueChanged passes isOn.
// Setting isOn from content before the widget wakes does not fire the event.
#include "engine/core/Ref.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class ToggleGroup;

class Toggle final : public Selectable {
 public:
  Ref<Graphic> graphic;
  UiEvent onValueChanged{UiEvent::Carries::Bool};

  bool isOn() const { return isOn_; }
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  ToggleGroup* group() const { return group_.get(); }
  void SetGroup(ToggleGroup* group);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  bool HandlesPointer(PointerEventKind kind) const override;
  void OnPointerEvent(PointerEventKind kind, const PointerEvent& e) override;

 private:
  void Set(bool on, bool notify);
  void UpdateGraphic();
  bool isOn_ = true;
  Ref<ToggleGroup> group_;
};

}  // namespace engine
