#pragma once
// Keeps at most one of its toggles on; with allowSwitchOff false, clicking the one that is
// on leaves it on.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {

class Toggle;

class ToggleGroup final : public Component {
 public:
  bool allowSwitchOff = false;

  void RegisterToggle(Toggle* t);
  void UnregisterToggle(Toggle* t);
  // Turns every other toggle of the group off (they report the change).
  void NotifyToggleOn(Toggle* on);
  bool AnyTogglesOn() const;
  std::vector<Toggle*> ActiveToggles() const;
  void SetAllTogglesOff();

 private:
  std::vector<Ref<Toggle>> toggles_;
};

}  // namespace engine
