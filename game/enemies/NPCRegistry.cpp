/*
 * Keeps the list of NPCs and picks targets for them. An AI asks with its position, range and
 * faction; the nearest hostile NPC is weighed against the player, and the choice is written
 * straight into the asking AI. The distances found stay in fields that the next request
 * overwrites. The same list serves the group move order, and both loops skip entries whose AI is
 * gone.
 */
#include "game/enemies/NPCRegistry.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/reflect/Reflect.h"
#include "engine/runtime/Game.h"
#include "game/enemies/AI.h"
#include "game/player/FPSRigidBodyWalker.h"
#include "game/player/PlayerContext.h"

namespace game {

void NPCRegistry::Start() { FindPlayer(); }

void NPCRegistry::FindPlayer() {
  const PlayerContext rig = PlayerContext::Find(game());
  playerObj = rig.player;
  playerTransform = rig.player ? rig.player->transform() : nullptr;
  FPSWalker = rig.movement;
}

NPCRegistry* NPCRegistry::InScene(engine::Game& game) {
  engine::GameObject* manager = game.Find(kManagerName);
  return manager ? manager->GetComponent<NPCRegistry>() : nullptr;
}

// Erasing moves the later entries, so this must not be called from inside a loop over Npcs. An AI
// that is not listed changes nothing.
void NPCRegistry::UnregisterNPC(AI* NpcAI) {
  auto it = std::find_if(Npcs.begin(), Npcs.end(), [&](const engine::Ref<AI>& r) { return r.get() == NpcAI; });
  if (it != Npcs.end()) Npcs.erase(it);
}

// Factions 1, 2 and 3 are all hostile to each other. The relation is not always mutual: 3 attacks
// any number but its own, while a faction outside 1 to 3 attacks nobody.
bool NPCRegistry::IsTargetFaction(int myFaction, int otherFaction) {
  switch (myFaction) {
    case 1:
      return otherFaction == 2 || otherFaction == 3;
    case 2:
      return otherFaction == 1 || otherFaction == 3;
    case 3:
      return otherFaction != 3;
    default:
      return false;
  }
}

// When neither the player nor an NPC qualifies, the asker's present target is left as it is.
void NPCRegistry::FindClosestTarget(engine::GameObject* /*NPC: the asker's object, known by its AI*/,
                                    AI* NpcAIcomponent, engine::Vector3 myPos, float distance, int myFaction) {
  AI* ai = NpcAIcomponent;
  if (!ai) return;
  if (!playerTransform && !started()) FindPlayer();  // asked before its Start
  // Starts at the full range, so with no NPC found the player is compared with the range itself.
  nearestNpcDist = distance;
  const engine::Transform* player = playerTransform.get();
  playerDist = player ? engine::Distance(myPos, player->position()) : engine::kInfinity;
  const FPSRigidBodyWalker* walker = FPSWalker.get();
  // With a range of 40 and sneakRangeMod 0.5, a crouched player is noticed within 20 and a prone
  // one within 15. Having heard the player restores the full 40.
  if (ai->heardPlayer || !walker)
    playerDistMod = distance;
  else if (walker->crouched)
    playerDistMod = distance * ai->sneakRangeMod;
  else if (walker->prone)
    playerDistMod = distance * ai->sneakRangeMod * 0.75f;
  else
    playerDistMod = distance;

  // Compared squared, the distance before the faction: most entries are farther than the
  // best so far, and their faction need not be read.
  AI* best = nullptr;
  float bestSq = distance * distance;
  for (const engine::Ref<AI>& entry : Npcs) {
    AI* other = entry.get();
    if (!other || other == ai) continue;
    const float sq = engine::SqrMagnitude(other->transform()->position() - myPos);
    // Strictly nearer: of two at the same distance the earlier registered one stays.
    if (sq < bestSq && IsTargetFaction(myFaction, other->factionNum)) {
      best = other;
      bestSq = sq;
    }
  }
  // The root is taken once, for the winner only. NpcDist keeps its earlier value when no NPC was
  // found.
  if (best) NpcDist = nearestNpcDist = std::sqrt(bestSq);

  // At equal distance the NPC wins over the player. Faction 1 never picks the player for being
  // near, but huntPlayer picks the player for any faction and at any distance.
  const bool playerNear = myFaction != 1 && playerDist < playerDistMod && playerDist < nearestNpcDist;
  if (player && (playerNear || ai->huntPlayer)) {
    ai->TargetPlayer();
    // NPCAttack reads this reference to tell an NPC target from the player; left set, it would
    // keep eye height out of the aim at a standing player.
    ai->TargetAIComponent.Reset();
    return;
  }
  if (!best) return;
  engine::Transform* t = best->transform();
  ai->TargetAIComponent = best;
  ai->target = t;
  ai->targetEyeHeight = best->eyeHeight;
  ai->lastVisibleTargetPosition = t->position() + t->up() * best->eyeHeight;
}

void NPCRegistry::MoveFolowingNpcs(engine::Vector3 position) {
  bool first = true;
  for (const engine::Ref<AI>& entry : Npcs) {
    AI* ai = entry.get();
    // orderedMove keeps an NPC within reach of later orders after followPlayer has been cleared
    // below.
    if (!ai || ai->factionNum != 1 || ai->leadPlayer || !(ai->followPlayer || ai->orderedMove)) continue;
    ai->GoToPosition(position, true);
    ai->followPlayer = false;
    if (!first) continue;
    // Cleared before a clip or source is known, so if the first NPC lacks either, the group stays
    // silent.
    first = false;
    // One voice answers for the group, heard flat wherever it stands.
    const bool pickFirst = engine::Random::value() > 0.5f;
    // The coin toss only sets a preference; an unset clip gives way to the other one.
    const engine::AudioClipRef& clip =
        pickFirst ? (ai->moveToFx1 ? ai->moveToFx1 : ai->moveToFx2) : (ai->moveToFx2 ? ai->moveToFx2 : ai->moveToFx1);
    engine::AudioSource* voice = ai->vocalFx.get();
    if (!voice) voice = ai->GetComponent<engine::AudioSource>();
    if (!clip || !voice) continue;
    voice->pitch = engine::Random::Range(0.94f, 1.0f);
    voice->spatialBlend = 0;
    voice->PlayOneShot(clip);
  }
}

TOVAK_REGISTER(NPCRegistry, engine::Component) {
  t.State("FPSWalker", &NPCRegistry::FPSWalker);
  t.State("Npcs", &NPCRegistry::Npcs);
  t.State("playerObj", &NPCRegistry::playerObj);
  t.State("playerTransform", &NPCRegistry::playerTransform);
  t.State("nearestNpcDist", &NPCRegistry::nearestNpcDist);
  t.State("NpcDist", &NPCRegistry::NpcDist);
  t.State("playerDist", &NPCRegistry::playerDist);
  t.State("playerDistMod", &NPCRegistry::playerDistMod);
  t.Method("UnregisterNPC", &NPCRegistry::UnregisterNPC);
  t.Method("FindClosestTarget", &NPCRegistry::FindClosestTarget);
  t.Method("MoveFolowingNpcs", &NPCRegistry::MoveFolowingNpcs);
}

}  // namespace game
