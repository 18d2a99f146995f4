#include "game/enemies/NPCSpawner.h"

#include <algorithm>

#include "engine/reflect/Reflect.h"
#include "game/enemies/AI.h"

namespace game {

void NPCSpawner::UnregisterSpawnedNPC(AI* NpcAI) {
  auto it = std::find_if(Npcs.begin(), Npcs.end(), [&](const engine::Ref<AI>& r) { return r.get() == NpcAI; });
  if (it != Npcs.end()) Npcs.erase(it);
}

TOVAK_REGISTER(NPCSpawner, engine::Component) {
  t.State("Npcs", &NPCSpawner::Npcs);
  t.Method("UnregisterSpawnedNPC", &NPCSpawner::UnregisterSpawnedNPC);
}

}  // namespace game
