#pragma once
// Detour side of NavMeshData; included only by the navigation module's sources.
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include "engine/nav/NavMeshData.h"

namespace engine {

// Every baked polygon is in area 0 and carries flag bit 0, so an area mask filters
// polygons directly through Detour's include flags.
inline constexpr unsigned short kWalkableAreaFlag = 1;
// Search nodes of a path query: bounds the work of one query on a large level.
inline constexpr int kQueryNodes = 4096;
inline constexpr int kMaxPathPolys = 256;

struct NavMeshData::Impl {
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  NavMeshBuildSettings settings;
  Vector3 bmin{0, 0, 0}, bmax{0, 0, 0};
  int tiles = 0;
  int polys = 0;
  double bakeMs = 0;

  ~Impl() {
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
  }
  // A filter passing polygons whose flags meet the area mask; false when none can.
  static bool MakeFilter(int areaMask, dtQueryFilter& filter);
  // Nearest polygon to p within the box; false when none.
  bool FindNearest(const Vector3& p, const Vector3& halfExtents, const dtQueryFilter& filter, dtPolyRef& ref,
                   Vector3& nearest) const;
};

inline const float* Ptr(const Vector3& v) { return &v.x; }
inline float* Ptr(Vector3& v) { return &v.x; }
inline Vector3 ToVec(const float* p) { return Vector3(p[0], p[1], p[2]); }
inline bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace engine
