/*
 * Deactivates the View object at start and again whenever HideView is called, doing nothing when
 * View is unset.
 */
#include "game/host/JADMask.h"

#include "engine/core/GameObject.h"
#include "engine/reflect/Reflect.h"

namespace game {

TOVAK_REGISTER(JADMask, engine::Component) {
  t.Field("View", &JADMask::View);
  t.Method("HideView", &JADMask::HideView);
}

void JADMask::Start() { HideView(); }

void JADMask::HideView() {
  if (View) View->SetActive(false);
}

}  // namespace game
