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
  // A scene is baked once its objects and colliders exist, before any of its Awake or
  // OnEnable, so an agent enabled by the scene is on the mesh from its first hook on.
  void SceneBuilt(Scene& scene) override;
  // Agents about to wake with their objects join the mesh first: whatever the order of the
  // components on an object, its other components find the agent on the mesh.
  void BeforeAwake(const std::vector<GameObject*>& objects) override;
  // Bakes again after the scene's Awake and OnEnable, which may have changed its geometry;
  // an unchanged input keeps the mesh (and the agents where they are).
  void SceneLoaded(Scene& scene) override;

  // Bakes the static colliders on walkable layers of the loaded scenes, with the settings
  // of the first NavMeshSettings found (defaults without one), and installs the result.
  // False when nothing walkable came out (the old mesh is dropped: it describes geometry
  // that is gone).
  bool Bake();
  // Bakes the given geometry and installs it. The input of the installed mesh bakes to
  // that mesh again without a build, and so does the input of one of the last few meshes
  // baked (a scene loaded again).
  bool Bake(const NavMeshSource& source, const NavMeshBuildSettings& settings);
  // Installs a mesh (null: none); every enabled agent is placed on it again and keeps
  // heading for its destination.
  void SetNavMesh(std::shared_ptr<NavMeshData> mesh);
  NavMeshData* navMesh() const;
  int agentCount() const;
  // How many meshes this game has built (a bake served from the cache builds none).
  int buildCount() const;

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
