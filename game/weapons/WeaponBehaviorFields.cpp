// The field table of WeaponBehavior: the settings content gives a weapon, each under its own
// name whichever group of WeaponSettings.h holds it, then the runtime state it keeps for
// itself (scenarios read and set both), and the callable methods.
#include "engine/anim/Animation.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "game/weapons/AmmoText.h"
#include "game/weapons/WeaponBehavior.h"

namespace game {

// Binds strings to pointers to members and runs none of the weapon's own logic. A Field call goes
// through two pointers, from the weapon to a settings group and from that group to the value, so
// the group shows up in the C++ only and not in the name. A State call needs one pointer, because
// its member sits directly on the weapon. Each string repeats its C++ name letter for letter, case
// included. The compiler cannot check that, so a name bound to a neighbour of the same type would
// build and read the wrong value.
TOVAK_REGISTER(WeaponBehavior, engine::Component) {
  // Settings: ownership and place among the weapons.
  t.Field("haveWeapon", &WeaponBehavior::inventory, &InventorySettings::haveWeapon);
  // The groups share one flat set of names: if the melee group gained a member called range, it
  // would ask for the key the firing group already uses, which is why the off-hand one is called
  // offhandMeleeRange. Moving a setting to another group changes the two pointers and leaves the
  // string alone, so content that uses the name is unaffected.
  t.Field("cycleSelect", &WeaponBehavior::inventory, &InventorySettings::cycleSelect);
  t.Field("droppable", &WeaponBehavior::inventory, &InventorySettings::droppable);
  t.Field("addsToTotalWeaps", &WeaponBehavior::inventory, &InventorySettings::addsToTotalWeaps);
  t.Field("weaponNumber", &WeaponBehavior::inventory, &InventorySettings::weaponNumber);
  t.Field("unarmed", &WeaponBehavior::inventory, &InventorySettings::unarmed);
  t.Field("secondpistol", &WeaponBehavior::inventory, &InventorySettings::secondpistol);
  t.Field("secondweapon", &WeaponBehavior::inventory, &InventorySettings::secondweapon);
  // The inventory group describes the kind of weapon. Whether this particular one came from a
  // pick-up that stays in place is kept apart, in the dropWillDupe state, because dropping it
  // would then hand out a second copy.
  t.Field("weaponDropObj", &WeaponBehavior::inventory, &InventorySettings::weaponDropObj);
  // Settings: magazine and reserve.
  t.Field("ammo", &WeaponBehavior::magazine, &MagazineSettings::ammo);
  // The live count is registered as a setting because content gives the starting load. There is no
  // second copy among the state entries, so writing this name during play changes the magazine
  // itself and not a default for later.
  t.Field("bulletsLeft", &WeaponBehavior::magazine, &MagazineSettings::bulletsLeft);
  t.Field("bulletsPerClip", &WeaponBehavior::magazine, &MagazineSettings::bulletsPerClip);
  // Whether a reload takes a whole magazine or goes one load step at a time is answered by
  // LoadsOneByOne on this group, which IsOneByOne forwards. The choice therefore belongs with the
  // magazine numbers and not with the reload timings below.
  t.Field("bulletsToReload", &WeaponBehavior::magazine, &MagazineSettings::bulletsToReload);
  // The ammunition limits are dealt with in Start, on the first frame, so content has to have its
  // values in place before then.
  t.Field("maxAmmo", &WeaponBehavior::magazine, &MagazineSettings::maxAmmo);
  t.Field("doReload", &WeaponBehavior::magazine, &MagazineSettings::doReload);
  t.Field("nonReloadWeapon", &WeaponBehavior::magazine, &MagazineSettings::nonReloadWeapon);
  // Settings: reload and readiness.
  t.Field("reloadTime", &WeaponBehavior::reload, &ReloadSettings::reloadTime);
  t.Field("reloadLastTime", &WeaponBehavior::reload, &ReloadSettings::reloadLastTime);
  // Durations and clip speeds are separate entries and nothing in this table ties them together. A
  // clip 3 seconds long played at speed 1.5 ends after 2 seconds, so changing a speed calls for a
  // look at the matching time as well.
  t.Field("reloadAnimSpeed", &WeaponBehavior::reload, &ReloadSettings::reloadAnimSpeed);
  t.Field("shellRldAnimSpeed", &WeaponBehavior::reload, &ReloadSettings::shellRldAnimSpeed);
  t.Field("readyAnimSpeed", &WeaponBehavior::reload, &ReloadSettings::readyAnimSpeed);
  t.Field("readyTime", &WeaponBehavior::reload, &ReloadSettings::readyTime);
  // Works with the isOffhandThrow state: the modifier is tuned once for the weapon, while the flag
  // says whether it concerns the current readying. The resulting time has its own member,
  // readyTimeAmt, so readyTime keeps its tuned value.
  t.Field("offhandThrowReadyMod", &WeaponBehavior::reload, &ReloadSettings::offhandThrowReadyMod);
  t.Field("reloadSnd", &WeaponBehavior::reload, &ReloadSettings::reloadSnd);
  t.Field("reloadLastSnd", &WeaponBehavior::reload, &ReloadSettings::reloadLastSnd);
  t.Field("readySnd", &WeaponBehavior::reload, &ReloadSettings::readySnd);
  // Settings: fire modes and fire on release.
  t.Field("fireModeSelectable", &WeaponBehavior::fireMode, &FireModeSettings::fireModeSelectable);
  t.Field("semiAuto", &WeaponBehavior::fireMode, &FireModeSettings::semiAuto);
  t.Field("burstFire", &WeaponBehavior::fireMode, &FireModeSettings::burstFire);
  t.Field("burstAndAuto", &WeaponBehavior::fireMode, &FireModeSettings::burstAndAuto);
  // The tuned length of a burst. The running count is burstShotsFired among the state entries, so
  // an interrupted burst can be reset without touching this number.
  t.Field("burstShots", &WeaponBehavior::fireMode, &FireModeSettings::burstShots);
  // Fire on release is spread over three places: the switch and times are here, the forces for a
  // pulled shot are in the launch group, and the timers and flags that track the pull are state. A
  // change to one usually needs the other two read alongside it.
  t.Field("fireOnRelease", &WeaponBehavior::fireMode, &FireModeSettings::fireOnRelease);
  t.Field("pullTime", &WeaponBehavior::fireMode, &FireModeSettings::pullTime);
  t.Field("releaseTime", &WeaponBehavior::fireMode, &FireModeSettings::releaseTime);
  t.Field("maxHoldTime", &WeaponBehavior::fireMode, &FireModeSettings::maxHoldTime);
  t.Field("PullAnimSpeed", &WeaponBehavior::fireMode, &FireModeSettings::PullAnimSpeed);
  t.Field("doCamPullAnim1", &WeaponBehavior::fireMode, &FireModeSettings::doCamPullAnim1);
  t.Field("doCamPullAnim2", &WeaponBehavior::fireMode, &FireModeSettings::doCamPullAnim2);
  t.Field("doCamReleaseAnim1", &WeaponBehavior::fireMode, &FireModeSettings::doCamReleaseAnim1);
  t.Field("doCamReleaseAnim2", &WeaponBehavior::fireMode, &FireModeSettings::doCamReleaseAnim2);
  // Each camera speed pairs with the switch of the same stem and digit, though the spelling
  // differs: CamPullAnim1speed belongs to doCamPullAnim1, and CamReleaseAnim2speed to
  // doCamReleaseAnim2.
  t.Field("CamPullAnim1speed", &WeaponBehavior::fireMode, &FireModeSettings::CamPullAnim1speed);
  t.Field("CamPullAnim2speed", &WeaponBehavior::fireMode, &FireModeSettings::CamPullAnim2speed);
  t.Field("CamReleaseAnim1speed", &WeaponBehavior::fireMode, &FireModeSettings::CamReleaseAnim1speed);
  t.Field("CamReleaseAnim2speed", &WeaponBehavior::fireMode, &FireModeSettings::CamReleaseAnim2speed);
  t.Field("pullSnd", &WeaponBehavior::fireMode, &FireModeSettings::pullSnd);
  // Settings: the shot.
  t.Field("damage", &WeaponBehavior::firing, &FiringSettings::damage);
  t.Field("force", &WeaponBehavior::firing, &FiringSettings::force);
  // Damage and range keep the tuned values, while damageAmt and rangeAmt among the state entries
  // carry those of the shot in hand. A shot that needs other values can then have them without
  // spoiling the tuning for the next one.
  t.Field("range", &WeaponBehavior::firing, &FiringSettings::range);
  t.Field("fireRate", &WeaponBehavior::firing, &FiringSettings::fireRate);
  t.Field("projectileCount", &WeaponBehavior::firing, &FiringSettings::projectileCount);
  // Content chooses this mask. The liquidMask is derived by the weapon itself, so it is registered
  // as state near the end of the table.
  t.Field("bulletMask", &WeaponBehavior::firing, &FiringSettings::bulletMask);
  t.Field("schedulingTime", &WeaponBehavior::firing, &FiringSettings::schedulingTime);
  t.Field("firingPauseMinimumTime", &WeaponBehavior::firing, &FiringSettings::firingPauseMinimumTime);
  t.Field("fireableUnderwater", &WeaponBehavior::firing, &FiringSettings::fireableUnderwater);
  t.Field("fireAnimSpeed", &WeaponBehavior::firing, &FiringSettings::fireAnimSpeed);
  t.Field("fireAnimFadeSpeed", &WeaponBehavior::firing, &FiringSettings::fireAnimFadeSpeed);
  t.Field("fireSnd", &WeaponBehavior::firing, &FiringSettings::fireSnd);
  t.Field("noammoSnd", &WeaponBehavior::firing, &FiringSettings::noammoSnd);
  t.Field("fireVol", &WeaponBehavior::firing, &FiringSettings::fireVol);
  t.Field("firePitch", &WeaponBehavior::firing, &FiringSettings::firePitch);
  // The state entry initialSilentShots is a value of its own, so writing this name does not move
  // it. A scenario that wants both to agree has to set both.
  t.Field("silentShots", &WeaponBehavior::firing, &FiringSettings::silentShots);
  t.Field("shotOrigin", &WeaponBehavior::firing, &FiringSettings::shotOrigin);
  // Settings: swing and off-hand blow.
  t.Field("meleeSwingDelay", &WeaponBehavior::melee, &MeleeSettings::meleeSwingDelay);
  t.Field("meleeIfNoAmmo", &WeaponBehavior::melee, &MeleeSettings::meleeIfNoAmmo);
  t.Field("meleeAttackTime", &WeaponBehavior::melee, &MeleeSettings::meleeAttackTime);
  // Whether the weapon counts as a melee weapon at all is answered by IsMeleeWeapon on this group,
  // which the private helper IsMelee forwards. No entry in this table sets that answer by name.
  t.Field("allowDownwardMelee", &WeaponBehavior::melee, &MeleeSettings::allowDownwardMelee);
  t.Field("offhandMeleeAttack", &WeaponBehavior::melee, &MeleeSettings::offhandMeleeAttack);
  t.Field("offhandMeleeDelay", &WeaponBehavior::melee, &MeleeSettings::offhandMeleeDelay);
  // The off-hand blow has its own delay, range and damage, apart from those of the shot. A
  // long-range rifle can therefore strike at arm's length without its firing range being altered.
  t.Field("offhandMeleeRange", &WeaponBehavior::melee, &MeleeSettings::offhandMeleeRange);
  t.Field("offhandMeleeDamage", &WeaponBehavior::melee, &MeleeSettings::offhandMeleeDamage);
  t.Field("meleeAnimSpeed", &WeaponBehavior::melee, &MeleeSettings::meleeAnimSpeed);
  t.Field("meleeSnd", &WeaponBehavior::melee, &MeleeSettings::meleeSnd);
  t.Field("baseball", &WeaponBehavior::melee, &MeleeSettings::baseball);
  // Settings: spread, kick and view climb.
  t.Field("shotSpread", &WeaponBehavior::recoil, &RecoilSettings::shotSpread);
  t.Field("useRecoilIncrease", &WeaponBehavior::recoil, &RecoilSettings::useRecoilIncrease);
  t.Field("shotsBeforeRecoil", &WeaponBehavior::recoil, &RecoilSettings::shotsBeforeRecoil);
  t.Field("aimDirRecoilIncrease", &WeaponBehavior::recoil, &RecoilSettings::aimDirRecoilIncrease);
  t.Field("viewKickIncrease", &WeaponBehavior::recoil, &RecoilSettings::viewKickIncrease);
  // The kick settings are inputs to the recoil calculation. The results go to kickUpAmt and
  // kickSideAmt, so reading kickUp during play gives the tuned strength and not the kick currently
  // applied.
  t.Field("kickUp", &WeaponBehavior::recoil, &RecoilSettings::kickUp);
  t.Field("kickSide", &WeaponBehavior::recoil, &RecoilSettings::kickSide);
  t.Field("kickRoll", &WeaponBehavior::recoil, &RecoilSettings::kickRoll);
  t.Field("kickRollAmt", &WeaponBehavior::recoil, &RecoilSettings::kickRollAmt);
  t.Field("useViewClimb", &WeaponBehavior::recoil, &RecoilSettings::useViewClimb);
  t.Field("viewClimbUp", &WeaponBehavior::recoil, &RecoilSettings::viewClimbUp);
  t.Field("viewClimbSide", &WeaponBehavior::recoil, &RecoilSettings::viewClimbSide);
  t.Field("viewClimbRight", &WeaponBehavior::recoil, &RecoilSettings::viewClimbRight);
  t.Field("kickBackAmtUnzoom", &WeaponBehavior::recoil, &RecoilSettings::kickBackAmtUnzoom);
  t.Field("kickBackAmtZoom", &WeaponBehavior::recoil, &RecoilSettings::kickBackAmtZoom);
  t.Field("useWeaponKick", &WeaponBehavior::recoil, &RecoilSettings::useWeaponKick);
  // Settings: roll of the model.
  t.Field("doWeaponRoll", &WeaponBehavior::roll, &RollSettings::doWeaponRoll);
  t.Field("rollVel", &WeaponBehavior::roll, &RollSettings::rollVel);
  t.Field("rollSmoothSpeed", &WeaponBehavior::roll, &RollSettings::rollSmoothSpeed);
  t.Field("rollSmoothSpeedAmt", &WeaponBehavior::roll, &RollSettings::rollSmoothSpeedAmt);
  t.Field("rollSwayAmt", &WeaponBehavior::roll, &RollSettings::rollSwayAmt);
  t.Field("zoomRollBob", &WeaponBehavior::roll, &RollSettings::zoomRollBob);
  t.Field("walkRollBob", &WeaponBehavior::roll, &RollSettings::walkRollBob);
  t.Field("sprintRollBob", &WeaponBehavior::roll, &RollSettings::sprintRollBob);
  t.Field("strafeRoll", &WeaponBehavior::roll, &RollSettings::strafeRoll);
  t.Field("weapRollAmt", &WeaponBehavior::roll, &RollSettings::weapRollAmt);
  t.Field("blockRoll", &WeaponBehavior::roll, &RollSettings::blockRoll);
  t.Field("backstabRoll", &WeaponBehavior::roll, &RollSettings::backstabRoll);
  // This is the angle to reach; the angle in use is the gunAngles state, which starts at zero and
  // is moved by SmoothGunAngles. Setting the target alone lets the model travel there, while
  // setting gunAngles as well makes it start from the new place.
  t.Field("gunAnglesTarget", &WeaponBehavior::roll, &RollSettings::gunAnglesTarget);
  t.Field("gunAngleVel", &WeaponBehavior::roll, &RollSettings::gunAngleVel);
  // Settings: the model.
  t.Field("weaponMesh", &WeaponBehavior::model, &ModelSettings::weaponMesh);
  t.Field("minigun", &WeaponBehavior::model, &ModelSettings::minigun);
  t.Field("rpg", &WeaponBehavior::model, &ModelSettings::rpg);
  // Settings: poses, sway and bob.
  t.Field("PistolSprintAnim", &WeaponBehavior::pose, &PoseSettings::PistolSprintAnim);
  t.Field("verticalWeapon", &WeaponBehavior::pose, &PoseSettings::verticalWeapon);
  // Each of the four poses, unzoomed, zoomed, backstab and sprint, is stored as three separate
  // numbers instead of one vector, which makes twelve entries. The zoomed and unzoomed names
  // differ by two letters, so check both the string and the pointer when editing one.
  t.Field("weaponUnzoomXPosition", &WeaponBehavior::pose, &PoseSettings::weaponUnzoomXPosition);
  t.Field("weaponUnzoomYPosition", &WeaponBehavior::pose, &PoseSettings::weaponUnzoomYPosition);
  t.Field("weaponUnzoomZPosition", &WeaponBehavior::pose, &PoseSettings::weaponUnzoomZPosition);
  t.Field("weaponZoomXPosition", &WeaponBehavior::pose, &PoseSettings::weaponZoomXPosition);
  t.Field("weaponZoomYPosition", &WeaponBehavior::pose, &PoseSettings::weaponZoomYPosition);
  t.Field("weaponZoomZPosition", &WeaponBehavior::pose, &PoseSettings::weaponZoomZPosition);
  t.Field("weaponBackstabXPosition", &WeaponBehavior::pose, &PoseSettings::weaponBackstabXPosition);
  t.Field("weaponBackstabYPosition", &WeaponBehavior::pose, &PoseSettings::weaponBackstabYPosition);
  t.Field("weaponBackstabZPosition", &WeaponBehavior::pose, &PoseSettings::weaponBackstabZPosition);
  t.Field("weaponSprintXPosition", &WeaponBehavior::pose, &PoseSettings::weaponSprintXPosition);
  t.Field("weaponSprintYPosition", &WeaponBehavior::pose, &PoseSettings::weaponSprintYPosition);
  t.Field("weaponSprintZPosition", &WeaponBehavior::pose, &PoseSettings::weaponSprintZPosition);
  t.Field("verticalDZUpper", &WeaponBehavior::pose, &PoseSettings::verticalDZUpper);
  t.Field("verticalDZLower", &WeaponBehavior::pose, &PoseSettings::verticalDZLower);
  t.Field("horizontalDZ", &WeaponBehavior::pose, &PoseSettings::horizontalDZ);
  t.Field("swayAmountUnzoomed", &WeaponBehavior::pose, &PoseSettings::swayAmountUnzoomed);
  t.Field("swayAmountZoomed", &WeaponBehavior::pose, &PoseSettings::swayAmountZoomed);
  t.Field("idleSwayAmt", &WeaponBehavior::pose, &PoseSettings::idleSwayAmt);
  t.Field("swimIdleSwayAmt", &WeaponBehavior::pose, &PoseSettings::swimIdleSwayAmt);
  t.Field("zoomIdleSwayAmt", &WeaponBehavior::pose, &PoseSettings::zoomIdleSwayAmt);
  t.Field("pivotWhenZoomed", &WeaponBehavior::pose, &PoseSettings::pivotWhenZoomed);
  t.Field("sprintBobAmountX", &WeaponBehavior::pose, &PoseSettings::sprintBobAmountX);
  t.Field("sprintBobAmountY", &WeaponBehavior::pose, &PoseSettings::sprintBobAmountY);
  t.Field("walkBobAmountX", &WeaponBehavior::pose, &PoseSettings::walkBobAmountX);
  t.Field("walkBobAmountY", &WeaponBehavior::pose, &PoseSettings::walkBobAmountY);
  t.Field("zBobWalk", &WeaponBehavior::pose, &PoseSettings::zBobWalk);
  t.Field("zBobSprint", &WeaponBehavior::pose, &PoseSettings::zBobSprint);
  t.Field("pivotBob", &WeaponBehavior::pose, &PoseSettings::pivotBob);
  t.Field("pivotBobSpeed", &WeaponBehavior::pose, &PoseSettings::pivotBobSpeed);
  t.Field("strafeSideUnzoom", &WeaponBehavior::pose, &PoseSettings::strafeSideUnzoom);
  t.Field("strafeSideZoom", &WeaponBehavior::pose, &PoseSettings::strafeSideZoom);
  t.Field("strafeSideSprint", &WeaponBehavior::pose, &PoseSettings::strafeSideSprint);
  // Settings: aiming down the sights.
  t.Field("canZoom", &WeaponBehavior::zoom, &ZoomSettings::canZoom);
  t.Field("canJumpZoom", &WeaponBehavior::zoom, &ZoomSettings::canJumpZoom);
  t.Field("zoomFOV", &WeaponBehavior::zoom, &ZoomSettings::zoomFOV);
  t.Field("zoomFOVDz", &WeaponBehavior::zoom, &ZoomSettings::zoomFOVDz);
  t.Field("zoomSensitivity", &WeaponBehavior::zoom, &ZoomSettings::zoomSensitivity);
  t.Field("showAimingCrosshair", &WeaponBehavior::zoom, &ZoomSettings::showAimingCrosshair);
  t.Field("showZoomedCrosshair", &WeaponBehavior::zoom, &ZoomSettings::showZoomedCrosshair);
  // Settings: block and backstab.
  t.Field("zoomIsBlock", &WeaponBehavior::block, &BlockSettings::zoomIsBlock);
  // Blocking has no input flag of its own: InputFlags carries zoomPress and nothing for a block.
  // With zoomIsBlock the zoom control serves for it, which ties this group to the aiming settings
  // above.
  t.Field("hitCancelsBlock", &WeaponBehavior::block, &BlockSettings::hitCancelsBlock);
  t.Field("slomoBackstab", &WeaponBehavior::block, &BlockSettings::slomoBackstab);
  t.Field("blockDefenseAmt", &WeaponBehavior::block, &BlockSettings::blockDefenseAmt);
  t.Field("blockCoverage", &WeaponBehavior::block, &BlockSettings::blockCoverage);
  t.Field("onlyBlockMelee", &WeaponBehavior::block, &BlockSettings::onlyBlockMelee);
  t.Field("shootFromBlock", &WeaponBehavior::block, &BlockSettings::shootFromBlock);
  t.Field("blockSound", &WeaponBehavior::block, &BlockSettings::blockSound);
  // Settings: muzzle flash.
  t.Field("muzzleFlash", &WeaponBehavior::flash, &MuzzleFlashSettings::muzzleFlash);
  t.Field("muzzleFlashReduction", &WeaponBehavior::flash, &MuzzleFlashSettings::muzzleFlashReduction);
  // The light component itself is cached privately in muzzleLight_ and has no entry here, so the
  // table gives access to this object but not to the cached reference.
  t.Field("muzzleLightObj", &WeaponBehavior::flash, &MuzzleFlashSettings::muzzleLightObj);
  t.Field("muzzleLightDelay", &WeaponBehavior::flash, &MuzzleFlashSettings::muzzleLightDelay);
  t.Field("muzzleLightReduction", &WeaponBehavior::flash, &MuzzleFlashSettings::muzzleLightReduction);
  // Settings: projectiles.
  t.Field("projectilePoolIndex", &WeaponBehavior::launch, &ProjectileSettings::projectilePoolIndex);
  t.Field("projSpawnForward", &WeaponBehavior::launch, &ProjectileSettings::projSpawnForward);
  t.Field("projectileForce", &WeaponBehavior::launch, &ProjectileSettings::projectileForce);
  t.Field("pullProjectileForce", &WeaponBehavior::launch, &ProjectileSettings::pullProjectileForce);
  // The force settings stay as tuned, and the force worked out for a launch is held in
  // projectileForceAmt. That lets a scenario compare the result with the limits given here.
  t.Field("minimumProjForce", &WeaponBehavior::launch, &ProjectileSettings::minimumProjForce);
  t.Field("projRotUp", &WeaponBehavior::launch, &ProjectileSettings::projRotUp);
  t.Field("projRotSide", &WeaponBehavior::launch, &ProjectileSettings::projRotSide);
  t.Field("fuseTime", &WeaponBehavior::launch, &ProjectileSettings::fuseTime);
  // Settings: shells.
  t.Field("spawnShell", &WeaponBehavior::shells, &ShellSettings::spawnShell);
  // Shells and projectiles are both asked for by number, the form SpawnFromPool takes. Such a
  // number means something only for the pool's present order, so rearranging the pool means
  // revisiting this entry and projectilePoolIndex together.
  t.Field("shellRBPoolIndex", &WeaponBehavior::shells, &ShellSettings::shellRBPoolIndex);
  // Not to be confused with shellEjectPos, a state entry holding a transform reference. This
  // setting and its zoom counterpart are what content supplies.
  t.Field("shellEjectPosition", &WeaponBehavior::shells, &ShellSettings::shellEjectPosition);
  t.Field("shellEjectPositionZoom", &WeaponBehavior::shells, &ShellSettings::shellEjectPositionZoom);
  t.Field("shellEjectDelay", &WeaponBehavior::shells, &ShellSettings::shellEjectDelay);
  t.Field("shellForce", &WeaponBehavior::shells, &ShellSettings::shellForce);
  t.Field("shellUp", &WeaponBehavior::shells, &ShellSettings::shellUp);
  t.Field("shellSide", &WeaponBehavior::shells, &ShellSettings::shellSide);
  t.Field("shellForward", &WeaponBehavior::shells, &ShellSettings::shellForward);
  t.Field("shellScale", &WeaponBehavior::shells, &ShellSettings::shellScale);
  t.Field("shellRotateUp", &WeaponBehavior::shells, &ShellSettings::shellRotateUp);
  t.Field("shellRotateSide", &WeaponBehavior::shells, &ShellSettings::shellRotateSide);
  t.Field("shellDuration", &WeaponBehavior::shells, &ShellSettings::shellDuration);
  // Settings: shading.
  t.Field("shadeWeapon", &WeaponBehavior::shading, &ShadingSettings::shadeWeapon);
  t.Field("manualShadingMode", &WeaponBehavior::shading, &ShadingSettings::manualShadingMode);
  t.Field("updateInterval", &WeaponBehavior::shading, &ShadingSettings::updateInterval);
  t.Field("shadeColor", &WeaponBehavior::shading, &ShadingSettings::shadeColor);
  // Bears on which renderers get tinted. The outcome can be inspected in the state entries:
  // meshRenderers and materialList are separate lists, and the second holds those whose material
  // takes the tint.
  t.Field("ignoreMeshShading", &WeaponBehavior::shading, &ShadingSettings::ignoreMeshShading);
  // Settings: flashlight.
  t.Field("useLight", &WeaponBehavior::flashlight, &FlashlightSettings::useLight);
  // Like bulletsLeft, this is a live value kept among the settings: content gives the starting
  // position of the switch, and no state entry repeats it.
  t.Field("lightOn", &WeaponBehavior::flashlight, &FlashlightSettings::lightOn);
  t.Field("flipLightFacing", &WeaponBehavior::flashlight, &FlashlightSettings::flipLightFacing);
  t.Field("useZoomSwitch", &WeaponBehavior::flashlight, &FlashlightSettings::useZoomSwitch);
  t.Field("lightBaseObj", &WeaponBehavior::flashlight, &FlashlightSettings::lightBaseObj);
  t.Field("lightConeMesh", &WeaponBehavior::flashlight, &FlashlightSettings::lightConeMesh);
  t.Field("spot", &WeaponBehavior::flashlight, &FlashlightSettings::spot);
  t.Field("point", &WeaponBehavior::flashlight, &FlashlightSettings::point);
  // Runtime state: ammunition counted during a reload.
  t.State("bulletsNeeded", &WeaponBehavior::bulletsNeeded);
  t.State("bulletsReloaded", &WeaponBehavior::bulletsReloaded);
  // Runtime state: reload and readiness timing.
  t.State("reloadStartTime", &WeaponBehavior::reloadStartTime);
  t.State("reloadEndTime", &WeaponBehavior::reloadEndTime);
  t.State("reloadLastStartTime", &WeaponBehavior::reloadLastStartTime);
  t.State("lastReload", &WeaponBehavior::lastReload);
  t.State("sprintReloadState", &WeaponBehavior::sprintReloadState);
  t.State("readyTimeAmt", &WeaponBehavior::readyTimeAmt);
  t.State("isOffhandThrow", &WeaponBehavior::isOffhandThrow);
  t.State("startTime", &WeaponBehavior::startTime);
  // Runtime state: fire-mode, burst and pull-and-release progress.
  t.State("fireModeState", &WeaponBehavior::fireModeState);
  t.State("semiState", &WeaponBehavior::semiState);
  t.State("burstState", &WeaponBehavior::burstState);
  t.State("burstShotsFired", &WeaponBehavior::burstShotsFired);
  t.State("burstHold", &WeaponBehavior::burstHold);
  t.State("fireOnReleaseState", &WeaponBehavior::fireOnReleaseState);
  t.State("pullAnimState", &WeaponBehavior::pullAnimState);
  t.State("releaseAnimState", &WeaponBehavior::releaseAnimState);
  t.State("doReleaseFire", &WeaponBehavior::doReleaseFire);
  // Starts at 0.5 from the header, as releaseTimer does, and not at zero. The pullTime and
  // releaseTime settings are separate, so a freshly created weapon shows 0.5 here whatever content
  // has chosen.
  t.State("pullTimer", &WeaponBehavior::pullTimer);
  t.State("releaseTimer", &WeaponBehavior::releaseTimer);
  t.State("fireHoldTimer", &WeaponBehavior::fireHoldTimer);
  t.State("fireHoldMult", &WeaponBehavior::fireHoldMult);
  // Runtime state: what may fire this frame.
  t.State("cantFireState", &WeaponBehavior::cantFireState);
  t.State("waterFireState", &WeaponBehavior::waterFireState);
  t.State("lastMeleeTime", &WeaponBehavior::lastMeleeTime);
  t.State("meleeBlendState", &WeaponBehavior::meleeBlendState);
  // Starts true, but DecideCanShoot is one of the steps of every update. A value written by a
  // scenario should be expected to last only until that step runs again.
  t.State("canShoot", &WeaponBehavior::canShoot);
  t.State("shooting", &WeaponBehavior::shooting);
  // Runtime state: poses, input and the model's starting pose.
  t.State("sprintAnimState", &WeaponBehavior::sprintAnimState);
  t.State("sprintState", &WeaponBehavior::sprintState);
  t.State("recoveryTime", &WeaponBehavior::recoveryTime);
  t.State("recoveryTimeAmt", &WeaponBehavior::recoveryTimeAmt);
  t.State("hideAnimState", &WeaponBehavior::hideAnimState);
  t.State("horizontal", &WeaponBehavior::horizontal);
  // The movement axes are registered, but the button flags of the frame, in_, are private and have
  // no entry. A scenario cannot press fire through this table and has to call Fire or supply real
  // input.
  t.State("vertical", &WeaponBehavior::vertical);
  t.State("thirdpersonState", &WeaponBehavior::thirdpersonState);
  t.State("weaponMeshInitalPos", &WeaponBehavior::weaponMeshInitalPos);
  // A baseline, not the current scale: it keeps the model's original size so that a change of view
  // can be undone exactly. Overwriting it loses the size to return to.
  t.State("initialWeaponMeshScale", &WeaponBehavior::initialWeaponMeshScale);
  // Runtime state: spread, recoil and roll as computed each frame.
  t.State("shotSpreadAmt", &WeaponBehavior::shotSpreadAmt);
  t.State("kickUpAmt", &WeaponBehavior::kickUpAmt);
  t.State("kickSideAmt", &WeaponBehavior::kickSideAmt);
  // Starts as the identity and not as four zeros, because a zero quaternion is no rotation at all
  // and would spoil whatever it is multiplied with.
  t.State("kickRotation", &WeaponBehavior::kickRotation);
  t.State("rollRot", &WeaponBehavior::rollRot);
  t.State("rollNeutralAngle", &WeaponBehavior::rollNeutralAngle);
  t.State("rollBobAmt", &WeaponBehavior::rollBobAmt);
  t.State("initialRollAngle", &WeaponBehavior::initialRollAngle);
  t.State("strafeSmoothed", &WeaponBehavior::strafeSmoothed);
  t.State("gunAngles", &WeaponBehavior::gunAngles);
  // Runtime state: shading samples.
  t.State("shaded", &WeaponBehavior::shaded);
  t.State("litPos", &WeaponBehavior::litPos);
  t.State("lastUpdate", &WeaponBehavior::lastUpdate);
  // Starts as opaque white, which leaves a colour unchanged when multiplied, so the model is not
  // darkened before the first sample has been taken.
  t.State("smoothedColor", &WeaponBehavior::smoothedColor);
  // Runtime state: per-shot values, the last projectile and shell, fire timing.
  t.State("damageAmt", &WeaponBehavior::damageAmt);
  t.State("rangeAmt", &WeaponBehavior::rangeAmt);
  t.State("hitCount", &WeaponBehavior::hitCount);
  t.State("projectile", &WeaponBehavior::projectile);
  t.State("projBody", &WeaponBehavior::projBody);
  t.State("projectileForceAmt", &WeaponBehavior::projectileForceAmt);
  t.State("swingSide", &WeaponBehavior::swingSide);
  t.State("meleeActive", &WeaponBehavior::meleeActive);
  t.State("direction", &WeaponBehavior::direction);
  t.State("lookDirection", &WeaponBehavior::lookDirection);
  t.State("weaponLookDirection", &WeaponBehavior::weaponLookDirection);
  // This and nextFireTime are the only double entries among the state, to suit the audio clock.
  // After an hour, at 3600 seconds, neighbouring float values lie about 0.00024 seconds apart,
  // some 12 samples at 48 kHz, and rounding shots to such steps would make the cadence uneven.
  t.State("lastFireTime", &WeaponBehavior::lastFireTime);
  t.State("nextFireTime", &WeaponBehavior::nextFireTime);
  // One bool is enough to tell autoFireAsource1 from autoFireAsource2. Having two sources lets one
  // shot ring out while the next is already scheduled on the other.
  t.State("curAutofireAsource", &WeaponBehavior::curAutofireAsource);
  t.State("initialSilentShots", &WeaponBehavior::initialSilentShots);
  // Starts as white with zero alpha, so the flash is invisible until a shot raises it and
  // FadeMuzzleFlash brings it down again.
  t.State("muzzleFlashColor", &WeaponBehavior::muzzleFlashColor);
  t.State("shellEjectPos", &WeaponBehavior::shellEjectPos);
  t.State("shellEjectDirection", &WeaponBehavior::shellEjectDirection);
  t.State("shell", &WeaponBehavior::shell);
  t.State("bulletsJustFired", &WeaponBehavior::bulletsJustFired);
  // Starts at -1, a moment before any real time, so it can be told apart from a shot fired at time
  // 0.
  t.State("shootStartTime", &WeaponBehavior::shootStartTime);
  // Runtime state: derived masks and what the weapon finds for itself when set up.
  t.State("liquidMask", &WeaponBehavior::liquidMask);
  t.State("playerObj", &WeaponBehavior::playerObj);
  t.State("weaponObj", &WeaponBehavior::weaponObj);
  // The animation references, sound sources and renderer lists below are found by the weapon
  // during set-up. They are state so that scenarios can inspect or replace them, but running the
  // set-up again may overwrite what was put in.
  t.State("AnimationComponent", &WeaponBehavior::AnimationComponent);
  t.State("WeaponAnimationComponent", &WeaponBehavior::WeaponAnimationComponent);
  t.State("CameraAnimationComponent", &WeaponBehavior::CameraAnimationComponent);
  t.State("firefx", &WeaponBehavior::firefx);
  t.State("otherfx", &WeaponBehavior::otherfx);
  t.State("autoFireAsource1", &WeaponBehavior::autoFireAsource1);
  t.State("autoFireAsource2", &WeaponBehavior::autoFireAsource2);
  t.State("meshRenderers", &WeaponBehavior::meshRenderers);
  t.State("materialList", &WeaponBehavior::materialList);
  t.State("ammoGuiObj", &WeaponBehavior::ammoGuiObj);
  t.State("dropWillDupe", &WeaponBehavior::dropWillDupe);
  t.State("AmmoText1", &WeaponBehavior::AmmoText1);
  // A list, whereas AmmoText1 is a single reference, so code that reads both by name has to treat
  // them differently. The list may be empty.
  t.State("AmmoText2", &WeaponBehavior::AmmoText2);
  // Has to run at each selection and not just once, since Start covers the first frame only. A
  // scenario that swaps weapons without the holder needs to call it itself.
  t.Method("InitializeWeapon", &WeaponBehavior::InitializeWeapon);
  t.Method("Fire", &WeaponBehavior::Fire);
  // This method, Reload, SpawnShell and delayrocket return a Routine and are started by name, with
  // at most one of each running per weapon. The strings are therefore part of the control flow:
  // renaming one without its callers leaves the sequence unable to start.
  t.Method("FireOneShot", &WeaponBehavior::FireOneShot);
  t.Method("Reload", &WeaponBehavior::Reload);
  // Differs only in the case of its first letter from the setting spawnShell, which is a value and
  // not a sequence. Lookups must keep the two apart.
  t.Method("SpawnShell", &WeaponBehavior::SpawnShell);
  t.Method("delayrocket", &WeaponBehavior::delayrocket);
  t.Method("CheckForReload", &WeaponBehavior::CheckForReload);
  t.Method("CancelWeaponPull", &WeaponBehavior::CancelWeaponPull);
  t.Method("reloadddd", &WeaponBehavior::reloadddd);
  t.Method("MuzzFlash", &WeaponBehavior::MuzzFlash);
  // Takes the play time as a double, matching the fire times above; passing it through a float on
  // the way would lose the precision they keep.
  t.Method("PlayerAltAutoFireSources", &WeaponBehavior::PlayerAltAutoFireSources);
  t.Method("SprayDirection", &WeaponBehavior::SprayDirection);
  t.Method("WeaponKick", &WeaponBehavior::WeaponKick);
  // Bound to a getter, so the table can report the flag but not set it. The value behind it,
  // reloading_, is private and is changed through SetReloading; a scenario that wants a reload has
  // to run the sequence. HitObject is public too but has no entry, so it can be called from C++
  // only.
  t.ReadOnly("reloading", &WeaponBehavior::reloading);
}

}  // namespace game
