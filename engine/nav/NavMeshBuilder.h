#pragma once
// Bakes a navigation mesh from world-space triangle soup with Recast, tile by tile.
#include <memory>

#include "engine/nav/NavMeshBuildSettings.h"
#include "engine/nav/NavMeshData.h"
#include "engine/nav/NavMeshSource.h"

namespace engine {

class NavMeshBuilder {
 public:
  // Null when there is nothing to bake or nothing came out walkable (logged, except for
  // an empty source: scenes without geometry are normal). Triangles with out-of-range
  // indices or non-finite corners are skipped with one log line.
  static std::shared_ptr<NavMeshData> Build(const NavMeshSource& source, const NavMeshBuildSettings& settings);
};

}  // namespace engine
