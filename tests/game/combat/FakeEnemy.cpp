/*
 * Registers the enemy doubles with the engine's reflection, listing their flags and behaviour
 * reference as fields; the hit records are left unlisted.
 */
#include "tests/game/combat/FakeEnemy.h"

#include "engine/reflect/Reflect.h"

namespace game::combat_test {
TOVAK_REGISTER(FakeAI, engine::Component) {
  t.Field("brian", &FakeAI::brian);
  t.Field("morvek", &FakeAI::morvek);
}
TOVAK_REGISTER(FakeEnemyRoot, engine::Component) {}
TOVAK_REGISTER(FakeEnemyPart, engine::Component) {
  t.Field("AIComponent", &FakeEnemyPart::AIComponent);
  t.Field("brian", &FakeEnemyPart::brian);
}
}  // namespace game::combat_test
