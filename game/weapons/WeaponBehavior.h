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
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/physics/RaycastHit.h"
#include "game/player/PlayerContext.h"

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
  // ---- Ownership and ammunition ----
  bool haveWeapon = false;
  bool cycleSelect = true;
  bool droppable = true;
  bool addsToTotalWeaps = true;
  int weaponNumber = 0;
  int ammo = 150;
  int bulletsLeft = 0;
  int bulletsPerClip = 30;
  int bulletsToReload = 50;
  int maxAmmo = 999;
  bool doReload = true;
  bool nonReloadWeapon = false;
  bool unarmed = false;
  bool secondpistol = false;
  engine::Ref<engine::GameObject> secondweapon;
  int bulletsNeeded = 0;
  int bulletsReloaded = 0;

  // ---- Reload and readiness ----
  float reloadTime = 1.75f;
  float reloadLastTime = 1.2f;
  float reloadStartTime = 0, reloadEndTime = 0, reloadLastStartTime = 0;
  bool lastReload = false;
  bool sprintReloadState = false;
  float reloadAnimSpeed = 1.15f;
  float shellRldAnimSpeed = 0.7f;
  float readyAnimSpeed = 1;
  float readyTime = 0.6f;
  float readyTimeAmt = 0;
  float offhandThrowReadyMod = 0.4f;
  bool isOffhandThrow = false;
  float startTime = 0;
  engine::AudioClipRef reloadSnd, reloadLastSnd, readySnd, pullSnd;

  // ---- Fire modes and input state ----
  bool fireModeSelectable = false;
  bool fireModeState = false;
  bool semiAuto = false;
  bool semiState = false;
  bool burstFire = false;
  bool burstAndAuto = false;
  int burstShots = 3;
  bool burstState = false;
  int burstShotsFired = 0;
  bool burstHold = false;
  bool fireOnRelease = false;
  bool fireOnReleaseState = false, pullAnimState = false, releaseAnimState = false, doReleaseFire = false;
  float pullTime = 0.5f, pullTimer = 0.5f;
  float releaseTime = 0.5f, releaseTimer = 0.5f;
  float maxHoldTime = 3;
  float fireHoldTimer = 0, fireHoldMult = 0;
  float PullAnimSpeed = 1;
  bool doCamPullAnim1 = false, doCamPullAnim2 = false, doCamReleaseAnim1 = false, doCamReleaseAnim2 = false;
  float CamPullAnim1speed = 1, CamPullAnim2speed = 1, CamReleaseAnim1speed = 1, CamReleaseAnim2speed = 1;
  bool cantFireState = false;
  bool waterFireState = false;
  bool meleeIfNoAmmo = false;
  float meleeAttackTime = 0.3f;
  float lastMeleeTime = 0;
  bool meleeBlendState = false;
  bool allowDownwardMelee = true;
  bool canShoot = true, shooting = false;
  bool fireableUnderwater = false;

  // ---- Poses ----
  bool PistolSprintAnim = false;
  bool sprintAnimState = false;
  bool sprintState = false;
  float recoveryTime = 0, recoveryTimeAmt = 0;
  bool hideAnimState = false;
  bool verticalWeapon = false;
  float horizontal = 0, vertical = 0;
  bool thirdpersonState = false;
  engine::Ref<engine::GameObject> weaponMesh;
  engine::Vector3 weaponMeshInitalPos{0, 0, 0};
  engine::Vector3 initialWeaponMeshScale{1, 1, 1};

  // ---- Spread and recoil ----
  float shotSpread = 0;
  float shotSpreadAmt = 0;
  bool useRecoilIncrease = false;
  int shotsBeforeRecoil = 4;
  float aimDirRecoilIncrease = 2;
  float viewKickIncrease = 1.75f;
  float kickUp = 7, kickSide = 2, kickRoll = 15;
  float kickUpAmt = 0, kickSideAmt = 0, kickRollAmt = 20;
  engine::Quaternion kickRotation = engine::IdentityQuaternion();
  bool useViewClimb = false;
  float viewClimbUp = 1, viewClimbSide = 1, viewClimbRight = 0.75f;
  float kickBackAmtUnzoom = -0.025f, kickBackAmtZoom = -0.0175f;

  // ---- Roll of the model ----
  bool doWeaponRoll = true;
  float rollRot = 0, rollVel = 0, rollNeutralAngle = 0;
  float rollBobAmt = 0;
  float initialRollAngle = 0;
  float rollSmoothSpeed = 0.15f, rollSmoothSpeedAmt = 0.15f;
  float rollSwayAmt = 30;
  float zoomRollBob = 6, walkRollBob = 1.5f, sprintRollBob = 3.5f;
  float strafeRoll = 0.5f, strafeSmoothed = 0;
  float weapRollAmt = 1;
  float blockRoll = 30, backstabRoll = 30;
  bool zoomIsBlock = false;
  engine::Vector3 gunAngles{0, 0, 0}, gunAnglesTarget{0, 0, 0}, gunAngleVel{0, 0, 0};

  // ---- Shading, flashlight and display ----
  bool shadeWeapon = false;
  bool manualShadingMode = false;
  bool shaded = false;
  engine::Vector3 litPos{0, 0, 0};
  float lastUpdate = 0;
  float updateInterval = 0.25f;
  engine::Color shadeColor{0.7f, 0.7f, 0.7f, 1};
  engine::Color smoothedColor{1, 1, 1, 1};
  engine::Ref<engine::MeshRenderer> ignoreMeshShading;
  std::vector<engine::Ref<engine::MeshRenderer>> meshRenderers;
  std::vector<engine::Ref<engine::MeshRenderer>> materialList;  // renderers whose material is tinted
  bool useLight = false, lightOn = false, flipLightFacing = false, useZoomSwitch = false;
  engine::Ref<engine::Transform> lightBaseObj;
  engine::Ref<engine::MeshRenderer> lightConeMesh;
  engine::Ref<engine::Light> spot, point;
  engine::Ref<engine::GameObject> ammoGuiObj;
  engine::Ref<AmmoText> AmmoText1;
  std::vector<engine::Ref<AmmoText>> AmmoText2;

  // ---- Values read by the player's aiming, sway and pivot components ----
  float weaponUnzoomXPosition = -0.02f, weaponUnzoomYPosition = 0.0127f, weaponUnzoomZPosition = 0;
  float weaponZoomXPosition = -0.07f, weaponZoomYPosition = 0.032f, weaponZoomZPosition = 0;
  float weaponBackstabXPosition = -0.07f, weaponBackstabYPosition = 0.032f, weaponBackstabZPosition = 0;
  float weaponSprintXPosition = 0.075f, weaponSprintYPosition = 0.0075f, weaponSprintZPosition = 0;
  float verticalDZUpper = 31, verticalDZLower = 12, horizontalDZ = 48;
  bool canZoom = true, canJumpZoom = false, hitCancelsBlock = true, slomoBackstab = true;
  float blockDefenseAmt = 0.5f, blockCoverage = 0.45f;
  bool onlyBlockMelee = false, shootFromBlock = false;
  float zoomFOV = 55, zoomFOVDz = 53, zoomSensitivity = 0.3f;
  float swayAmountUnzoomed = 1, swayAmountZoomed = 1, idleSwayAmt = 1, swimIdleSwayAmt = 1, zoomIdleSwayAmt = 1;
  bool pivotWhenZoomed = true;
  float sprintBobAmountX = 1, sprintBobAmountY = 1, walkBobAmountX = 1, walkBobAmountY = 1;
  float zBobWalk = 0.5f, zBobSprint = 0.5f, pivotBob = 2, pivotBobSpeed = 1;
  float strafeSideUnzoom = 0.5f, strafeSideZoom = 0.2f, strafeSideSprint = 0.2f;
  bool showAimingCrosshair = true, showZoomedCrosshair = false;

  // ---- Firing and hit resolution ----
  int damage = 10;
  float damageAmt = 0;
  int force = 200;
  float range = 100;
  float rangeAmt = 0;
  float fireRate = 0.097f;
  int projectileCount = 1;
  int hitCount = 0;
  int projectilePoolIndex = 0;
  float projSpawnForward = 0.5f;
  engine::Ref<engine::GameObject> projectile;
  engine::Ref<engine::Rigidbody> projBody;
  float projectileForce = 0;
  bool pullProjectileForce = false;
  float minimumProjForce = 1.5f;
  float projectileForceAmt = 0;
  float projRotUp = 0, projRotSide = 0;
  float fuseTime = 2;
  float meleeSwingDelay = 0;
  bool swingSide = false;
  bool offhandMeleeAttack = false;
  bool meleeActive = false;
  float offhandMeleeDelay = 0.15f;
  float offhandMeleeRange = 1.5f;
  float offhandMeleeDamage = 100;
  float meleeAnimSpeed = 1;
  float fireAnimSpeed = 1;
  float fireAnimFadeSpeed = 0.35f;
  int bulletMask = 0;
  int liquidMask = 0;
  engine::Vector3 direction{0, 0, 1};
  engine::Vector3 lookDirection{0, 0, 1};
  engine::Vector3 weaponLookDirection{0, 0, 1};
  double lastFireTime = 0, nextFireTime = 0;
  double schedulingTime = 0.1;
  double firingPauseMinimumTime = 0.05;
  engine::AudioClipRef fireSnd, meleeSnd, noammoSnd, blockSound;
  float fireVol = 0.9f;
  float firePitch = 1;
  engine::Ref<engine::AudioSource> firefx, otherfx, autoFireAsource1, autoFireAsource2;
  bool curAutofireAsource = false;
  bool silentShots = false, initialSilentShots = false;
  engine::Ref<engine::Transform> muzzleFlash;
  engine::Color muzzleFlashColor{1, 1, 1, 0};
  float muzzleFlashReduction = 6.5f;
  engine::Ref<engine::GameObject> muzzleLightObj;
  float muzzleLightDelay = 0.1f;
  float muzzleLightReduction = 100;
  engine::Ref<engine::Transform> shotOrigin;
  bool spawnShell = false;
  int shellRBPoolIndex = 0;
  engine::Ref<engine::Transform> shellEjectPosition, shellEjectPositionZoom, shellEjectPos;
  float shellEjectDelay = 0;
  float shellForce = 0.2f, shellUp = 0.75f, shellSide = 1, shellForward = 0.1f;
  engine::Vector3 shellScale{1, 1, 1};
  // Handed to each ejected shell: its spin and how long it stays.
  float shellRotateUp = 0.25f, shellRotateSide = 0.25f;
  int shellDuration = 5;
  // Taken from a pick-up that stays: dropping it would hand out a copy.
  bool dropWillDupe = false;
  // The pick-up thrown out when the weapon is dropped (a template; none: nothing is thrown).
  engine::Ref<engine::GameObject> weaponDropObj;
  engine::Vector3 shellEjectDirection{0, 0, 0};
  engine::Ref<engine::GameObject> shell;
  engine::Ref<engine::GameObject> minigun, rpg;
  bool baseball = false;
  bool useWeaponKick = true;
  int bulletsJustFired = 0;
  float shootStartTime = -1;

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
  bool IsMelee() const { return meleeSwingDelay != 0; }
  bool IsOneByOne() const { return bulletsToReload != bulletsPerClip; }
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
