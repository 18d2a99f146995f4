// Registration of the doubles of WeaponTestRig.h.
#include "tests/game/weapons/WeaponTestRig.h"

namespace game::weapons_test {
TOVAK_REGISTER(TestPlayer, FPSPlayer) {}
TOVAK_REGISTER(TestWalker, FPSRigidBodyWalker) {}
TOVAK_REGISTER(TestInput, InputControl) {}
TOVAK_REGISTER(TestCamControl, CameraControl) {}
TOVAK_REGISTER(TestEffects, WeaponEffects) {}
TOVAK_REGISTER(TestGrenade, GrenadeObject) {}
// TestPool lists its item as a named field so that reflection can reach it; the empty bodies above
// add no fields of their own.
TOVAK_REGISTER(TestPool, VarnObjectPool) { t.Field("item", &TestPool::item); }
}  // namespace game::weapons_test
