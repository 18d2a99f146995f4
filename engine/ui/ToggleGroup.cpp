/*
 * Tracks the toggles that registered themselves and switches the rest off when one goes on.
 * NotifyToggleOn calls Toggle::SetIsOn(false), which does not notify the group again, so the
 * exchange ends there. allowSwitchOff is only stored here; Toggle reads it on a click.
 */
#include "engine/ui/ToggleGroup.h"

#include <algorithm>

#include "engine/reflect/Reflect.h"
#include "engine/ui/Toggle.h"

namespace engine {

void ToggleGroup::RegisterToggle(Toggle* t) {
  // Drops entries whose toggle is gone, then adds t only if absent, so registering twice is
  // harmless.
  std::erase_if(toggles_, [](const Ref<Toggle>& r) { return !r; });
  if (std::find(toggles_.begin(), toggles_.end(), t) == toggles_.end()) toggles_.emplace_back(t);
}

void ToggleGroup::UnregisterToggle(Toggle* t) {
  std::erase_if(toggles_, [t](const Ref<Toggle>& r) { return !r || r.get() == t; });
}

void ToggleGroup::NotifyToggleOn(Toggle* on) {
  const auto list = toggles_;  // turning one off may unregister others
  for (const Ref<Toggle>& r : list)
    if (Toggle* t = r.get(); t && t != on && t->isOn()) t->SetIsOn(false);
}

bool ToggleGroup::AnyTogglesOn() const {
  return std::any_of(toggles_.begin(), toggles_.end(), [](const Ref<Toggle>& r) { return r && r->isOn(); });
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> out;
  for (const Ref<Toggle>& r : toggles_)
    if (r && r->isOn()) out.push_back(r.get());
  return out;
}

void ToggleGroup::SetAllTogglesOff() {
  // Listeners run during the loop may change toggles_, so a copy is walked.
  const auto list = toggles_;
  for (const Ref<Toggle>& r : list)
    if (r) r->SetIsOn(false);
}

TOVAK_REGISTER(ToggleGroup, Component) { t.Field("allowSwitchOff", &ToggleGroup::allowSwitchOff); }

}  // namespace engine
