#pragma once
// Navigation queries of the current game, for game code:
//   NavMeshHit hit;
//   if (NavMesh::SamplePosition(spot, hit, 2.0f, NavMesh::AllAreas)) agent->Warp(hit.position);
#include <memory>

#include "engine/math/Math.h"
#include "engine/nav/NavMeshBuildSettings.h"
#include "engine/nav/NavMeshHit.h"
#include "engine/nav/NavMeshPath.h"
#include "engine/nav/NavMeshSource.h"

namespace engine {

class NavMeshData;

class NavMesh {
 public:
  static constexpr int AllAreas = -1;

  // Nearest mesh point within maxDistance of source. False (hit.hit false, hit.position the
  // source) without a mesh, with nothing in range, or for a non-finite query.
  static bool SamplePosition(const Vector3& source, NavMeshHit& hit, float maxDistance, int areaMask);
  // Route between the mesh points nearest source and target; true for complete and
  // partial routes (path.status tells which).
  static bool CalculatePath(const Vector3& source, const Vector3& target, int areaMask, NavMeshPath& path);
  // Bakes the loaded scenes' static geometry again (after building or changing a scene in
  // code) and installs the result; false when nothing walkable came out.
  static bool Bake();
  // Bakes the given geometry and installs it in the current game.
  static bool Bake(const NavMeshSource& source, const NavMeshBuildSettings& settings = {});
  // The current game's mesh, null when none is baked.
  static NavMeshData* current();
};

}  // namespace engine
