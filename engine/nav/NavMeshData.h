#pragma once
// One baked navigation mesh and the queries on it. Detour stays behind the pimpl.
#include <memory>

#include "engine/math/Math.h"
#include "engine/nav/NavMeshBuildSettings.h"
#include "engine/nav/NavMeshHit.h"
#include "engine/nav/NavMeshPath.h"

namespace engine {

class NavMeshData {
 public:
  struct Impl;
  explicit NavMeshData(std::unique_ptr<Impl> impl);
  ~NavMeshData();
  NavMeshData(const NavMeshData&) = delete;
  NavMeshData& operator=(const NavMeshData&) = delete;

  // Nearest point of the mesh within maxDistance of source, on polygons whose area is in
  // areaMask (bit 0: the walkable area; -1: all).
  bool SamplePosition(const Vector3& source, NavMeshHit& hit, float maxDistance, int areaMask) const;
  // Route between the mesh points nearest source and target. True for a complete or
  // partial route (see path.status).
  bool CalculatePath(const Vector3& source, const Vector3& target, int areaMask, NavMeshPath& path) const;

  const NavMeshBuildSettings& settings() const;
  Vector3 boundsMin() const;
  Vector3 boundsMax() const;
  int tileCount() const;
  int polygonCount() const;
  double bakeMilliseconds() const;

  Impl& impl() const { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
