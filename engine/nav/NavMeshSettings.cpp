#include "engine/nav/NavMeshSettings.h"

#include "engine/reflect/Reflect.h"

namespace engine {

TOVAK_REGISTER(NavMeshSettings, Component) {
  t.Field("agentRadius", &NavMeshSettings::agentRadius);
  t.Field("agentHeight", &NavMeshSettings::agentHeight);
  t.Field("agentClimb", &NavMeshSettings::agentClimb);
  t.Field("agentSlope", &NavMeshSettings::agentSlope);
  t.Field("cellSize", &NavMeshSettings::cellSize);
  t.Field("cellHeight", &NavMeshSettings::cellHeight);
  t.Field("minRegionArea", &NavMeshSettings::minRegionArea);
  t.Field("walkableLayerMask", &NavMeshSettings::walkableLayerMask);
}

NavMeshBuildSettings NavMeshSettings::buildSettings() const {
  NavMeshBuildSettings s;
  s.agentRadius = agentRadius;
  s.agentHeight = agentHeight;
  s.agentClimb = agentClimb;
  s.agentSlope = agentSlope;
  s.cellSize = cellSize;
  s.cellHeight = cellHeight;
  s.minRegionArea = minRegionArea;
  return s;
}

}  // namespace engine
