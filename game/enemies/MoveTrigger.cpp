#include "game/enemies/MoveTrigger.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/Reflect.h"
#include "game/enemies/AI.h"

namespace game {

void MoveTrigger::Start() {}
void MoveTrigger::Update() {}
void MoveTrigger::OnTriggerStay(engine::Collider&) {}

TOVAK_REGISTER(MoveTrigger, engine::Component) {
  t.Field("npcToMove", &MoveTrigger::npcToMove);
  t.Field("movePosition", &MoveTrigger::movePosition);
  t.Field("runToGoal", &MoveTrigger::runToGoal);
  t.State("moved", &MoveTrigger::moved);
  t.State("rotated", &MoveTrigger::rotated);
  t.Field("nextMoveTrigger", &MoveTrigger::nextMoveTrigger);
  t.Field("isStartingTrigger", &MoveTrigger::isStartingTrigger);
  t.Field("followSnds", &MoveTrigger::followSnds);
  t.Field("followVol", &MoveTrigger::followVol);
}

}  // namespace game
