#pragma once
// Creates enemies from templates at its position, at its own pace and up to its counts, and
// keeps the list of the living it made. A wave controller configures, pauses and releases
// it in survival mode and is credited with every kill of a spawned enemy.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace game {

class AI;
class WaveManager;
class WaypointGroup;

class NPCSpawner : public engine::Component {
 public:
  static constexpr int kTemplatesDrawn = 5;  // a template is drawn among the first five entries

  engine::Ref<game::WaveManager> WaveManager;  // credited with kills (optional)
  std::vector<engine::Ref<engine::GameObject>> NPCTemplates;
  float spawnDelay = 30;
  float spawnTime = -1024;  // time of the last spawn; the first one is not delayed
  engine::Ref<engine::GameObject> NPCInstance;  // the enemy created last
  std::vector<engine::Ref<AI>> Npcs;            // living enemies from this spawner
  engine::Ref<WaypointGroup> waypointGroup;
  int firstWaypoint = 1;
  bool unlimitedSpawning = true;
  bool huntPlayer = false;
  int maxActiveNpcs = 10;
  int NpcsToSpawn = 1000;
  int spawnedNpcAmt = 0;
  bool pauseSpawning = false;
  bool robot = false;
  engine::Ref<engine::Transform> robot2;  // second spawn point of a robot spawner

  void Update() override;

  // Creates one enemy from the template; the new enemy, or null when the template makes
  // none.
  engine::GameObject* Spawn(engine::GameObject* npcTemplate);
  // A dead enemy: removes the first entry equal to it and credits the kill to the wave
  // controller. An enemy not in the list changes nothing.
  void UnregisterSpawnedNPC(AI* NpcAI);
  // An enemy that left without dying (destroyed by its spawn chance, removed by a script):
  // out of the list, no kill credit.
  void ForgetNPC(AI* NpcAI);

  // Living entries, once those of enemies that are gone are dropped.
  int LivingCount();

 private:
  // The template to spawn: drawn uniformly among the usable ones of the first five entries.
  engine::GameObject* DrawTemplate();
  bool RemoveEntry(AI* NpcAI);
  bool warnedNoTemplate_ = false;
};

}  // namespace game
