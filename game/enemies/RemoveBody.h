#pragma once
// Deletes a corpse some seconds after it is enabled, freeing stuck arrows and a dropped gun.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
}

namespace game {

class RemoveBody : public engine::Component {
 public:
  float startTime = 0;
  float bodyStayTime = 5;
  engine::Ref<engine::GameObject> GunPickup;  // detached before deletion

  void OnEnable() override;
  void FixedUpdate() override;

 private:
  bool started_ = false;
  bool removed_ = false;  // the destroy waits for the end of the frame
};

}  // namespace game
