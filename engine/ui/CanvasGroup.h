#pragma once
// Settings for a whole subtree: alpha multiplies down the hierarchy, interactable and
// blocksRaycasts are anded with the groups above unless ignoreParentGroups stops there.
// Only enabled groups on active objects count.
#include "engine/core/Component.h"

namespace engine {

struct GroupState {
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
};

class CanvasGroup final : public Component {
 public:
  float alpha = 1;  // clamped to 0..1 when used
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  // What the groups on the object and above it make of it.
  static GroupState Evaluate(const GameObject& go);
  // Folds this group into the state inherited from above (top-down layout walks).
  GroupState Apply(const GroupState& inherited) const;
};

}  // namespace engine
