#pragma once
// A weapon lying in the level (or handed out by the prize box): collected through the use
// action, or by walking into it once it is tagged "Usable". An owned firearm takes one
// magazine from it; a new weapon joins the holder, swapping out a held one when the holder
// is full, and is selected.
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/routine/Routine.h"

namespace engine {
class Collider;
class GameObject;
class Transform;
}  // namespace engine

namespace game {

class PlayerWeapons;
class WeaponBehavior;

class WeaponPickup : public engine::Component {
 public:
  engine::Ref<engine::GameObject> weaponObj;
  engine::Ref<engine::Transform> myTransform;
  int weaponNumber = 0;
  int weaponToDrop = 0;  // the held weapon given up to make room, last time
  bool removeOnUse = true;
  float removeTime = 0;  // seconds the used pick-up lingers (hidden) before it is destroyed
  float startTime = 0;
  engine::AudioClipRef pickupSound, fullSound;

  void Awake() override;
  void PickUpItem();
  // Removes the pick-up after `waitTime` seconds unless it was collected first (a weapon an
  // enemy dropped does not lie about for ever).
  engine::Routine DestroyWeapon(float waitTime);
  void OnTriggerEnter(engine::Collider& other) override;

 private:
  PlayerWeapons* Holder();
  static WeaponBehavior* WeaponAt(PlayerWeapons& holder, int index);
  void RefillOwned(WeaponBehavior& w);
  void MakeRoom(PlayerWeapons& holder, WeaponBehavior& incoming);
  void GiveUp(PlayerWeapons& holder, int index, bool drop);
  void ShowPlayerIcon();
  void Play(const engine::AudioClipRef& clip);
  void Remove();
  engine::Ref<PlayerWeapons> holder_;
  bool used_ = false;  // removal waits for the end of the frame; it must not pay twice
};

}  // namespace game
