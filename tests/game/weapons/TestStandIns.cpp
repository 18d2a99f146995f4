// Registration of the stand-ins of WeaponTestRig.h.
#include "tests/game/weapons/WeaponTestRig.h"

namespace game::weapons_test {
TOVAK_REGISTER(TestPlayer, engine::Component) {
  t.Field("hitPoints", &TestPlayer::hitPoints);
  t.Field("zoomed", &TestPlayer::zoomed);
  t.Field("canBackstab", &TestPlayer::canBackstab);
  t.Field("showAmmo", &TestPlayer::showAmmo);
  t.Method("UpdateHitTime", &TestPlayer::UpdateHitTime);
  t.Method("Destroysound", &TestPlayer::Destroysound);
  t.Method("ActivateBulletTime", &TestPlayer::ActivateBulletTime);
}
TOVAK_REGISTER(TestWalker, engine::Component) {
  t.Field("inputX", &TestWalker::inputX);
  t.Field("inputY", &TestWalker::inputY);
  t.Field("fallingDistance", &TestWalker::fallingDistance);
  t.Field("playerHeightMod", &TestWalker::playerHeightMod);
  t.Field("midPos", &TestWalker::midPos);
  t.Field("standingCamHeight", &TestWalker::standingCamHeight);
  t.Field("hideWeapon", &TestWalker::hideWeapon);
  t.Field("lowerGunForClimb", &TestWalker::lowerGunForClimb);
  t.Field("lowerGunForSwim", &TestWalker::lowerGunForSwim);
  t.Field("sprintActive", &TestWalker::sprintActive);
  t.Field("sprintReload", &TestWalker::sprintReload);
  t.Field("cancelSprint", &TestWalker::cancelSprint);
  t.Field("moving", &TestWalker::moving);
  t.Field("prone", &TestWalker::prone);
  t.Field("proneRisen", &TestWalker::proneRisen);
  t.Field("crouched", &TestWalker::crouched);
  t.Field("grounded", &TestWalker::grounded);
  t.Field("jumping", &TestWalker::jumping);
  t.Field("forwardSprintOnly", &TestWalker::forwardSprintOnly);
  t.Field("holdingBreath", &TestWalker::holdingBreath);
  t.Field("holdingObject", &TestWalker::holdingObject);
  t.Field("canRun", &TestWalker::canRun);
}
TOVAK_REGISTER(TestInput, engine::Component) {
  t.Field("fireHold", &TestInput::fireHold);
  t.Field("firePress", &TestInput::firePress);
  t.Field("reloadPress", &TestInput::reloadPress);
  t.Field("fireModePress", &TestInput::fireModePress);
  t.Field("meleePress", &TestInput::meleePress);
  t.Field("grenadeHold", &TestInput::grenadeHold);
  t.Field("flashlightPress", &TestInput::flashlightPress);
  t.Field("zoomPress", &TestInput::zoomPress);
}
TOVAK_REGISTER(TestCamControl, engine::Component) {
  t.Field("thirdPersonActive", &TestCamControl::thirdPersonActive);
  t.Field("rotating", &TestCamControl::rotating);
  t.Field("zoomDistance", &TestCamControl::zoomDistance);
}
TOVAK_REGISTER(TestEffects, engine::Component) {
  t.Method("ImpactEffects", &TestEffects::ImpactEffects);
  t.Method("BulletMarks", &TestEffects::BulletMarks);
}
TOVAK_REGISTER(TestAI, engine::Component) { t.Field("morvek", &TestAI::morvek); }
TOVAK_REGISTER(TestCharacterDamage, engine::Component) { t.Method("ApplyDamage", &TestCharacterDamage::ApplyDamage); }
TOVAK_REGISTER(TestLocationDamage, engine::Component) {
  t.Field("AIComponent", &TestLocationDamage::AIComponent);
  t.Field("brian", &TestLocationDamage::brian);
  t.Method("ApplyDamage", &TestLocationDamage::ApplyDamage);
}
TOVAK_REGISTER(TestGrenade, engine::Component) { t.Field("fuseTimeAmt", &TestGrenade::fuseTimeAmt); }
TOVAK_REGISTER(TestPool, engine::Component) {
  t.Field("item", &TestPool::item);
  t.Method("SpawnPooledObj", &TestPool::SpawnPooledObj);
}
}  // namespace game::weapons_test
