#pragma once
// The per-weapon component: one on every weapon object under the player's weapon holder.
// It sets itself up when created and each time it is selected, reads the player's input
// and state every frame and turns them into shots according to its fire mode, keeps the
// magazine and the reserve, reloads (a whole magazine, or one load step at a time),
// lowers itself for sprinting and climbing, computes spread and recoil, rolls its model,
// and fires: hit-scan rays, pellets, melee swings, an off-hand blow and pooled projectiles,
// timed on the audio clock so automatic fire keeps an even cadence.
//
// The player's parts are found once as a PlayerContext; a missing part reads as the value
// a standing, healthy, first-person player gives.
//
// What content tunes sits in one group of settings per concern (WeaponSettings.h); the
// members below the groups are runtime state. The rules that need no scene (magazine
// arithmetic, shot timing, sprint pose) are in WeaponRules.h.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/physics/RaycastHit.h"
#include "game/player/PlayerContext.h"
#include "game/weapons/WeaponSettings.h"

namespace engine {
class Animation;
class AudioSource;
class Collider;
class GameObject;
class Light;
class MeshRenderer;
class Rigidbody;
class Transform;
}  // namespace engine

namespace game {

class AmmoText;
struct SprintState;
class PlayerWeapons;
class VarnObjectPool;
class WeaponEffects;

// The input flags of one frame.
struct InputFlags {
  bool fireHold = false, firePress = false, reloadPress = false, fireModePress = false, xboxDpadUpPress = false,
       meleePress = false, grenadeHold = false, flashlightPress = false, zoomPress = false;
};

class WeaponBehavior : public engine::Component {
 public:
  // ---- Settings (WeaponSettings.h), content sets them ----
  InventorySettings inventory;
  MagazineSettings magazine;
  ReloadSettings reload;
  FireModeSettings fireMode;
  FiringSettings firing;
  MeleeSettings melee;
  RecoilSettings recoil;
  RollSettings roll;
  ModelSettings model;
  PoseSettings pose;
  ZoomSettings zoom;
  BlockSettings block;
  MuzzleFlashSettings flash;
  ProjectileSettings launch;
  ShellSettings shells;
  ShadingSettings shading;
  FlashlightSettings flashlight;

  // Runtime state from here on: what the weapon computes and keeps for itself.

  // ---- Reload and readiness ----
  int bulletsNeeded = 0;
  int bulletsReloaded = 0;
  float reloadStartTime = 0, reloadEndTime = 0, reloadLastStartTime = 0;
  bool lastReload = false;
  bool sprintReloadState = false;
  float readyTimeAmt = 0;
  bool isOffhandThrow = false;
  float startTime = 0;

  // ---- Fire modes and input state ----
  bool fireModeState = false;
  bool semiState = false;
  bool burstState = false;
  int burstShotsFired = 0;
  bool burstHold = false;
  bool fireOnReleaseState = false, pullAnimState = false, releaseAnimState = false, doReleaseFire = false;
  float pullTimer = 0.5f;
  float releaseTimer = 0.5f;
  float fireHoldTimer = 0, fireHoldMult = 0;
  bool cantFireState = false;
  bool waterFireState = false;
  float lastMeleeTime = 0;
  bool meleeBlendState = false;
  bool canShoot = true, shooting = false;

  // ---- Poses ----
  bool sprintAnimState = false;
  bool sprintState = false;
  float recoveryTime = 0, recoveryTimeAmt = 0;
  bool hideAnimState = false;
  float horizontal = 0, vertical = 0;
  bool thirdpersonState = false;
  engine::Vector3 weaponMeshInitalPos{0, 0, 0};
  engine::Vector3 initialWeaponMeshScale{1, 1, 1};

  // ---- Spread, recoil and roll as computed each frame ----
  float shotSpreadAmt = 0;
  float kickUpAmt = 0, kickSideAmt = 0;
  engine::Quaternion kickRotation = engine::IdentityQuaternion();
  float rollRot = 0, rollNeutralAngle = 0;
  float rollBobAmt = 0;
  float initialRollAngle = 0;
  float strafeSmoothed = 0;
  engine::Vector3 gunAngles{0, 0, 0};

  // ---- Shading samples and display ----
  bool shaded = false;
  engine::Vector3 litPos{0, 0, 0};
  float lastUpdate = 0;
  engine::Color smoothedColor{1, 1, 1, 1};
  std::vector<engine::Ref<engine::MeshRenderer>> meshRenderers;
  std::vector<engine::Ref<engine::MeshRenderer>> materialList;  // renderers whose material is tinted
  engine::Ref<engine::GameObject> ammoGuiObj;
  engine::Ref<AmmoText> AmmoText1;
  std::vector<engine::Ref<AmmoText>> AmmoText2;

