// Registration of the doubles of EffectsRig.h.
#include "tests/game/effects/EffectsRig.h"

namespace game::effects_test {
TOVAK_REGISTER(FxProgressBar, engine::Component) {}
TOVAK_REGISTER(FxPlayer, FPSPlayer) {}
}  // namespace game::effects_test
