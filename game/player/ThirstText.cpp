/*
 * Registers the thirst display; VitalText does its drawing and change checks.
 */
#include "game/player/ThirstText.h"

#include "engine/reflect/Reflect.h"

namespace game {

TOVAK_REGISTER(ThirstText, VitalText) { t.Field("thirstGui", &ThirstText::thirstGui); }

}  // namespace game
