#pragma once
// What the object model needs from the game that runs it. Objects and components report
// their changes here (so hooks fire and routines stop), draw their creation order from it,
// and the services below the frame (content loading, hosts) create and destroy objects
// through it. The frame (engine/runtime/Game.h) is the one implementation.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/routine/Routine.h"

namespace engine {

class Component;
class Game;
class GameObject;
class Transform;

class World {
 public:
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The game this world is.
  Game& game() const { return *game_; }
  // The world of the game current on this thread (see Game::Current); null when none.
  static World* CurrentOrNull();

  // ---- Objects ----
  // A new active object (in the active scene unless a parent is given).
  virtual GameObject* CreateObject(std::string name, Transform* parent = nullptr) = 0;
  // A copy of an object or prefab with its components and children (see Game::Instantiate).
  virtual GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr) = 0;
  // At the end of the frame (or after `delay` seconds of game time); children go too.
  virtual void Destroy(GameObject* object, float delay = 0) = 0;
  // Moves a root object (and its children) to the scene that survives loads.
  virtual void DontDestroyOnLoad(GameObject* object) = 0;
  // Real seconds the game has run, frame by frame (hosts age their notices by it).
  virtual double realtimeSinceStartup() const = 0;

  // ---- Hooks and routines (called by GameObject and Component) ----
  // Fires Awake/OnEnable/OnDisable to match the component's state.
  virtual void UpdateLive(Component& c) = 0;
  virtual void StopRoutinesOf(Component& c, std::string_view name = {}, bool all = true) = 0;
  virtual void StartRoutineTask(Component& owner, std::string_view name, Routine routine) = 0;
  virtual bool IsRoutineRunning(const Component& owner, std::string_view name) const = 0;

  // ---- Creation order and activation batches ----
  std::uint64_t NextSeq() { return ++seq_; }
  // While a batch is open, activation hooks wait; closing the outermost batch runs Awake
  // and OnEnable of everything created in it, in creation order.
  void BeginActivationBatch() { ++batchDepth_; }
  virtual void EndActivationBatch() = 0;
  bool hooksSuspended() const { return batchDepth_ > 0; }

 protected:
  explicit World(Game& self) : game_(&self) {}
  ~World() = default;
  static void SetCurrent(World* world);

  int batchDepth_ = 0;
  std::vector<GameObject*> batchObjects_;  // created (or given a component) in the open batch

 private:
  friend class GameObject;
  Game* game_;
  std::uint64_t seq_ = 0;
};

}  // namespace engine
