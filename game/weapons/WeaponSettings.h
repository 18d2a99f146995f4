#pragma once
// The settings of a weapon, one plain struct per concern. Content sets every member by its
// own name ("bulletsPerClip", not a group path), whichever group holds it; the field table
// in WeaponBehaviorFields.cpp says which. A few of them the weapon or its neighbours also
// change while playing (the live ammunition counts, the fire mode, the flashlight switch):
// content gives their starting values.
//
// What the weapon computes for itself stays in WeaponBehavior as runtime state.
#include "engine/audio/AudioClip.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "game/weapons/WeaponRules.h"

namespace engine {
class GameObject;
class Light;
class MeshRenderer;
class Transform;
}  // namespace engine

namespace game {

// Whether the player owns the weapon and where it sits among the holder's weapons.
struct InventorySettings {
  bool haveWeapon = false;
  bool cycleSelect = true;  // reached by cycling through weapons, not only by its number
  bool droppable = true;
  bool addsToTotalWeaps = true;
  int weaponNumber = 0;
  bool unarmed = false;  // the empty hands: no fire, reload or pose
  // The other pistol of a pair: it fires without ammunition of its own.
  bool secondpistol = false;
  engine::Ref<engine::GameObject> secondweapon;
  // The pick-up thrown out when the weapon is dropped (a template; none: nothing is thrown).
  engine::Ref<engine::GameObject> weaponDropObj;
};

// The magazine and the reserve. `ammo` and `bulletsLeft` are the live counts.
struct MagazineSettings {
  int ammo = 150;
  int bulletsLeft = 0;
  int bulletsPerClip = 30;
  int bulletsToReload = 50;  // a load step; other than the magazine: loaded one step at a time
  int maxAmmo = 999;
  bool doReload = true;
  bool nonReloadWeapon = false;

  // A loader (a shotgun's shells) loads step by step instead of swapping the magazine.
  bool LoadsOneByOne() const { return bulletsToReload != bulletsPerClip; }
};

// Reload and readiness (the draw): times, clip speeds and their sounds.
struct ReloadSettings {
  float reloadTime = 1.75f;
  float reloadLastTime = 1.2f;
  float reloadAnimSpeed = 1.15f;
  float shellRldAnimSpeed = 0.7f;
  float readyAnimSpeed = 1;
  float readyTime = 0.6f;
  float offhandThrowReadyMod = 0.4f;  // share of readyTime after an off-hand throw
  engine::AudioClipRef reloadSnd, reloadLastSnd, readySnd;
};

// Semi-automatic, burst and automatic fire, and fire on release (pull, hold, let go).
struct FireModeSettings {
  bool fireModeSelectable = false;
  bool semiAuto = false;  // the current mode too: the fire-mode button switches it
  bool burstFire = false;
  bool burstAndAuto = false;
  int burstShots = 3;
  bool fireOnRelease = false;
  float pullTime = 0.5f;
  float releaseTime = 0.5f;
  float maxHoldTime = 3;
  float PullAnimSpeed = 1;
  bool doCamPullAnim1 = false, doCamPullAnim2 = false, doCamReleaseAnim1 = false, doCamReleaseAnim2 = false;
  float CamPullAnim1speed = 1, CamPullAnim2speed = 1, CamReleaseAnim1speed = 1, CamReleaseAnim2speed = 1;
  engine::AudioClipRef pullSnd;
};

// Damage, reach and cadence of a shot, what it strikes, and its sound.
struct FiringSettings {
  int damage = 10;
  int force = 200;
  float range = 100;
  float fireRate = 0.097f;
  int projectileCount = 1;  // rays or projectiles per shot (pellets when more than one)
  int bulletMask = 0;
  double schedulingTime = 0.1;
  double firingPauseMinimumTime = 0.05;  // set to fireRate each time the weapon is selected
  bool fireableUnderwater = false;
  float fireAnimSpeed = 1;
  float fireAnimFadeSpeed = 0.35f;
  engine::AudioClipRef fireSnd, noammoSnd;
  float fireVol = 0.9f;
  float firePitch = 1;  // drawn anew for each shot
  bool silentShots = false;
  engine::Ref<engine::Transform> shotOrigin;

  ShotTiming Timing() const { return ShotTiming{fireRate, firingPauseMinimumTime, schedulingTime}; }
};

// Melee weapons' swing and every weapon's off-hand blow.
struct MeleeSettings {
  float meleeSwingDelay = 0;  // not zero: a melee weapon, striking this long into its swing
  bool meleeIfNoAmmo = false;
  float meleeAttackTime = 0.3f;
  bool allowDownwardMelee = true;
  bool offhandMeleeAttack = false;
  float offhandMeleeDelay = 0.15f;
  float offhandMeleeRange = 1.5f;
  float offhandMeleeDamage = 100;
  float meleeAnimSpeed = 1;
  engine::AudioClipRef meleeSnd;
  bool baseball = false;  // a bat: striking a prop or an enemy plays the block sound