  // ---- Per-shot values, the last projectile and shell, fire timing ----
  float damageAmt = 0;
  float rangeAmt = 0;
  int hitCount = 0;
  engine::Ref<engine::GameObject> projectile;
  engine::Ref<engine::Rigidbody> projBody;
  float projectileForceAmt = 0;
  bool swingSide = false;
  bool meleeActive = false;
  int liquidMask = 0;
  engine::Vector3 direction{0, 0, 1};
  engine::Vector3 lookDirection{0, 0, 1};
  engine::Vector3 weaponLookDirection{0, 0, 1};
  double lastFireTime = 0, nextFireTime = 0;
  engine::Ref<engine::AudioSource> firefx, otherfx, autoFireAsource1, autoFireAsource2;
  bool curAutofireAsource = false;
  bool initialSilentShots = false;
  engine::Color muzzleFlashColor{1, 1, 1, 0};
  engine::Ref<engine::Transform> shellEjectPos;
  engine::Vector3 shellEjectDirection{0, 0, 0};
  engine::Ref<engine::GameObject> shell;
  int bulletsJustFired = 0;
  float shootStartTime = -1;
  // Taken from a pick-up that stays: dropping it would hand out a copy.
  bool dropWillDupe = false;

  // ---- Caches (set on the first frame and at selection) ----
  engine::Ref<engine::GameObject> playerObj, weaponObj;
  engine::Ref<engine::Animation> AnimationComponent, WeaponAnimationComponent, CameraAnimationComponent;

  // ---- Hooks ----
  // First frame: caches, ammunition limits, clip speeds.
  void Start() override;
  // Input, fire modes, reload, poses, muzzle flash fade.
  void Update() override;
  // Roll of the model after the frame's animation.
  void LateUpdate() override;

  // ---- Operations ----
  // Set-up each time the holder selects this weapon.
  void InitializeWeapon();
  // Requests one shot; nothing when a condition of the gate fails.
  void Fire();
  // Timed sequences, run by name (at most one of each per weapon).
  engine::Routine FireOneShot();
  engine::Routine Reload();
  engine::Routine SpawnShell();
  engine::Routine delayrocket();
  bool CheckForReload();
  void CancelWeaponPull();
  void reloadddd();
  void MuzzFlash();
  void PlayerAltAutoFireSources(double playTime);
  engine::Vector3 SprayDirection();
  void WeaponKick();
  // One struck collider: push, damage by layer, effects unless isSecondCast.
  void HitObject(const engine::RaycastHit& hit, engine::Vector3 directionArg, bool isSecondCast);

  // Whether the reload sequence is running, as the aiming component sees it.
  bool reloading() const { return reloading_; }

 private:
  // Set-up pieces.
  void CacheRig();
  void CacheSounds();
  void CacheShading();
  void SetClipSpeeds();
  void ResetMuzzleFlashReduction();

  // Per-frame pieces (the steps of the update, in order).
  void ReadInput();
  void UpdateThirdPersonScale();
  void UpdateShading();
  void UpdateAmmoDisplay();
  void AutoReloadAndCancel();
  void CancelReload();
  void DecideCanShoot();
  void LeaveSprintState();
  void EmptyClick();
  void FireModeInput();
  void SprintPose();
  void UpdateSourcePitch();
  void FadeMuzzleFlash();
  void ManualReload();
  void PullAndRelease();
  void OffhandMelee();
  void FireInput();
  void BurstRun();
  void DeadPlayer();
  void SmoothGunAngles();
  void Flashlight();
  void StartReload();

  // Firing pieces.
  bool GateAllowsShot(float now);
  void MeleeSwingAnimations();
  void CastHitscan(const engine::Vector3& chest);
  void MeleeTest();
  void LaunchProjectile();
  // The impact effects and the object pool, found once and kept while they live and stay
  // active: a scene scan per pellet would cost a search on every shot.
  WeaponEffects* Effects();
  VarnObjectPool* Pool();
  engine::GameObject* SpawnFromPool(int index, const engine::Vector3& pos, const engine::Quaternion& rot);

  // Helpers.
  InputFlags PlayerInput() const;
  SprintState SprintStateNow(bool zoomed) const;
  void SetReloading(bool on);
  void PlayOnce(engine::AudioSource* src, const engine::AudioClipRef& clip);
  void PlayClip(engine::Animation* anim, const char* clip, float speed, float fade, bool rewind = true);
  bool IsMelee() const { return melee.IsMeleeWeapon(); }
  bool IsOneByOne() const { return magazine.LoadsOneByOne(); }
  bool ThirdPerson() const;
  bool Sprinting() const;
  engine::Transform* Camera() const;

  PlayerContext rig_;
  PlayerWeapons* holder_ = nullptr;  // re-found every frame through holderRef_
  engine::Ref<PlayerWeapons> holderRef_;
  engine::Ref<engine::Transform> camera_;
  engine::Ref<engine::MeshRenderer> muzzleRenderer_;
  engine::Ref<engine::Light> muzzleLight_;
  engine::Ref<WeaponEffects> effects_;
  engine::Ref<VarnObjectPool> pool_;
  std::uint64_t effectsSearched_ = 0, poolSearched_ = 0;  // frame + 1 of the last search that found none
  InputFlags in_;
  bool reloading_ = false;
  bool started_ = false;
};

}  // namespace game
