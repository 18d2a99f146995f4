#pragma once
// A small prop (an apple on a shelf) held in place without gravity until a shot, an arrow
// or any collision knocks it: then it falls with a sound, once.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Transform;
}

namespace game {

class AppleFall : public engine::Component {
 public:
  engine::Ref<engine::Transform> myTransform;

  void Awake() override;
  void ApplyDamage(float damage);
  void OnCollisionEnter(const engine::Collision&) override { Release(); }

 private:
  void Release();
};

}  // namespace game
