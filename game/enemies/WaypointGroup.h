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

  // The route, gathered on first use: an enemy may ask for it before this group has woken
  // (it sits later in the scene, or under an inactive parent).
  const std::vector<engine::Ref<engine::Transform>>& Points();

  void Awake() override;
};

}  // namespace game
