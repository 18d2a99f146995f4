/*
 * Registers the hunger value for reflection, with VitalText as base.
 */
#include "game/player/HungerText.h"

#include "engine/reflect/Reflect.h"

namespace game {

TOVAK_REGISTER(HungerText, VitalText) { t.Field("hungerGui", &HungerText::hungerGui); }

}  // namespace game
