/*
 * Spawns enemies one at a time. Each frame Update counts the living, passes a row of gates (pause,
 * living limit, total, delay) and, if all let it through, draws a template and hands it to Spawn.
 * Spawn stamps the time and the count the gates read, lists the new enemy and points it back at
 * this spawner. Entries leave the list through UnregisterSpawnedNPC or ForgetNPC, or are dropped
 * by LivingCount once their enemy is gone.
 */
#include "game/enemies/NPCSpawner.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/reflect/Reflect.h"
#include "engine/runtime/Game.h"
#include "game/enemies/AI.h"
#include "game/enemies/WaveManager.h"
#include "game/enemies/WaypointGroup.h"

namespace game {

int NPCSpawner::LivingCount() {
  // An enemy destroyed without dying must not hold a place for good.
  std::erase_if(Npcs, [](const engine::Ref<AI>& r) { return !r; });
  return static_cast<int>(Npcs.size());
}

void NPCSpawner::Update() {
  const int living = LivingCount();
  // This latches: Update never clears pauseSpawning, so spawning resumes only when something else
  // does, as WaveManager::Release does. A count of 0 pauses on the first frame, since 0 >= 0.
  if (living >= NpcsToSpawn) {
    pauseSpawning = true;
    return;
  }
  if (pauseSpawning || living >= maxActiveNpcs) return;
  // Counts enemies ever made, not those alive: with NpcsToSpawn 12, twelve made and five dead
  // leave seven living, yet no more come.
  if (!unlimitedSpawning && spawnedNpcAmt >= NpcsToSpawn) return;
  if (engine::Time::time() - spawnTime <= spawnDelay) return;
  engine::GameObject* tmpl = DrawTemplate();
  if (!tmpl) return;
  Spawn(tmpl);
}

engine::GameObject* NPCSpawner::DrawTemplate() {
  const int n = std::min<int>(kTemplatesDrawn, static_cast<int>(NPCTemplates.size()));
  engine::GameObject* usable[kTemplatesDrawn] = {};
  int count = 0;
  // Empty entries are squeezed out so they take no share of the draw: {A, none, B} gives usable
  // {A, B} and count 2, so the index drawn must be 0 or 1.
  for (int i = 0; i < n; ++i)
    if (engine::GameObject* t = NPCTemplates[i].get()) usable[count++] = t;
  if (count == 0) {
    if (!warnedNoTemplate_)
      engine::Log::Warning(engine::Str("NPCSpawner \"", gameObject()->path(), "\": no enemy template to spawn"));
    warnedNoTemplate_ = true;
    return nullptr;
  }
  return usable[engine::Random::Range(0, count)];
}

engine::GameObject* NPCSpawner::Spawn(engine::GameObject* npcTemplate) {
  if (!npcTemplate) return nullptr;
  engine::Transform* self = transform();
  engine::GameObject* copy = game().Instantiate(*npcTemplate, self->position(), self->rotation());
  if (!copy) return nullptr;
  // A robot spawner moves about half of its copies to the second point; they keep this spawner's
  // rotation.
  if (robot && robot2 && engine::Random::value() > 0.5f) copy->transform()->SetPosition(robot2->position());
  NPCInstance = copy;
  // Recorded before the AI check, so a template without an AI still uses up the delay and one of
  // the total instead of being spawned again every frame.
  spawnTime = engine::Time::time();
  ++spawnedNpcAmt;
  AI* ai = copy->GetComponent<AI>();
  if (!ai) {
    engine::Log::Warning(engine::Str("NPCSpawner \"", gameObject()->path(), "\": template \"", npcTemplate->name(),
                                     "\" has no AI"));
    return copy;
  }
  Npcs.emplace_back(ai);
  ai->NPCSpawnerComponent = this;
  // Only ever switched on: when the spawner does not hunt, the template's own setting stays.
  if (huntPlayer) ai->huntPlayer = true;
  ai->spawned = true;
  ai->waypointGroup = waypointGroup;
  ai->firstWaypoint = firstWaypoint;
  ai->walkOnPatrol = false;
  ai->standWatch = false;
  // Comes last, once the spawner link, the route and the patrol flags above are in place.
  ai->SpawnNPC();
  return copy;
}

bool NPCSpawner::RemoveEntry(AI* NpcAI) {
  if (!NpcAI) return false;
  auto it = std::find_if(Npcs.begin(), Npcs.end(), [&](const engine::Ref<AI>& r) { return r.get() == NpcAI; });
  if (it == Npcs.end()) return false;
  Npcs.erase(it);
  return true;
}

void NPCSpawner::UnregisterSpawnedNPC(AI* NpcAI) {
  // Only an enemy still in the list earns credit, so reporting the same death twice counts one
  // kill.
  if (!RemoveEntry(NpcAI)) return;
  if (game::WaveManager* wave = WaveManager.get(); wave && wave->enabled()) ++wave->killedNpcs;
}

void NPCSpawner::ForgetNPC(AI* NpcAI) { RemoveEntry(NpcAI); }

TOVAK_REGISTER(NPCSpawner, engine::Component) {
  t.Field("WaveManager", &NPCSpawner::WaveManager);
  t.Field("NPCTemplates", &NPCSpawner::NPCTemplates);
  t.Field("spawnDelay", &NPCSpawner::spawnDelay);
  t.State("spawnTime", &NPCSpawner::spawnTime);
  t.State("NPCInstance", &NPCSpawner::NPCInstance);
  t.State("Npcs", &NPCSpawner::Npcs);
  t.Field("waypointGroup", &NPCSpawner::waypointGroup);
  t.Field("firstWaypoint", &NPCSpawner::firstWaypoint);
  t.Field("unlimitedSpawning", &NPCSpawner::unlimitedSpawning);
  t.Field("huntPlayer", &NPCSpawner::huntPlayer);
  t.Field("maxActiveNpcs", &NPCSpawner::maxActiveNpcs);
  t.Field("NpcsToSpawn", &NPCSpawner::NpcsToSpawn);
  t.State("spawnedNpcAmt", &NPCSpawner::spawnedNpcAmt);
  t.Field("pauseSpawning", &NPCSpawner::pauseSpawning);
  t.Field("robot", &NPCSpawner::robot);
  t.Field("robot2", &NPCSpawner::robot2);
  t.Method("Spawn", &NPCSpawner::Spawn);
  t.Method("UnregisterSpawnedNPC", &NPCSpawner::UnregisterSpawnedNPC);
  t.Method("ForgetNPC", &NPCSpawner::ForgetNPC);
}

}  // namespace game
