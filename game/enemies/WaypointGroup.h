#pragma once
// A patrol route: its direct children, in child order.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Transform;
}

namespace game {

class WaypointGroup : public engine::Component {
 public:
  bool drawWaypoints = false;
  std::vector<engine::Ref<engine::Transform>> wayPoints;
  engine::Ref<engine::Transform> myTransform;

  void Awake() override;
};

}  // namespace game
