// Registration of the doubles of BehaviourRig.h.
#include "tests/game/enemies/BehaviourRig.h"

namespace game::behaviour_test {
TOVAK_REGISTER(BehaviourPlayer, FPSPlayer) {}
TOVAK_REGISTER(BehaviourWalker, FPSRigidBodyWalker) {}
}  // namespace game::behaviour_test
