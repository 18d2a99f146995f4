/*
 * Holds an on/off state and keeps its graphic, its group and its listeners in step with it. Clicks
 * and setters end in Set, which stores the state first, then updates the graphic, the group and
 * the listeners in that order. OnEnable joins the group and OnDisable leaves it, so a disabled
 * toggle is not switched off by its group.
 */
#include "engine/ui/Toggle.h"

#include "engine/core/GameObject.h"
#include "engine/reflect/Reflect.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/UiReflect.h"

namespace engine {

void Toggle::SetIsOn(bool on) { Set(on, awoken()); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::Set(bool on, bool notify) {
  if (on == isOn_) return;
  isOn_ = on;
  UpdateGraphic();
  if (!awoken()) return;
  // The others in the group go off, and report it, before this toggle's own event, even when this
  // change is silent.
  if (on)
    if (ToggleGroup* g = group_.get()) g->NotifyToggleOn(this);
  if (notify) onValueChanged.Invoke(Value(on), gameObject(), "onValueChanged");
}

void Toggle::SetGroup(ToggleGroup* g) {
  if (g == group_.get()) return;
  if (ToggleGroup* old = group_.get(); old && awoken()) old->UnregisterToggle(this);
  group_ = g;
  // A toggle that is not yet awake or enabled joins later, in OnEnable.
  if (g && awoken() && isActiveAndEnabled()) {
    g->RegisterToggle(this);
    if (isOn_) g->NotifyToggleOn(this);
  }
}

void Toggle::UpdateGraphic() {
  if (Graphic* g = graphic.get()) g->SetEnabled(isOn_);
}

void Toggle::Awake() {
  Selectable::Awake();
  UpdateGraphic();
}

void Toggle::OnEnable() {
  if (ToggleGroup* g = group_.get()) {
    g->RegisterToggle(this);
    // Enabling a toggle that is on switches off the others, so the last one enabled wins.
    if (isOn_) g->NotifyToggleOn(this);
  }
}

void Toggle::OnDisable() {
  Selectable::OnDisable();
  if (ToggleGroup* g = group_.get()) g->UnregisterToggle(this);
}

bool Toggle::HandlesPointer(PointerEventKind kind) const {
  return kind == PointerEventKind::Click || Selectable::HandlesPointer(kind);
}

void Toggle::OnPointerEvent(PointerEventKind kind, const PointerEvent& e) {
  if (kind != PointerEventKind::Click) return Selectable::OnPointerEvent(kind, e);
  if (!IsInteractable()) return;
  ToggleGroup* g = group_.get();
  // Only clicks are held back here; SetIsOn(false) can still leave the group with none on.
  if (isOn_ && g && !g->allowSwitchOff) return;
  SetIsOn(!isOn_);
}

TOVAK_REGISTER(Toggle, Selectable) {
  t.Property("isOn", &Toggle::isOn, &Toggle::SetIsOn);
  t.Property("group", &Toggle::group, &Toggle::SetGroup);
  t.Field("graphic", &Toggle::graphic);
  t.Field("onValueChanged", &Toggle::onValueChanged);
}

}  // namespace engine
