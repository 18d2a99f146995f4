#pragma once
// What a navigation mesh is baked for: the agent it must carry, the voxel grid it is
// sampled on, and how the walkable voxels are cut into regions and polygons. Lengths in
// metres, the slope in degrees; where a setting counts cells, it says so.
#include <string>

namespace engine {

// How the walkable area is split into regions before polygons are traced.
//  - Watershed: regions grown from the distance field; the tidiest polygons, the
//    slowest bake.
//  - Monotone: sweeps rows; fast, long thin polygons.
//  - Layers: non-overlapping layers; in between, suits tiles with overlapping floors.
enum class NavMeshPartition { Watershed, Monotone, Layers };

struct NavMeshBuildSettings {
  float agentRadius = 0.4f;
  float agentHeight = 1.8f;
  float agentClimb = 0.4f;    // highest step walked up without a ramp
  float agentSlope = 45.0f;   // steepest walkable incline
  float cellSize = 0.2f;      // horizontal voxel size
  float cellHeight = 0.2f;    // vertical voxel size
  float minRegionArea = 2.0f; // islands smaller than this (m²) are dropped
  // Regions of fewer than mergeRegionSize² cells join a neighbour where they can.
  int mergeRegionSize = 20;
  float edgeMaxLength = 12.0f;  // longest polygon edge along the border (0: no limit)
  float edgeMaxError = 1.3f;    // cells a traced border may stray from the voxel edge
  int vertsPerPoly = 6;         // 3..6
  // Height detail: samples every detailSampleDistance cells (below 0.9: none), kept where
  // the surface strays more than detailSampleMaxError cell heights from the polygon.
  float detailSampleDistance = 6.0f;
  float detailSampleMaxError = 1.0f;
  NavMeshPartition partition = NavMeshPartition::Watershed;
  int tileSize = 64;          // cells per tile side

  // The settings brought into the range the voxeliser can work with. Each change is
  // described in *notes (when given) so the caller can log it once.
  NavMeshBuildSettings Sanitized(std::string* notes = nullptr) const;
};

}  // namespace engine
