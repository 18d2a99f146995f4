#pragma once
// An ejected shell: spins off the weapon, rides with the weapon for a moment (so it does
// not lag behind a turning view), then falls free, clinks on its first contact and goes
// back to its pool after shellDuration seconds.
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
class Rigidbody;
}  // namespace engine

namespace game {

class FPSPlayer;
class PlayerWeapons;
class WeaponBehavior;

class ShellEjection : public engine::Component {
 public:
  engine::Ref<engine::GameObject> playerObj, gunObj;
  engine::Ref<PlayerWeapons> PlayerWeaponsComponent;
  engine::Ref<WeaponBehavior> WeaponBehaviorComponent;
  engine::Ref<FPSPlayer> FPSPlayerComponent;
  engine::Ref<engine::Rigidbody> PlayerRigidbodyComponent, RigidbodyComponent;
  std::vector<engine::AudioClipRef> shellSounds;
  float shellRotateUp = 0.25f;
  float shellRotateSide = 0.25f;
  float rotateAmt = 1;  // sign of this shell's spin
  int shellDuration = 5;
  float startTime = 0;
  float shellRemovalTime = 0;
  int RBPoolIndex = 0;
  bool soundState = false;   // the first contact has clinked
  bool parentState = false;  // the shell has left the weapon
  bool dzAiming = false;

  void Awake() override;
  // Called by the weapon after it placed and pushed the shell.
  void InitializeShell();
  void Update() override;
  void OnCollisionEnter(const engine::Collision&) override;

 private:
  void CopyWeaponValues();
  float ParentTime() const;
  void ReturnToPool();
};

}  // namespace game
