#include "game/host/NativeAdCard.h"

#include "engine/reflect/Reflect.h"

namespace game {

// Registered so the cards can name it as their base.
TOVAK_REGISTER(NativeAdCard, engine::Component) {}

}  // namespace game
