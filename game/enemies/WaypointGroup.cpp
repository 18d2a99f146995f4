/*
 * Collects the children of this object as a route once and hands out the same list afterwards,
 * whether Awake or another caller asks first.
 */
#include "game/enemies/WaypointGroup.h"

#include "engine/core/Transform.h"
#include "engine/reflect/Reflect.h"

namespace game {

const std::vector<engine::Ref<engine::Transform>>& WaypointGroup::Points() {
  // Children added after the first gathering are not picked up.
  if (wayPoints.empty()) {
    myTransform = transform();
    for (engine::Transform* child : transform()->children()) wayPoints.emplace_back(child);
  }
  return wayPoints;
}

void WaypointGroup::Awake() { Points(); }

TOVAK_REGISTER(WaypointGroup, engine::Component) {
  t.Field("drawWaypoints", &WaypointGroup::drawWaypoints);
  t.State("wayPoints", &WaypointGroup::wayPoints);
  t.State("myTransform", &WaypointGroup::myTransform);
}

}  // namespace game
