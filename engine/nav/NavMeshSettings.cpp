/*
 * Exposes the bake settings component to reflection and copies its values into the plain struct
 * the builder takes. NavSystem::Bake calls buildSettings on the component it finds, then hashes
 * the result with the geometry to decide whether an existing mesh can be reused.
 */
#include "engine/nav/NavMeshSettings.h"

#include "engine/reflect/Reflect.h"

TOVAK_ENUM(engine::NavMeshPartition, {engine::NavMeshPartition::Watershed, "Watershed"},
           {engine::NavMeshPartition::Monotone, "Monotone"}, {engine::NavMeshPartition::Layers, "Layers"});

namespace engine {

TOVAK_REGISTER(NavMeshSettings, Component) {
  t.Field("agentRadius", &NavMeshSettings::agentRadius);
  t.Field("agentHeight", &NavMeshSettings::agentHeight);
  t.Field("agentClimb", &NavMeshSettings::agentClimb);
  t.Field("agentSlope", &NavMeshSettings::agentSlope);
  t.Field("cellSize", &NavMeshSettings::cellSize);
  t.Field("cellHeight", &NavMeshSettings::cellHeight);
  t.Field("minRegionArea", &NavMeshSettings::minRegionArea);
  t.Field("mergeRegionSize", &NavMeshSettings::mergeRegionSize);
  t.Field("edgeMaxLength", &NavMeshSettings::edgeMaxLength);
  t.Field("edgeMaxError", &NavMeshSettings::edgeMaxError);
  t.Field("vertsPerPoly", &NavMeshSettings::vertsPerPoly);
  t.Field("detailSampleDistance", &NavMeshSettings::detailSampleDistance);
  t.Field("detailSampleMaxError", &NavMeshSettings::detailSampleMaxError);
  t.Field("partition", &NavMeshSettings::partition);
  // Not part of buildSettings: NavSystem::Bake reads it directly to pick colliders, so it affects
  // the mesh key only through the triangles gathered.
  t.Field("walkableLayerMask", &NavMeshSettings::walkableLayerMask);
}

// A setting missing from this copy keeps the default of NavMeshBuildSettings whatever the
// component holds; tileSize, which has no field here, does so.
NavMeshBuildSettings NavMeshSettings::buildSettings() const {
  NavMeshBuildSettings s;
  s.agentRadius = agentRadius;
  s.agentHeight = agentHeight;
  s.agentClimb = agentClimb;
  s.agentSlope = agentSlope;
  s.cellSize = cellSize;
  s.cellHeight = cellHeight;
  s.minRegionArea = minRegionArea;
  s.mergeRegionSize = mergeRegionSize;
  s.edgeMaxLength = edgeMaxLength;
  s.edgeMaxError = edgeMaxError;
  s.vertsPerPoly = vertsPerPoly;
  s.detailSampleDistance = detailSampleDistance;
  s.detailSampleMaxError = detailSampleMaxError;
  s.partition = partition;
  return s;
}

}  // namespace engine
