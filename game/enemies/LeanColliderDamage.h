#pragma once
// On the player's lean collider: enemy shots that strike it hurt the player.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace game {

class FPSPlayer;

class LeanColliderDamage : public engine::Component {
 public:
  engine::Ref<FPSPlayer> FPSPlayerComponent;

  void ApplyDamage(float damage);
  void Start() override;
};

}  // namespace game
