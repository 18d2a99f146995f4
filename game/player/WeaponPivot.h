#pragma once
// The weapon pivot between the camera and the weapon holder. It owns the dead-zone aiming
// switch: while on, the look input no longer turns the view but swings the weapon inside
// the screen, up to its limits; switched off, the weapon comes back to the centre.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace game {

class FPSPlayer;
class InputControl;
class SmoothMouseLook;

class WeaponPivot : public engine::Component {
 public:
  bool deadzoneZooming = false;              // dead-zone aiming only while aiming
  bool deadzoneLooking = false;              // dead-zone aiming toggled by its button
  float horizontalDZ = 20, verticalDZ = 12;  // swing limits, degrees
  float returnSpeed = 8;
  engine::Vector2 dzAngles{0, 0};  // current swing (yaw, pitch)

  void Start() override;
  void Update() override;

 private:
  engine::Ref<InputControl> input_;
  engine::Ref<SmoothMouseLook> look_;
  engine::Ref<FPSPlayer> player_;
};

}  // namespace game
