/*
 * Tests two progress keys for the object's kind once, in Awake; either one equal to 1 keeps the
 * object active.
 */
#include "game/level/wave.h"

#include "engine/core/GameObject.h"
#include "engine/reflect/Reflect.h"
#include "game/progress/ProgressKeys.h"

namespace game {

bool wave::Wanted() const {
  if (robot) return Get(keys::Robot) == 1 || Get(keys::Robot1) == 1;
  return Get(keys::Easy) == 1 || Get(keys::Easy1) == 1;
}

void wave::Awake() {
  if (!Wanted()) gameObject()->SetActive(false);
}

TOVAK_REGISTER(wave, engine::Component) { t.Field("robot", &wave::robot); }

}  // namespace game
