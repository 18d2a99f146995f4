#pragma once
// Every living enemy of the level, on the object named "NPC Manager": target searches by
// faction and distance, and the move order for friendly characters.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace engine {
class Game;
class GameObject;
class Transform;
}  // namespace engine

namespace game {

class AI;
class FPSRigidBodyWalker;

class NPCRegistry : public engine::Component {
 public:
  engine::Ref<FPSRigidBodyWalker> FPSWalker;
  std::vector<engine::Ref<AI>> Npcs;  // in registration order
  engine::Ref<engine::GameObject> playerObj;
  engine::Ref<engine::Transform> playerTransform;
  float nearestNpcDist = 0, NpcDist = 0, playerDist = 0, playerDistMod = 0;

  // The object every enemy and the player look for to find the registry.
  static constexpr const char* kManagerName = "NPC Manager";
  // The registry of the scene's "NPC Manager", or none.
  static NPCRegistry* InScene(engine::Game& game);

  void UnregisterNPC(AI* NpcAI);
  void FindClosestTarget(engine::GameObject* NPC, AI* NpcAIcomponent, engine::Vector3 myPos, float distance,
                         int myFaction);
  void MoveFolowingNpcs(engine::Vector3 position);

  // Whether an enemy of `myFaction` picks enemies of `otherFaction` as targets.
  static bool IsTargetFaction(int myFaction, int otherFaction);

  void Start() override;

 private:
  void FindPlayer();
};

}  // namespace game
