#pragma once
// A water volume: a trigger box whose top is the water surface. While the player's body
// is inside it sets the movement's inWater, swimming once the surface is above the body's
// middle, and belowWater (with the camera's underwater view) once it is above the eyes.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Collider;
}

namespace game {

class FPSRigidBodyWalker;
class CameraControl;

class WaterZone : public engine::Component {
 public:
  float surfaceHeight = 0;  // world height of the surface; from the box's top on start
  float swimDepth = 0.1f;   // the body's middle this far below the surface swims

  void Start() override;
  void Update() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void OnDisable() override;

 private:
  void Leave(FPSRigidBodyWalker& w);
  std::vector<engine::Ref<FPSRigidBodyWalker>> inside_;
};

}  // namespace game
