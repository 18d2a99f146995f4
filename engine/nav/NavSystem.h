#pragma once
// The navigation service of one game: the baked mesh of the loaded scenes and the crowd
// that moves every NavMeshAgent in frame phase 6, in game time.
#include <memory>

#include "engine/runtime/Game.h"
#include "engine/nav/NavMeshBuildSettings.h"
#include "engine/nav/NavMeshData.h"
#include "engine/nav/NavMeshSource.h"

namespace engine {

class NavMeshAgent;

class NavSystem final : public GameSystem {
 public:
  explicit NavSystem(Game& game);
  ~NavSystem() override;

  void AfterUpdate(float dt, float unscaledDt) override;
  void SceneLoaded(Scene& scene) override;

  // Bakes the static colliders on walkable layers of the loaded scenes, with the settings
  // of the first NavMeshSettings found (defaults without one), and installs the result.
  // An unchanged input reuses the current mesh. False when nothing walkable came out (the
  // old mesh is dropped: it describes geometry that is gone).
  bool Bake();
  // Bakes the given geometry and installs it.
  bool Bake(const NavMeshSource& source, const NavMeshBuildSettings& settings);
  // Installs a mesh (null: none); every enabled agent is placed on it again and keeps
  // heading for its destination.
  void SetNavMesh(std::shared_ptr<NavMeshData> mesh);
  NavMeshData* navMesh() const;
  int agentCount() const;

  // ---- Used by NavMeshAgent ----
  void Register(NavMeshAgent& agent);
  void Unregister(NavMeshAgent& agent);
  bool SetDestination(NavMeshAgent& agent, const Vector3& target);
  bool Warp(NavMeshAgent& agent, const Vector3& position);
  void ResetPath(NavMeshAgent& agent);
  float RemainingDistance(const NavMeshAgent& agent) const;
  bool PathPending(const NavMeshAgent& agent) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
