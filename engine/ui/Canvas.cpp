#include "engine/ui/Canvas.h"

#include "engine/runtime/Game.h"
#include "engine/core/Log.h"
#include "engine/reflect/Reflect.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiModule.h"
#include "engine/ui/UiReflect.h"

namespace engine {
// Any part of the UI used brings in all of it (see UiModule.h).
[[gnu::used]] static void (*const kLinkUi)() = &LinkUiModule;

float Canvas::scaleFactor() const {
  auto* scaler = GetComponent<CanvasScaler>();
  if (!scaler || !scaler->enabled()) return 1;
  return scaler->ComputeScaleFactor(game().Require<Screen>().size());
}

bool Canvas::isRootCanvas() const {
  const Transform* p = transform()->parent();
  return !(p && p->gameObject()->GetComponentInParent<Canvas>());
}

void Canvas::Awake() {
  RectTransform::Require(*gameObject());
  if (renderMode != RenderMode::ScreenSpaceOverlay)
    Log::Warning(
        Str("canvas \"", gameObject()->path(), "\": only the overlay render mode is laid out; drawn as an overlay"));
  game().Require<EventSystem>().RegisterCanvas(this);
}

void Canvas::OnDestroy() { game().Require<EventSystem>().UnregisterCanvas(this); }

TOVAK_REGISTER(Canvas, Component) {
  t.Field("renderMode", &Canvas::renderMode);
  t.Field("sortingOrder", &Canvas::sortingOrder);
}

}  // namespace engine
