#pragma once
// Creates enemies from templates at its position. Today only the list of the living it
// spawned and the kill credit (the pacing and the waves come with the survival waves).
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace game {

class AI;

class NPCSpawner : public engine::Component {
 public:
  std::vector<engine::Ref<AI>> Npcs;  // living enemies from this spawner

  // Removes the first entry equal to the enemy; an enemy not in the list changes nothing.
  void UnregisterSpawnedNPC(AI* NpcAI);
};

}  // namespace game
