/*
 * Registers the health value and its negative-value switch, with VitalText as base.
 */
#include "game/player/HealthText.h"

#include "engine/reflect/Reflect.h"

namespace game {

TOVAK_REGISTER(HealthText, VitalText) {
  t.Field("healthGui", &HealthText::healthGui);
  t.Field("showNegativeHP", &HealthText::showNegativeHP);
}

}  // namespace game