  bool IsMeleeWeapon() const { return meleeSwingDelay != 0; }
};

// Spread, camera kick and view climb.
struct RecoilSettings {
  float shotSpread = 0;
  bool useRecoilIncrease = false;
  int shotsBeforeRecoil = 4;
  float aimDirRecoilIncrease = 2;
  float viewKickIncrease = 1.75f;
  float kickUp = 7, kickSide = 2, kickRoll = 15;
  float kickRollAmt = 20;  // recomputed from kickRoll by each kick
  bool useViewClimb = false;
  float viewClimbUp = 1, viewClimbSide = 1, viewClimbRight = 0.75f;
  float kickBackAmtUnzoom = -0.025f, kickBackAmtZoom = -0.0175f;
  bool useWeaponKick = true;
};

// The roll of the model and the angles the weapon turns towards.
struct RollSettings {
  bool doWeaponRoll = true;
  float rollVel = 0;
  float rollSmoothSpeed = 0.15f, rollSmoothSpeedAmt = 0.15f;
  float rollSwayAmt = 30;
  float zoomRollBob = 6, walkRollBob = 1.5f, sprintRollBob = 3.5f;
  float strafeRoll = 0.5f;
  float weapRollAmt = 1;
  float blockRoll = 30, backstabRoll = 30;
  engine::Vector3 gunAnglesTarget{0, 0, 0}, gunAngleVel{0, 0, 0};
};

// The weapon's model and the parts of it that play a clip when it fires.
struct ModelSettings {
  engine::Ref<engine::GameObject> weaponMesh;
  engine::Ref<engine::GameObject> minigun, rpg;
};

// Positions, sway, bob and dead zones that the player's aiming, sway and pivot read, and the
// sprint pose.
struct PoseSettings {
  bool PistolSprintAnim = false;
  bool verticalWeapon = false;
  float weaponUnzoomXPosition = -0.02f, weaponUnzoomYPosition = 0.0127f, weaponUnzoomZPosition = 0;
  float weaponZoomXPosition = -0.07f, weaponZoomYPosition = 0.032f, weaponZoomZPosition = 0;
  float weaponBackstabXPosition = -0.07f, weaponBackstabYPosition = 0.032f, weaponBackstabZPosition = 0;
  float weaponSprintXPosition = 0.075f, weaponSprintYPosition = 0.0075f, weaponSprintZPosition = 0;
  float verticalDZUpper = 31, verticalDZLower = 12, horizontalDZ = 48;
  float swayAmountUnzoomed = 1, swayAmountZoomed = 1, idleSwayAmt = 1, swimIdleSwayAmt = 1, zoomIdleSwayAmt = 1;
  bool pivotWhenZoomed = true;
  float sprintBobAmountX = 1, sprintBobAmountY = 1, walkBobAmountX = 1, walkBobAmountY = 1;
  float zBobWalk = 0.5f, zBobSprint = 0.5f, pivotBob = 2, pivotBobSpeed = 1;
  float strafeSideUnzoom = 0.5f, strafeSideZoom = 0.2f, strafeSideSprint = 0.2f;
};

// Aiming down the sights: whether and when, the view it gives, and the crosshair.
struct ZoomSettings {
  bool canZoom = true, canJumpZoom = false;
  float zoomFOV = 55, zoomFOVDz = 53, zoomSensitivity = 0.3f;
  bool showAimingCrosshair = true, showZoomedCrosshair = false;
};

// Blocking with the weapon (a melee weapon's aim is its block) and the backstab.
struct BlockSettings {
  bool zoomIsBlock = false;
  bool hitCancelsBlock = true, slomoBackstab = true;
  float blockDefenseAmt = 0.5f, blockCoverage = 0.45f;
  bool onlyBlockMelee = false, shootFromBlock = false;
  engine::AudioClipRef blockSound;
};

// The muzzle flash and its light, and how fast they fade.
struct MuzzleFlashSettings {
  engine::Ref<engine::Transform> muzzleFlash;
  float muzzleFlashReduction = 6.5f;  // set again from the fire mode
  engine::Ref<engine::GameObject> muzzleLightObj;
  float muzzleLightDelay = 0.1f;
  float muzzleLightReduction = 100;
};

// Projectiles drawn from the object pool, and how they are launched.
struct ProjectileSettings {
  int projectilePoolIndex = 0;  // 0: hit-scan rays, no projectile
  float projSpawnForward = 0.5f;
  float projectileForce = 0;
  bool pullProjectileForce = false;  // the force grows with the hold of a fire-on-release weapon
  float minimumProjForce = 1.5f;
  float projRotUp = 0, projRotSide = 0;
  float fuseTime = 2;
};

// Spent shells: where and how they are thrown out, and what each one is handed.
struct ShellSettings {
  bool spawnShell = false;
  int shellRBPoolIndex = 0;
  engine::Ref<engine::Transform> shellEjectPosition, shellEjectPositionZoom;
  float shellEjectDelay = 0;
  float shellForce = 0.2f, shellUp = 0.75f, shellSide = 1, shellForward = 0.1f;
  engine::Vector3 shellScale{1, 1, 1};
  // Handed to each ejected shell: its spin and how long it stays.
  float shellRotateUp = 0.25f, shellRotateSide = 0.25f;
  int shellDuration = 5;
};

// The weapon's tint in shade (sampled against the sun at an interval).
struct ShadingSettings {
  bool shadeWeapon = false;
  bool manualShadingMode = false;
  float updateInterval = 0.25f;
  engine::Color shadeColor{0.7f, 0.7f, 0.7f, 1};  // taken from the holder when the weapon starts
  engine::Ref<engine::MeshRenderer> ignoreMeshShading;
};

// A flashlight carried on the weapon.
struct FlashlightSettings {
  bool useLight = false;
  bool lightOn = false;  // the switch too: the flashlight button turns it
  bool flipLightFacing = false;
  bool useZoomSwitch = false;  // the zoom button switches the light
  engine::Ref<engine::Transform> lightBaseObj;
  engine::Ref<engine::MeshRenderer> lightConeMesh;
  engine::Ref<engine::Light> spot, point;
};

}  // namespace game
