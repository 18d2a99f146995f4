/*
 * Folds the canvas group settings that act on an object into one GroupState. Evaluate gathers up
 * to 64 enabled groups while climbing from the object, then calls Apply from the topmost one down,
 * starting from a default state.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/runtime/Game.h"
#include "engine/reflect/Reflect.h"

namespace engine {

GroupState CanvasGroup::Apply(const GroupState& inherited) const {
  // Starting from a fresh state drops all that came from above: alpha 0.5 under an inherited 0.5
  // gives 0.25, but 0.5 when the parents are ignored.
  GroupState s = ignoreParentGroups ? GroupState{} : inherited;
  s.alpha *= Clamp01(alpha);
  s.interactable = s.interactable && interactable;
  s.blocksRaycasts = s.blocksRaycasts && blocksRaycasts;
  return s;
}

GroupState CanvasGroup::Evaluate(const GameObject& go) {
  // Collect upwards, apply downwards: a group that ignores its parents cuts the chain.
  const CanvasGroup* groups[64];
  int n = 0;
  for (const Transform* t = go.transform(); t && n < 64; t = t->parent()) {
    bool stop = false;
    for (CanvasGroup* g : t->gameObject()->GetComponents<CanvasGroup>()) {
      if (!g->isActiveAndEnabled() || n == 64) continue;
      groups[n++] = g;
      stop = stop || g->ignoreParentGroups;
    }
    if (stop) break;
  }
  GroupState s;
  for (int i = n - 1; i >= 0; --i) s = groups[i]->Apply(s);
  return s;
}

TOVAK_REGISTER(CanvasGroup, Component) {
  t.Field("alpha", &CanvasGroup::alpha);
  t.Field("interactable", &CanvasGroup::interactable);
  t.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
  t.Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

}  // namespace engine
