/*
 * Ensures on Awake that the object has a RectTransform, adding one if missing.
 */
#include "engine/ui/Mask.h"

#include "engine/reflect/Reflect.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Mask::Awake() { RectTransform::Require(*gameObject()); }

TOVAK_REGISTER(Mask, Component) { t.Field("showMaskGraphic", &Mask::showMaskGraphic); }

}  // namespace engine
