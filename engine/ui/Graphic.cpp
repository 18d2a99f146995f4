/*
 * Answers a graphic's questions about its box, canvas and final colour by looking them up in the
 * hierarchy at each call, so reparenting or a changed group shows at the next read.
 */
#include "engine/ui/Graphic.h"

#include "engine/runtime/Game.h"
#include "engine/reflect/Reflect.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiModule.h"

namespace engine {
// Any part of the UI used brings in all of it (see UiModule.h).
[[gnu::used]] static void (*const kLinkUi)() = &LinkUiModule;

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

Canvas* Graphic::canvas() const {
  Canvas* found = nullptr;
  // Climbs to the top without stopping, so the outermost canvas replaces nested ones found
  // earlier.
  for (const Transform* t = transform(); t; t = t->parent())
    if (auto* c = t->gameObject()->GetComponent<Canvas>()) found = c;
  return found;
}

Color Graphic::displayedColor() const {
  Color c = color;
  c.w *= CanvasGroup::Evaluate(*gameObject()).alpha;
  return c;
}

void Graphic::Awake() { RectTransform::Require(*gameObject()); }

TOVAK_REGISTER(Graphic, Component) {
  t.Field("color", &Graphic::color);
  t.Field("raycastTarget", &Graphic::raycastTarget);
}

}  // namespace engine
