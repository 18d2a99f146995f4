#pragma once
// Ammunition for one weapon of the holder, collected through the player's use action (a
// stuck arrow carries one too). A weapon without a magazine that the player did not own
// yet (a grenade) becomes owned and is selected.
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace game {

class PlayerWeapons;
class WeaponBehavior;

class AmmoPickup : public engine::Component {
 public:
  engine::Ref<engine::GameObject> weaponObj;
  engine::Ref<WeaponBehavior> WeaponBehaviorComponent;
  engine::Ref<PlayerWeapons> PlayerWeaponsComponent;
  engine::Ref<engine::Transform> myTransform;
  int weaponNumber = 0;
  int objectPoolIndex = 0;  // 0: not pooled (destroyed when used up)
  bool removeOnUse = true;
  engine::AudioClipRef pickupSound, fullSound;
  int ammoToAdd = 10;

  void Awake() override;
  void OnEnable() override { used_ = false; }
  void PickUpItem();

 private:
  WeaponBehavior* FindWeapon();
  void Remove();
  bool used_ = false;  // removal waits for the end of the frame; it must not pay twice
};

}  // namespace game
