#pragma once
// A thrown grenade's fuse: it goes off through its own ExplosiveObject fuseTimeAmt seconds
// after it left the pool (the throw shortens the fuse by how long it was cooked).
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace game {

class ExplosiveObject;
class WeaponBehavior;

class GrenadeObject : public engine::Component {
 public:
  float fuseTimeAmt = 2;
  float startTime = 0;
  engine::Ref<ExplosiveObject> ExplosiveObjectComponent;
  engine::Ref<WeaponBehavior> WeaponBehaviorComponent;

  void Awake() override;
  // Each time it leaves the pool the fuse is lit again.
  void OnEnable() override;
  void Update() override;

 private:
  bool fired_ = false;
};

}  // namespace game
