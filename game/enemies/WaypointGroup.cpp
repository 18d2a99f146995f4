#include "game/enemies/WaypointGroup.h"

#include "engine/core/Transform.h"
#include "engine/reflect/Reflect.h"

namespace game {

void WaypointGroup::Awake() {}

TOVAK_REGISTER(WaypointGroup, engine::Component) {
  t.Field("drawWaypoints", &WaypointGroup::drawWaypoints);
  t.State("wayPoints", &WaypointGroup::wayPoints);
  t.State("myTransform", &WaypointGroup::myTransform);
}

}  // namespace game
