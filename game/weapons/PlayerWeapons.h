#pragma once
// The player's weapon holder: the weapon order (index = weapon number, and for the firearms
// also the code the menus store), selection with its lowering and ready timing, cycling and
// direct keys, drops, the grenade switch for off-hand throws and the timed grenade display,
// and the in-level weapon buttons, most of them locked until a rewarded video was watched.
//
// The player's parts are found once as a PlayerContext: a scene without one of them still
// switches weapons.
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/routine/Routine.h"
#include "game/player/PlayerContext.h"

namespace engine {
class AudioSource;
class GameObject;
class Transform;
}  // namespace engine

namespace game {

class WeaponBehavior;

class PlayerWeapons : public engine::Component {
 public:
  // ---- Scene data ----
  std::vector<engine::Ref<engine::GameObject>> weaponOrder;
  std::vector<engine::Ref<engine::GameObject>> grenadeOrder;
  std::vector<engine::Ref<engine::GameObject>> VideoButton;  // badges of the nine locked buttons
  engine::AudioClipRef changesnd;
  engine::Color shadeColor{0.7f, 0.7f, 0.7f, 1};
  engine::Color waterMuzzleFlashColor{0.2f, 0.3f, 0.4f, 1};
  engine::Ref<engine::GameObject> sunLightObj;

  // ---- Inventory ----
  std::vector<engine::Ref<WeaponBehavior>> weaponBehaviors;
  int firstWeapon = 1;
  int maxWeapons = 10;
  int backupWeapon = 1;
  int grenadeWeapon = 0;  // weapon number of the current grenade
  int currentGrenade = 0;
  int totalWeapons = 0;
  int currentWeapon = 0;
  engine::Ref<WeaponBehavior> CurrentWeaponBehaviorComponent, GrenadeWeaponBehaviorComponent;

  // ---- Selection state (read and written by the held weapon) ----
  float switchTime = -10;
  bool switching = false;
  float sprintSwitchTime = 0;
  bool sprintSwitching = false;
  bool displayingGrenade = false;
  float grenDisplayTime = -10;
  int prevWepToGrenIndex = 0;
  bool pullGrenadeState = false;
  bool grenadeThrownState = false;
  bool offhandThrowActive = false;
  bool dropWeapon = false;
  bool deadDropped = false;
  bool katana = false;  // the eighth video button selects 11 next when true, else 10

  // ---- Sound and display ----
  std::vector<engine::Ref<engine::AudioSource>> aSources;
  engine::Ref<engine::AudioSource> aSource;
  engine::Ref<engine::GameObject> ammoGuiObjInstance;
  bool audioPaused = false;
  float shellParentTime = 0.5f, shellDzParentTime = 0.1f, shellBtParentTime = 0.2f;

  // The WeaponBehavior of the weapon at that index of the order; null when out of range
  // or missing.
  WeaponBehavior* WeaponAt(int index) const;
  // The weapon that is out, or null.
  WeaponBehavior* CurrentWeapon() const { return WeaponAt(currentWeapon); }

  // ---- Hooks ----
  void Start() override;
  void Update() override;
  void LateUpdate() override;

  // ---- Operations ----
  engine::Routine SelectWeapon(int index, bool isOffhandThrow, bool endOffhandThrow);
  engine::Routine DisplayGrenadeSwitch();
  void DropWeapon(int weapon);
  void UpdateTotalWeapons();
  void GiveAllWeaponsAndAmmo();
  // Starts SelectWeapon under its name (so overlapping selections behave as the buttons' do).
  void StartSelect(int index, bool isOffhandThrow, bool endOffhandThrow);

  // ---- Weapon buttons and video unlock ----
  void weapon1();
  void weapon2();
  void weapon3();
  void weapon4();
  void weapon5();
  void weapon6();
  void weapon7();
  void weapon8();
  void weapon9();
  void weapon10();
  void weapon11();
  void weapon12();
  void weapon13();
  void weapon14();
  void ShowVideo();
  void ShowVideo_CallBack(const std::string& str);
  void ShowVideoBegin_CallBack();

 private:
  // First-frame pieces.
  void ShowBadgesFromKeys();
  void CacheNeighbours();
  void CollectWeapons();
  void CreateAmmoDisplay();
  void FindSun();

  // Per-frame pieces (the steps of the update, in order).
  void ReturnAfterThrow();
  bool MayAct() const;
  void GrenadeSelect();
  void OffhandGrenade();
  void DropInput();
  void Cycle();
  void DirectKeys();
  void UpdateTimers();
  void PauseAudio();

  // Selection pieces.
  bool SelectionAllowed(int index, bool isOffhandThrow) const;
  void PutDownCurrent();
  void PlayChangeEffects(bool isOffhandThrow);
  void BringOut(int index, bool endOffhandThrow);
  void ParkWeapon(int index);
  void ThrowDropCopy(WeaponBehavior& w, float impulse);

  // Cycling searches; -1 when nothing qualifies.
  int PreviousWeapon() const;
  int NextWeapon(bool afterDrop) const;
  bool CycleCandidate(int i, bool afterDrop) const;

  // Video buttons.
  void VideoSlot(int slot);
  void SelectUnlocked(int slot);
  void RequestVideo(int slot, const char* logPrefix);
  void SetBadge(int slot, bool shown);
  static int SlotWeapon(int slot);

  // Helpers.
  bool Owned(int index) const;
  bool Sprinting() const;
  bool FirstPerson() const;
  float HitPoints() const;
  engine::Transform* Camera() const;
  int LegacyChoice() const;

  PlayerContext rig_;
  engine::Ref<engine::Transform> camera_;
  engine::Ref<engine::Transform> myTransform_;
  bool started_ = false;
};

}  // namespace game
