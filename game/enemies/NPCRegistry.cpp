#include "game/enemies/NPCRegistry.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/reflect/Reflect.h"
#include "game/enemies/AI.h"
#include "game/player/FPSRigidBodyWalker.h"

namespace game {

void NPCRegistry::Start() {}
void NPCRegistry::UnregisterNPC(AI* NpcAI) {
  auto it = std::find_if(Npcs.begin(), Npcs.end(), [&](const engine::Ref<AI>& r) { return r.get() == NpcAI; });
  if (it != Npcs.end()) Npcs.erase(it);
}
void NPCRegistry::FindClosestTarget(engine::GameObject*, AI*, engine::Vector3, float, int) {}
void NPCRegistry::MoveFolowingNpcs(engine::Vector3) {}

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
