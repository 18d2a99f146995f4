// Registration of the stand-ins of EffectsRig.h.
#include "tests/game/effects/EffectsRig.h"

namespace game::effects_test {
TOVAK_REGISTER(FxProgressBar, engine::Component) {
  t.Method("AddValue", &FxProgressBar::AddValue);
  t.Method("AddValuekid", &FxProgressBar::AddValuekid);
}
TOVAK_REGISTER(FxAI, engine::Component) {
  t.Field("brian", &FxAI::brian);
  t.Field("morvek", &FxAI::morvek);
}
TOVAK_REGISTER(FxLocation, engine::Component) {
  t.Field("AIComponent", &FxLocation::AIComponent);
  t.Field("brian", &FxLocation::brian);
  t.Method("hitbrian", &FxLocation::hitbrian);
  t.Method("ApplyDamage", &FxLocation::ApplyDamage);
}
TOVAK_REGISTER(FxCharacter, engine::Component) { t.Method("ApplyDamage", &FxCharacter::ApplyDamage); }
TOVAK_REGISTER(FxPlayer, engine::Component) { t.Method("UpdateHitTime", &FxPlayer::UpdateHitTime); }
}  // namespace game::effects_test
