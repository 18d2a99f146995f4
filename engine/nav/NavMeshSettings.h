#pragma once
// Scene component holding how the scene's navigation mesh is baked. The first one found
// in the loaded scenes applies; without one the defaults do. Fields as in
// NavMeshBuildSettings.
#include "engine/core/Component.h"
#include "engine/nav/NavMeshBuildSettings.h"

namespace engine {

class NavMeshSettings final : public Component {
 public:
  float agentRadius = 0.4f;
  float agentHeight = 1.8f;
  float agentClimb = 0.4f;
  float agentSlope = 45.0f;
  float cellSize = 0.2f;
  float cellHeight = 0.2f;
  float minRegionArea = 2.0f;
  int mergeRegionSize = 20;
  float edgeMaxLength = 12.0f;
  float edgeMaxError = 1.3f;
  int vertsPerPoly = 6;
  float detailSampleDistance = 6.0f;
  float detailSampleMaxError = 1.0f;
  NavMeshPartition partition = NavMeshPartition::Watershed;
  int walkableLayerMask = -1;  // one bit per layer; static colliders on these layers are walked on

  NavMeshBuildSettings buildSettings() const;
};

}  // namespace engine
