/*
 * Walks an NPC along a chain of triggers. The player's presence sends the NPC off and shows the
 * next step; Update then waits for the arrival, turns the NPC to the player and hides this step.
 * The NPC's followed flag is shared by all its steps and lets only one walk run at a time.
 */
#include "game/enemies/MoveTrigger.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/Reflect.h"
#include "engine/runtime/Game.h"
#include "game/enemies/AI.h"

namespace game {

void MoveTrigger::Start() {
  if (engine::GameObject* p = game().FindWithTag("Player")) player_ = p->transform();
  if (AI* npc = npcToMove.get()) {
    // leadPlayer also keeps the NPC out of the registry's group move orders.
    npc->leadPlayer = true;
    npc->followOnUse = false;
  }
  // A step that starts hidden and is first shown by the previous one must not hide again here.
  if (!isStartingTrigger && !shownByRoute_) gameObject()->SetActive(false);
}

void MoveTrigger::OnTriggerStay(engine::Collider& other) {
  AI* npc = npcToMove.get();
  // This is tested for as long as the player stays inside, so a player who enters while the NPC is
  // still walking sets off the step once followed clears. moved keeps it from firing twice.
  if (!isActiveAndEnabled() || !other.CompareTag("Player") || !npc || !npc->isActiveAndEnabled() || moved ||
      npc->followed || !movePosition)
    return;
  npc->GoToPosition(movePosition->position(), runToGoal);
  if (!followSnds.empty() && npc->vocalFx) {
    const auto& clip =
        followSnds[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(followSnds.size())))];
    npc->vocalFx->pitch = engine::Random::Range(0.94f, 1.0f);
    npc->vocalFx->spatialBlend = 1;
    npc->vocalFx->PlayOneShot(clip, followVol);
  }
  if (MoveTrigger* next = nextMoveTrigger.get()) {
    // Clearing both flags lets a used step run again, so a route can lead back to an earlier step.
    next->moved = false;
    next->rotated = false;
    // Set before the object is shown, so that its Start finds the mark.
    next->shownByRoute_ = true;
    next->gameObject()->SetActive(true);
  }
  npc->followed = true;
  moved = true;
}

void MoveTrigger::Update() {
  AI* npc = npcToMove.get();
  if (!moved || rotated || !npc || !movePosition) return;
  if (engine::Distance(npc->transform()->position(), movePosition->position()) >= npc->pickNextDestDist) return;
  if (player_ && npc->gameObject()->activeInHierarchy()) {
    // The move order set cancelRotate to stop a turn then running; this turn is the route's own.
    npc->cancelRotate = false;
    npc->StopRoutine("RotateTowards");
    npc->StartRoutine("RotateTowards", npc->RotateTowards(player_->position(), 10, 2, false));
  }
  // Released even when the turn was skipped; otherwise the next step would wait forever.
  npc->followed = false;
  rotated = true;
  gameObject()->SetActive(false);
}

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
