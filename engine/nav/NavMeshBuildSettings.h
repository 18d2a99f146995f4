#pragma once
// What a navigation mesh is baked for: the agent it must carry and the voxel grid it is
// sampled on. Lengths in metres, the slope in degrees.
#include <string>

namespace engine {

struct NavMeshBuildSettings {
  float agentRadius = 0.4f;
  float agentHeight = 1.8f;
  float agentClimb = 0.4f;    // highest step walked up without a ramp
  float agentSlope = 45.0f;   // steepest walkable incline
  float cellSize = 0.2f;      // horizontal voxel size
  float cellHeight = 0.2f;    // vertical voxel size
  float minRegionArea = 2.0f; // islands smaller than this (m²) are dropped
  int tileSize = 64;          // cells per tile side

  // The settings brought into the range the voxeliser can work with. Each change is
  // described in *notes (when given) so the caller can log it once.
  NavMeshBuildSettings Sanitized(std::string* notes = nullptr) const;
};

}  // namespace engine
