// Set-up, the per-frame update, reload, spread, recoil and roll of WeaponBehavior; the
// firing itself is in WeaponBehaviorFire.cpp and the field table in WeaponBehaviorFields.cpp.
#include "game/weapons/WeaponBehavior.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animation.h"
#include "engine/audio/AudioSource.h"
#include "engine/runtime/Game.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "game/combat/Layers.h"
#include "game/player/CameraControl.h"
#include "game/player/FPSPlayer.h"
#include "game/player/FPSRigidBodyWalker.h"
#include "game/player/InputControl.h"
#include "game/player/Ironsights.h"
#include "game/player/SmoothMouseLook.h"
#include "game/player/WeaponPivot.h"
#include "game/weapons/AmmoText.h"
#include "game/weapons/PlayerWeapons.h"
#include "game/weapons/WeaponRules.h"

namespace game {

using engine::Animation;
using engine::AnimationState;
using engine::Random;
using engine::Time;
using engine::Vector3;

namespace {
constexpr float kCleared = -16;  // reload times "cleared"

// The camera clips that a reload or a swing may have left running.
constexpr const char* kCameraReloadClips[] = {"CameraReloadMP5", "CameraReloadAK47", "CameraReloadPistol",
                                              "CameraReloadSingle", "CameraSwitch"};

// Moves the clip to its last pose without starting or stopping anything. A null animation or a
// missing clip is skipped, so callers need no checks.
void JumpToEnd(Animation* anim, const char* clip) {
  if (AnimationState* s = anim ? anim->state(clip) : nullptr) s->SetNormalizedTime(1);
}
}  // namespace

// ---------------------------------------------------------------------------------------
// Helpers

engine::Transform* WeaponBehavior::Camera() const {
  // Falls back to the weapon's own transform, so callers can use the result unchecked. WeaponKick
  // compares against that fallback.
  if (engine::Transform* c = camera_.get()) return c;
  return transform();
}

bool WeaponBehavior::ThirdPerson() const { return Read(rig_.camera, &CameraControl::thirdPersonActive, false); }
bool WeaponBehavior::Sprinting() const { return Read(rig_.movement, &FPSRigidBodyWalker::sprintActive, false); }

// Keeps the weapon's flag and the sights' copy in step. Setting reloading_ directly would leave
// the sights with the old state.
void WeaponBehavior::SetReloading(bool on) {
  reloading_ = on;
  Write(rig_.aiming, &Ironsights::reloading, on);
}

// A clip played once on a source: it becomes the source's clip and sounds at full volume
// whatever the source's own volume.
void WeaponBehavior::PlayOnce(engine::AudioSource* src, const engine::AudioClipRef& clip) {
  if (!src || !clip) return;
  src->clip = clip;
  // The scale undoes the source's volume: at 0.5 the clip is played at 2. A volume of 0 takes
  // scale 1, which avoids the division.
  src->PlayOneShot(clip, src->volume > 0 ? 1.0f / src->volume : 1.0f);
}

// With rewind false the clip goes on from where it stands. CancelReload needs that to run a
// half-played reload backwards.
void WeaponBehavior::PlayClip(Animation* anim, const char* clip, float speed, float fade, bool rewind) {
  AnimationState* s = anim ? anim->state(clip) : nullptr;
  if (!s) return;
  if (rewind) anim->Rewind(clip);
  s->speed = speed;
  anim->CrossFade(clip, fade);
}

// ---------------------------------------------------------------------------------------
// First frame and selection

void WeaponBehavior::CacheRig() {
  // Runs from Start and again from InitializeWeapon, so it must stay repeatable: it assigns the
  // references afresh and adds to no list.
  engine::Game& g = game();
  engine::GameObject* cam = g.mainCamera();
  camera_ = cam ? cam->transform() : nullptr;
  holderRef_ = GetComponentInParent<PlayerWeapons>();
  holder_ = holderRef_.get();

  // The camera controller names the player and the holder; without one the player is the
  // object tagged "Player" and the holder is the one this weapon hangs under.
  rig_ = PlayerContext::Find(g);
  engine::GameObject* player = rig_.player.get();
  // No player was found, so the root of this weapon's hierarchy stands in for it and the context
  // is built from that object.
  if (!player) {
    player = transform()->root()->gameObject();
    rig_ = PlayerContext::Of(g, player);
  }
  playerObj = player;
  CameraControl* control = rig_.camera.get();
  engine::GameObject* holderObj = control ? control->weaponObj.get() : nullptr;
  weaponObj = holderObj ? holderObj : (holder_ ? holder_->gameObject() : nullptr);
  // A weapon that hangs under no holder takes the one on the camera controller's weapon object.
  if (holderObj && !holder_) {
    holderRef_ = holderObj->GetComponent<PlayerWeapons>();
    holder_ = holderRef_.get();
  }

  // Three animations are kept apart: the weapon object's own plays the sprint poses, the mesh's
  // plays Ready, Fire, Reload, Pull and Neutral, and the camera's plays the shakes for reloads and
  // swings.
  AnimationComponent = GetComponent<Animation>();
  WeaponAnimationComponent = model.weaponMesh ? model.weaponMesh->GetComponent<Animation>() : nullptr;
  CameraAnimationComponent = cam ? cam->GetComponent<Animation>() : nullptr;
}

void WeaponBehavior::CacheSounds() {
  if (!holder_) return;
  // The order of the sources on the holder matters: the first is for shots, the second for the
  // other sounds, the third for overlapping automatic fire. Weapons under one holder share them,
  // so the fire clip has to be set again when another weapon comes out.
  std::vector<engine::AudioSource*> sources = holder_->gameObject()->GetComponents<engine::AudioSource>();
  firefx = autoFireAsource1 = sources.size() > 0 ? sources[0] : nullptr;
  otherfx = sources.size() > 1 ? sources[1] : nullptr;
  autoFireAsource2 = sources.size() > 2 ? sources[2] : nullptr;
  if (firefx) firefx->clip = firing.fireSnd;
}

void WeaponBehavior::CacheShading() {
  if (holder_) {
    shading.shadeColor = holder_->shadeColor;
  }
  materialList.clear();
  meshRenderers.clear();
  if (!model.weaponMesh) return;
  for (engine::MeshRenderer* r : model.weaponMesh->GetComponentsInChildren<engine::MeshRenderer>(true)) {
    meshRenderers.push_back(r);
    // The excluded renderer stays in meshRenderers but not in materialList, the list that
    // UpdateShading tints.
    if (r != shading.ignoreMeshShading.get()) materialList.push_back(r);
  }
}

void WeaponBehavior::ResetMuzzleFlashReduction() {
  // The value is alpha lost per second, used by FadeMuzzleFlash. From alpha 1 the flash is gone
  // after 0.5 s at 2, about 0.29 s at 3.5 and about 0.15 s at 6.5. Several projectiles per shot
  // decide first, whatever the fire mode.
  flash.muzzleFlashReduction = firing.projectileCount > 1 ? 2.0f : (fireMode.semiAuto ? 3.5f : 6.5f);
}

void WeaponBehavior::SetClipSpeeds() {
  auto speed = [](Animation* a, const char* clip, float s) {
    if (AnimationState* st = a ? a->state(clip) : nullptr) st->speed = s;
  };
  speed(AnimationComponent.get(), "RifleSprinting", -1.5f);
  if (pose.PistolSprintAnim) speed(AnimationComponent.get(), "PistolSprinting", -1.5f);
  Animation* w = WeaponAnimationComponent.get();
  speed(w, "Fire", firing.fireAnimSpeed);
  speed(w, "Ready", reload.readyAnimSpeed);
  speed(w, "Reload", reload.reloadAnimSpeed);
  if (IsOneByOne()) speed(w, "Neutral", 1.5f);
}

void WeaponBehavior::Start() {
  CacheRig();
  if (model.weaponMesh) {
    // The rest position and scale are read before anything changes them. LateUpdate moves the mesh
    // back to the one, UpdateThirdPersonScale restores the other.
    weaponMeshInitalPos = model.weaponMesh->transform()->localPosition();
    initialWeaponMeshScale = model.weaponMesh->transform()->localScale();
  }
  if (holder_) {
    ammoGuiObj = holder_->ammoGuiObjInstance;
    if (engine::GameObject* gui = ammoGuiObj.get()) {
      AmmoText1 = gui->GetComponent<AmmoText>();
      AmmoText2.clear();
      for (engine::Transform* child : gui->transform()->children())
        if (auto* c = child->gameObject()->GetComponent<AmmoText>()) AmmoText2.push_back(c);
      // With the ammo display off, the display object's own text and the second text among its
      // children are disabled; the other children stay as they are.
      if (!Read(rig_.vitals, &FPSPlayer::showAmmo, true)) {
        if (AmmoText1) AmmoText1->SetEnabled(false);
        if (AmmoText2.size() > 1 && AmmoText2[1]) AmmoText2[1]->SetEnabled(false);
      }
    }
  }
  CacheSounds();
  CacheShading();
  muzzleRenderer_ = flash.muzzleFlash ? flash.muzzleFlash->gameObject()->GetComponent<engine::MeshRenderer>() : nullptr;
  muzzleLight_ = flash.muzzleLightObj ? flash.muzzleLightObj->GetComponent<engine::Light>() : nullptr;
  // Set before the unarmed return, because Update does nothing until it is true and an unarmed
  // weapon still needs its shading and display handled there.
  started_ = true;
  if (inventory.unarmed) return;

  if (IsMelee()) {
    magazine.bulletsLeft = magazine.bulletsPerClip;
  } else {
    if (muzzleRenderer_) {
      muzzleRenderer_->SetEnabled(false);
      if (muzzleRenderer_->material().HasProperty("_TintColor"))
        muzzleFlashColor = muzzleRenderer_->material().GetColor("_TintColor");
    }
    if (muzzleLight_) muzzleLight_->SetEnabled(false);
    // Brings content values into range: with bulletsPerClip 30, a start value of 45 becomes 30 and
    // -1 becomes 0. The reserve and the load step are clamped in the same way further down.
    magazine.bulletsLeft = engine::Clamp(magazine.bulletsLeft, 0, magazine.bulletsPerClip);
  }
  ResetMuzzleFlashReduction();
  liquidMask = firing.bulletMask & ~LayerBit(kWaterLayer);
  // One second before time zero, so that tests such as now - shootStartTime > fireRate already
  // pass in the first frame for a fireRate below 1.
  shootStartTime = -1;
  shotSpreadAmt = recoil.shotSpread;
  gunAngles = roll.gunAnglesTarget;
  transform()->SetLocalEulerAngles(gunAngles);
  // The mesh's roll at rest. LateUpdate measures its correction from this angle.
  if (model.weaponMesh) initialRollAngle = model.weaponMesh->transform()->localEulerAngles().z;
  SetClipSpeeds();
  initialSilentShots = firing.silentShots;
  magazine.ammo = engine::Clamp(magazine.ammo, 0, magazine.maxAmmo);
  magazine.bulletsToReload = engine::Clamp(magazine.bulletsToReload, 0, magazine.bulletsPerClip);
  recoveryTimeAmt = pose.PistolSprintAnim ? 0.2f : 0.4f;
}

// Prepares the weapon in two parts. References, sources, pull state and flashlight are set on each
// call; the ready delay, the ready sound and the ready clip follow only when the holder is in the
// middle of a switch.
void WeaponBehavior::InitializeWeapon() {
  CacheRig();
  CacheSounds();
  if (engine::AudioSource* f = firefx.get()) {
    f->spatialBlend = 0;
    f->panStereo = 0;
  }
  if (autoFireAsource2) autoFireAsource2->clip = firing.fireSnd;
  CancelWeaponPull();
  firing.firingPauseMinimumTime = firing.fireRate;
  // A weapon that neither reloads nor is marked nonReloadWeapon has nothing left to show once its
  // ammo is gone, such as a thrown one. Update repeats this test while the weapon is held.
  if (!inventory.unarmed && !magazine.doReload && !magazine.nonReloadWeapon && magazine.ammo <= 0)
    Write(rig_.movement, &FPSRigidBodyWalker::hideWeapon, true);
  if (flashlight.useLight) {
    if (flashlight.lightConeMesh) flashlight.lightConeMesh->SetEnabled(flashlight.lightOn);
    if (flashlight.spot) flashlight.spot->SetEnabled(flashlight.lightOn);
    if (flashlight.point) flashlight.point->SetEnabled(flashlight.lightOn);
  }
  // Ends here for an unarmed weapon, for one with no reserve that neither reloads nor swings,
  // during the level's first two seconds, and when no switch is under way.
  if (inventory.unarmed || (magazine.ammo <= 0 && !magazine.doReload && !(melee.meleeSwingDelay > 0)) ||
      Time::timeSinceLevelLoad() <= 2 || !holder_ || !holder_->switching)
    return;
  // A reload left over from the last time out would otherwise go on and load the weapon while it
  // is being drawn.
  StopRoutine("Reload");
  SetReloading(false);
  startTime = Time::time();
  gunAngles = roll.gunAnglesTarget;
  transform()->SetLocalEulerAngles(gunAngles);
  Animation* w = WeaponAnimationComponent.get();
  // Ready and Fire are put at their ends, so that neither is left part-way from the last use.
  if (w && (fireMode.fireOnRelease || IsOneByOne())) {
    w->playAutomatically = true;
    JumpToEnd(w, "Ready");
    JumpToEnd(w, "Fire");
  }
  // The flag is used up here, so it holds for one draw. With readyTime 0.6 and
  // offhandThrowReadyMod 0.5 the weapon is ready 0.3 s after startTime, and neither the ready
  // sound nor the ready clip is played.
  if (isOffhandThrow) {
    isOffhandThrow = false;
    readyTimeAmt = reload.readyTime * reload.offhandThrowReadyMod;
    return;
  }
  readyTimeAmt = reload.readyTime;
  PlayOnce(otherfx.get(), reload.readySnd);
  if (!holder_->offhandThrowActive) PlayClip(w, "Ready", reload.readyAnimSpeed, 0.35f);
}

// Clears the pull flags and the hold charge together. A charge left without its flags would keep
// fireHoldMult above 0, and OffhandMelee refuses to swing then.
void WeaponBehavior::CancelWeaponPull() {
  pullAnimState = releaseAnimState = fireOnReleaseState = false;
  fireHoldTimer = fireHoldMult = 0;
}

// Plays the mesh's reload clip and touches no ammunition. Reload calls it on the weapon linked to
// a second pistol, so that both move together.
void WeaponBehavior::reloadddd() { PlayClip(WeaponAnimationComponent.get(), "Reload", reload.reloadAnimSpeed, 0.35f); }

// ---------------------------------------------------------------------------------------
// Every frame

void WeaponBehavior::Update() {
  // The raw pointer is taken from the reference anew each frame, so a holder that has been
  // destroyed reads as null here instead of dangling.
  holder_ = holderRef_.get();
  // Only a weapon under the player's holder is held: one anywhere else (a loadout entry of
  // the level controller, a pick-up) must not read the fire input or kick the camera.
  if (!started_ || !holder_) return;
  const float ts = Time::timeScale();
  const float dt = Time::deltaTime();
  // Input is sampled once, so the steps below all decide on the same state of the buttons.
  in_ = PlayerInput();
  const float hp = Read(rig_.vitals, &FPSPlayer::hitPoints, 100.0f);

  if (ts > 0 && dt > 0) {
    horizontal = Read(rig_.movement, &FPSRigidBodyWalker::inputX, 0.0f);
    vertical = Read(rig_.movement, &FPSRigidBodyWalker::inputY, 0.0f);
    engine::Transform* cam = Camera();
    engine::Transform* parent = transform()->parent();
    const Vector3 aheadAxis = parent ? parent->forward() : transform()->forward();
    weaponLookDirection = engine::Normalized(cam->position() + aheadAxis * 20.0f - cam->position());
    UpdateThirdPersonScale();
    if (!magazine.doReload && !magazine.nonReloadWeapon && magazine.ammo < 1)
      Write(rig_.movement, &FPSRigidBodyWalker::hideWeapon, true);
    UpdateShading();
    if (!firing.shotOrigin && flash.muzzleFlash) flash.muzzleFlash->SetLocalEulerAngles(Vector3(0));
    UpdateAmmoDisplay();
    if (!inventory.unarmed && hp >= 1) {
      lastReload = Time::time() < reloadLastStartTime + reload.reloadLastTime;
      // The order carries state. The automatic reload reads canShoot from the frame before, while
      // DecideCanShoot already sees a reload started or cancelled here. The empty click and the
      // mode switch then use the fresh canShoot.
      AutoReloadAndCancel();
      DecideCanShoot();
      EmptyClick();
      FireModeInput();
      // With fireRate 0.1 the count starts over once 0.3 s have passed since the last shot, and
      // the growth of spread and recoil starts over with it.
      if (Time::time() - shootStartTime > firing.fireRate + 0.2f) bulletsJustFired = 0;
    }
    if (!inventory.unarmed) SprintPose();
  }
  // Comes before the pause check, so the sources get pitch 0 when the time scale is 0.
  UpdateSourcePitch();
  if (ts <= 0) return;
  if (!inventory.unarmed && hp > 0) {
    // The flash fades before firing, so a new one is not dimmed in its first frame. PullAndRelease
    // and OffhandMelee come before FireInput, which tests the doReleaseFire and meleeActive they
    // set. BurstRun comes last, so a burst armed by FireInput begins in the same frame.
    FadeMuzzleFlash();
    ManualReload();
    PullAndRelease();
    OffhandMelee();
    FireInput();
    BurstRun();
    // Cleared in every fire mode, not only during bursts: the holder refuses to switch while
    // a weapon is shooting, so a flag that never cleared would lock the player's weapon.
    if (Time::time() - shootStartTime > 0.2f) shooting = false;
  }
  if (hp < 1 && !inventory.unarmed) DeadPlayer();
  SmoothGunAngles();
  Flashlight();
}

void WeaponBehavior::UpdateThirdPersonScale() {
  if (!model.weaponMesh || !AnimationComponent) return;
  const bool tp = ThirdPerson();
  // The mesh is shrunk rather than switched off, so its object stays active. The flag limits the
  // write to the frame in which the view changes.
  if (tp && !thirdpersonState) {
    model.weaponMesh->transform()->SetLocalScale(Vector3(0.001f));
    thirdpersonState = true;
  } else if (!tp && thirdpersonState) {
    model.weaponMesh->transform()->SetLocalScale(initialWeaponMeshScale);
    thirdpersonState = false;
  }
}

void WeaponBehavior::UpdateShading() {
  const float now = Time::time();
  const float k = Time::smoothDeltaTime() * 5;
  const engine::Color white(1, 1, 1, 1);
  if (shading.shadeWeapon) {
    engine::GameObject* sun = holder_ ? holder_->sunLightObj.get() : nullptr;
    // The line to the sun is tested once per updateInterval, from a point slightly below the
    // camera. In between, the last answer stands. In manual mode the test is skipped and shaded
    // keeps the value it was given.
    if (sun && now > lastUpdate + shading.updateInterval) {
      lastUpdate = now;
      engine::Transform* cam = Camera();
      litPos = cam->position() - cam->up() * 0.25f;
      if (!shading.manualShadingMode)
        shaded = engine::Physics::Linecast(litPos, sun->transform()->position(), firing.bulletMask);
    }
    // Darkening compares the red channel alone and stops once that has reached the shade colour.
    // At 60 frames per second k is about 0.083, so each frame closes about a twelfth of the
    // remaining gap.
    if (shaded && smoothedColor.x > shading.shadeColor.x)
      smoothedColor = engine::Lerp(smoothedColor, shading.shadeColor, k);
    else if (!shaded) smoothedColor = engine::Lerp(smoothedColor, white, k);
  } else {
    smoothedColor = engine::Lerp(smoothedColor, white, k);
    shaded = false;
  }
  for (const auto& r : materialList)
    if (engine::MeshRenderer* m = r.get()) m->material().SetColor("_Color", smoothedColor);
}

void WeaponBehavior::UpdateAmmoDisplay() {
  // The second pistol writes nothing, so it does not overwrite the counts its partner shows.
  if (inventory.secondpistol) return;
  auto write = [this](AmmoText* t) {
    if (!t) return;
    t->ammoGui = magazine.bulletsLeft;
    t->ammoGui2 = magazine.ammo;
    if (IsMelee() || inventory.unarmed) {
      // The texts belong to the holder's display and are shared between weapons, which is why the
      // other branch has to put their own offsets back.
      t->horizontalOffsetAmt = t->verticalOffsetAmt = 5;
    } else {
      t->horizontalOffsetAmt = t->horizontalOffset;
      t->verticalOffsetAmt = t->verticalOffset;
      t->showMags = magazine.doReload;
    }
  };
  write(AmmoText1.get());
  for (const auto& t : AmmoText2) write(t.get());
}

InputFlags WeaponBehavior::PlayerInput() const {
  InputFlags f;
  if (const InputControl* in = rig_.input.get()) {
    f.fireHold = in->fireHold;
    f.firePress = in->firePress;
    f.reloadPress = in->reloadPress;
    f.fireModePress = in->fireModePress;
    f.xboxDpadUpPress = in->xboxDpadUpPress;
    f.meleePress = in->meleePress;
    f.grenadeHold = in->grenadeHold;
    f.flashlightPress = in->flashlightPress;
    f.zoomPress = in->zoomPress;
    return f;
  }
  // No input component: the virtual buttons of the same names (and the desktop bindings').
  using engine::Input;
  // xboxDpadUpPress has no virtual button here and keeps its default.
  f.fireHold = Input::GetButton("Fire");
  f.firePress = Input::GetButtonDown("Fire");
  f.reloadPress = Input::GetButtonDown("Reload");
  f.fireModePress = Input::GetButtonDown("Fire Mode");
  f.meleePress = Input::GetButtonDown("Melee Attack");
  f.grenadeHold = Input::GetButton("Throw Grenade");
  f.flashlightPress = Input::GetButtonDown("Toggle Flashlight");
  f.zoomPress = Input::GetButtonDown("Zoom");
  return f;
}

void WeaponBehavior::StartReload() {
  // Stops the running reload first: two at once would both load from the same reserve.
  StopRoutine("Reload");
  StartRoutine("Reload", Reload());
}

void WeaponBehavior::AutoReloadAndCancel() {
  if (!magazine.doReload || meleeActive) return;
  const float now = Time::time();
  const bool hide = Read(rig_.movement, &FPSRigidBodyWalker::hideWeapon, false);
  const bool sprintReload = Read(rig_.movement, &FPSRigidBodyWalker::sprintReload, false);
  // Sprinting breaks a reload unless the walker allows reloading on the run, fire is held, the
  // sprint was called off or the player is not moving.
  const bool busySprinting = Sprinting() && !sprintReload && !in_.fireHold && !Read(rig_.movement, &FPSRigidBodyWalker::cancelSprint, false) &&
                             Read(rig_.movement, &FPSRigidBodyWalker::moving, false);
  if (!busySprinting) {
    if (in_.fireHold && IsOneByOne() && magazine.bulletsToReload * 2 <= bulletsReloaded &&
        reloadEndTime + reload.reloadTime < now) {
      CancelReload();  // a loader breaks off to fire once it holds two load steps
    } else if (!hide) {
      const bool switching = holder_ && holder_->switching;
      // Reloads by itself once the magazine is empty, the last shot's interval is over, there is a
      // reserve and the weapon is fully drawn. Without the switching and ready checks the reload
      // would start while the weapon is still coming up.
      if (magazine.bulletsLeft < 1 && now - shootStartTime > firing.fireRate && (canShoot || sprintReload) &&
          magazine.ammo > 0 && !reloading_ && !switching && now > startTime + readyTimeAmt) {
        StartReload();
        Animation* w = WeaponAnimationComponent.get();
        // CancelReload can leave this clip at a negative speed, so the forward speed is set again.
        if (AnimationState* r = w && !IsOneByOne() ? w->state("Reload") : nullptr) r->speed = reload.reloadAnimSpeed;
        if (AnimationState* r = w ? w->state("Ready") : nullptr) r->speed = reload.readyAnimSpeed;
      }
    }
  }
  if (busySprinting || hide) CancelReload();
}

void WeaponBehavior::CancelReload() {
  if (!reloading_) return;
  const float now = Time::time();
  SetReloading(false);
  StopRoutine("Reload");
  Animation* w = WeaponAnimationComponent.get();
  if (IsOneByOne()) {
    bulletsReloaded = 0;
    // Rounds already loaded one by one stay in the magazine; just the step counter and the times
    // are reset. The cleared times lie before time zero, so tests against them read as long past.
    reloadStartTime = reloadEndTime = reloadLastStartTime = kCleared;
    PlayClip(w, "Neutral", 1.5f, 0.35f, false);
  }
  for (const char* clip : kCameraReloadClips) JumpToEnd(CameraAnimationComponent.get(), clip);
  // With reloadTime 2 and a start at 10, cancelling at 11.5 fills the magazine, while cancelling
  // at 10.5 stops the sound and runs the clip backwards. sprintReloadState blocks a second credit
  // until DecideCanShoot clears it.
  if (!IsOneByOne() && now > reloadStartTime + reload.reloadTime * 0.5f && !sprintReloadState) {
    // Past half-way the reload counts as done.
    bulletsNeeded = magazine.bulletsPerClip - magazine.bulletsLeft;
    Magazine::Fill(magazine.bulletsLeft, magazine.ammo, magazine.bulletsPerClip);
    sprintReloadState = true;
  } else {
    if (otherfx) {
      otherfx->Stop();
      otherfx->clip = nullptr;
    }
    if (!IsOneByOne()) PlayClip(w, "Reload", -1.5f * reload.reloadAnimSpeed, 0.35f, false);
  }
}

void WeaponBehavior::LeaveSprintState() {
  // sprintState is true while the weapon is out of its sprint and false while it runs. The
  // recovery time is therefore stamped once, in the first frame after a sprint, and not pushed on
  // in each later frame.
  if (!sprintState) {
    recoveryTime = Time::time();
    sprintState = true;
  }
  canShoot = true;
}

void WeaponBehavior::DecideCanShoot() {
  const bool zoomed = Read(rig_.vitals, &FPSPlayer::zoomed, false);
  // A hidden weapon is settled here without asking for a sprint pose. Climbing forbids shooting;
  // hidden for another reason, the weapon still counts as able to shoot.
  if (Read(rig_.movement, &FPSRigidBodyWalker::hideWeapon, false)) {
    CancelWeaponPull();
    hideAnimState = true;
    if (Read(rig_.movement, &FPSRigidBodyWalker::lowerGunForClimb, false)) {
      Write(rig_.aiming, &Ironsights::climbMove, IsMelee() ? -1.4f : -0.4f);
      canShoot = false;
      sprintState = false;
    } else {
      LeaveSprintState();
    }
    return;
  }
  // First frame after hiding: Ready is blended in almost at once and put at its end, so the weapon
  // comes back in its ready pose instead of playing the whole draw.
  if (hideAnimState) {
    if (Animation* w = WeaponAnimationComponent.get()) {
      w->CrossFade("Ready", 0.001f, engine::PlayMode::StopAll);
      JumpToEnd(w, "Ready");
    }
    hideAnimState = false;
  }
  Write(rig_.aiming, &Ironsights::climbMove, 0.0f);
  const SprintState s = SprintStateNow(zoomed);
  // None and Idle both leave the sprint, but None alone clears sprintReloadState and so allows
  // CancelReload to credit a half-done reload again.
  switch (DecideSprintPose(s)) {
    case SprintPose::None:
      LeaveSprintState();
      sprintReloadState = false;
      break;
    case SprintPose::Running:
      sprintState = false;
      canShoot = ShootsWhileRunning(s);
      break;
    case SprintPose::Idle: LeaveSprintState(); break;
  }
}

SprintState WeaponBehavior::SprintStateNow(bool zoomed) const {
  SprintState s;
  s.sprinting = Sprinting();
  s.zoomed = zoomed;
  s.fireHold = in_.fireHold;
  s.vertical = vertical;
  s.horizontal = horizontal;
  s.reloading = reloading_;
  s.melee = IsMelee();
  // Without a movement part these fields keep the defaults of SprintState.
  if (const FPSRigidBodyWalker* m = rig_.movement.get()) {
    s.prone = m->prone;
    s.crouched = m->crouched;
    s.cancelSprint = m->cancelSprint;
    s.grounded = m->grounded;
    s.jumping = m->jumping;
    s.fallingDistance = m->fallingDistance;
    s.forwardSprintOnly = m->forwardSprintOnly;
    s.moving = m->moving;
    s.sprintReload = m->sprintReload;
  }
  return s;
}

namespace {
// How far the weapon is into its sprint pose. A missing clip gives 0, which passes the callers'
// 0.35 limit, so a weapon without sprint clips is not held back.
float SprintClipTime(Animation* a, bool pistol) {
  AnimationState* s = a ? a->state(pistol ? "PistolSprinting" : "RifleSprinting") : nullptr;
  return s ? s->normalizedTime() : 0.0f;
}
}  // namespace

void WeaponBehavior::EmptyClick() {
  if (!in_.fireHold) {
    cantFireState = true;
    waterFireState = false;
    return;
  }
  // One click per press: cantFireState is cleared by the click and set again when fire is
  // released. Both the magazine and the reserve must be empty, since otherwise a reload is still
  // possible.
  if (cantFireState && canShoot && magazine.bulletsLeft < 1 && magazine.doReload && magazine.ammo < 1 &&
      !melee.meleeIfNoAmmo && SprintClipTime(AnimationComponent.get(), pose.PistolSprintAnim) < 0.35f) {
    PlayOnce(otherfx.get(), firing.noammoSnd);
    shooting = false;
    cantFireState = false;
  }
}

void WeaponBehavior::FireModeInput() {
  if (!in_.fireModePress && !in_.xboxDpadUpPress) {
    fireModeState = true;
    return;
  }
  // fireModeState is set again when the buttons are up, so holding one down changes the mode once.
  if (!fireModeState || !canShoot || reloading_ ||
      SprintClipTime(AnimationComponent.get(), pose.PistolSprintAnim) >= 0.35f)
    return;
  burstState = false;
  burstShotsFired = 0;
  doReleaseFire = false;
  if (!fireMode.fireModeSelectable) return;
  // With burstAndAuto the modes go round as semi, burst, automatic and back to semi. Without it
  // the switch turns semiAuto on and off and leaves burstFire alone.
  if (fireMode.semiAuto) {
    fireMode.semiAuto = false;
    flash.muzzleFlashReduction = firing.projectileCount > 1 ? 2.0f : 6.5f;
    if (fireMode.burstAndAuto) fireMode.burstFire = true;
  } else {
    if (fireMode.burstAndAuto && fireMode.burstFire)
      fireMode.burstFire = false;
    else
      fireMode.semiAuto = true;
    flash.muzzleFlashReduction = firing.projectileCount > 1 ? 2.0f : 3.5f;
  }
  fireModeState = false;
  PlayOnce(otherfx.get(), firing.noammoSnd);  // the switch click
}

void WeaponBehavior::SprintPose() {
  Animation* a = AnimationComponent.get();
  const char* clip = pose.PistolSprintAnim ? "PistolSprinting" : "RifleSprinting";
  AnimationState* p = a ? a->state(clip) : nullptr;
  const float now = Time::time();
  // Any one of these reasons returns the weapon to its rest pose. canShoot was decided earlier in
  // the same frame, so the pose follows that decision at once.
  const bool rest = canShoot || Read(rig_.movement, &FPSRigidBodyWalker::hideWeapon, false) || Read(rig_.movement, &FPSRigidBodyWalker::crouched, false) ||
                    (Read(rig_.movement, &FPSRigidBodyWalker::midPos, 0.89f) < Read(rig_.movement, &FPSRigidBodyWalker::standingCamHeight, 0.89f) && Read(rig_.movement, &FPSRigidBodyWalker::proneRisen, false)) ||
                    reloading_ || Read(rig_.movement, &FPSRigidBodyWalker::cancelSprint, false) || !Read(rig_.movement, &FPSRigidBodyWalker::moving, false);
  if (rest) {
    if (!sprintAnimState) return;
    if (holder_) holder_->sprintSwitchTime = now;
    if (p) {
      // The time is pulled back to the end before the clip reverses. At 3 it would first have to
      // run back through two whole lengths before the weapon visibly moved. The raising branch
      // guards the start in the same way.
      if (p->normalizedTime() > 1) p->SetNormalizedTime(1);
      p->speed = pose.PistolSprintAnim ? -4.0f : -2.0f;
      a->CrossFade(clip, 0.35f);
    }
    sprintAnimState = false;
    return;
  }
  if (sprintAnimState) return;
  if (holder_) holder_->sprintSwitchTime = now;
  if (p) {
    if (p->normalizedTime() < 0) p->SetNormalizedTime(0);
    p->speed = pose.PistolSprintAnim ? 4.0f : 2.0f;
    a->CrossFade(clip, 0.35f);
  }
  sprintAnimState = true;
  if (holder_ && holder_->switching && reloading_)
    if (Animation* w = WeaponAnimationComponent.get()) w->CrossFade("Reload", 0.35f);
}

void WeaponBehavior::UpdateSourcePitch() {
  // Sounds slow down with the game: firePitch 1.2 at time scale 0.5 plays at 0.6. Both automatic
  // sources copy the result.
  const float ts = Time::timeScale();
  if (otherfx) otherfx->pitch = ts;
  if (firefx) {
    firefx->pitch = firing.firePitch * ts;
    if (autoFireAsource1) autoFireAsource1->pitch = firefx->pitch;
    if (autoFireAsource2) autoFireAsource2->pitch = firefx->pitch;
  }
}

void WeaponBehavior::FadeMuzzleFlash() {
  const float dt = Time::deltaTime();
  const bool tp = ThirdPerson();
  engine::MeshRenderer* r = muzzleRenderer_.get();
  if (!flash.muzzleFlash || tp) {
    if (r) r->SetEnabled(false);
  } else if (r && r->enabled() && muzzleFlashColor.w > 0) {
    // The alpha drops by the reduction times the frame time, 0.07 for 3.5 and a frame of 0.02 s.
    // At 0 the renderer goes off, which also ends this branch for later frames.
    muzzleFlashColor.w = std::max(0.0f, muzzleFlashColor.w - flash.muzzleFlashReduction * dt);
    r->material().SetColor("_TintColor", muzzleFlashColor);
    if (muzzleFlashColor.w <= 0) r->SetEnabled(false);
  }
  engine::Light* l = muzzleLight_.get();
  if (tp || !l || !l->enabled() || l->intensity <= 0) return;
  // The light keeps its full strength for muzzleLightDelay after the shot and fades on its own
  // after that, apart from the flash.
  if (Time::time() - shootStartTime > flash.muzzleLightDelay) {
    l->intensity = std::max(0.0f, l->intensity - flash.muzzleLightReduction * dt);
    if (l->intensity <= 0) l->SetEnabled(false);
  }
}

void WeaponBehavior::ManualReload() {
  if (in_.reloadPress && !reloading_ && magazine.ammo > 0 && magazine.doReload &&
      magazine.bulletsLeft < magazine.bulletsPerClip && Time::time() - shootStartTime > firing.fireRate &&
      !in_.fireHold) {
    // While this is set, CancelReload does not credit a half-done reload.
    sprintReloadState = true;
    StartReload();
  }
}

void WeaponBehavior::PullAndRelease() {
  if (!fireMode.fireOnRelease || magazine.ammo <= 0 || meleeActive || (holder_ && holder_->displayingGrenade) ||
      Read(rig_.movement, &FPSRigidBodyWalker::holdingObject, false))
    return;
  const float now = Time::time();
  const bool throwActive = holder_ && holder_->offhandThrowActive;
  const bool grenadeWeapon = holder_ && holder_->grenadeWeapon == inventory.weaponNumber;
  // Two things can pull: the fire button, unless an off-hand throw is active, and the holder's
  // grenade request if this is the current grenade. Either has to wait out fireRate and
  // releaseTime, so a new pull cannot cut into the last release.
  const bool pulling = ((in_.fireHold && !throwActive) || (grenadeWeapon && holder_->pullGrenadeState)) &&
                       now - shootStartTime > firing.fireRate && now > releaseTimer + fireMode.releaseTime;
  Animation* w = WeaponAnimationComponent.get();
  Animation* cam = CameraAnimationComponent.get();
  if (pulling) {
    // The charge grows from 0 to about 1: with maxHoldTime 2, half a second of holding gives 0.25.
    // It can pass 1 by part of a frame, because the limit is tested before adding.
    if (fireHoldTimer < fireMode.maxHoldTime) {
      fireHoldTimer += Time::deltaTime();
      fireHoldMult = fireHoldTimer / fireMode.maxHoldTime;
    }
    // Both flags must be down, so the pull starts once per hold and not before the previous
    // release is finished.
    if (!pullAnimState && !releaseAnimState) {
      if (AnimationState* pull = w ? w->state("Pull") : nullptr) {
        pull->layer = 1;
        PlayClip(w, "Pull", fireMode.PullAnimSpeed * (throwActive ? 1.25f : 1.0f), 0.35f);
      }
      if (fireMode.doCamPullAnim1) PlayClip(cam, "CameraMeleeSwingRight", fireMode.CamPullAnim1speed, 0.35f);
      if (fireMode.doCamPullAnim2) PlayClip(cam, "CameraSwitch", fireMode.CamPullAnim2speed, 0.1f);
      if (fireMode.pullSnd) PlayOnce(otherfx.get(), fireMode.pullSnd);
      pullTimer = now;
      pullAnimState = releaseAnimState = fireOnReleaseState = true;
      doReleaseFire = false;
    }
    // Letting go of the grenade button ends the request, and the release branch can take over from
    // the next frame.
    if (grenadeWeapon && holder_->pullGrenadeState && !in_.grenadeHold) holder_->pullGrenadeState = false;
  } else if (fireOnReleaseState && now > pullTimer + fireMode.pullTime && now > startTime + readyTimeAmt) {
    // A short tap still plays a full pull. With pullTime 0.4 and releaseTime 0.3, a tap at 10.0 is
    // released after 10.4 and fires after 10.7.
    pullAnimState = false;
    releaseTimer = now;
    const bool magazineReload = reloading_ && !IsOneByOne();
    if (!magazineReload) {
      if (AnimationState* fire = w ? w->state("Fire") : nullptr) {
        fire->time = 0;
        fire->layer = 1;
        w->Rewind("Fire");
        fire->speed = firing.fireAnimSpeed;
        w->CrossFade("Fire", 0.15f, engine::PlayMode::StopAll);
      }
      if (fireMode.doCamReleaseAnim1) PlayClip(cam, "CameraMeleeSwingRight", fireMode.CamReleaseAnim1speed, 0.35f);
      if (fireMode.doCamReleaseAnim2) PlayClip(cam, "CameraSwitch", fireMode.CamReleaseAnim2speed, 0.1f);
    }
    fireOnReleaseState = false;
  }
  // The release has run its time. doReleaseFire lets FireInput fire later in this same frame,
  // unless a reload is running, and grenadeThrownState tells the holder that the off-hand throw is
  // done.
  if (!fireOnReleaseState && now > releaseTimer + fireMode.releaseTime && releaseAnimState) {
    if (!reloading_) doReleaseFire = true;
    if (otherfx) otherfx->Stop();
    releaseAnimState = false;
    if (throwActive && grenadeWeapon) holder_->grenadeThrownState = true;
  }
}

void WeaponBehavior::OffhandMelee() {
  // No swing while carrying an object, or while looking down past -70 unless the weapon allows it.
  if (!melee.offhandMeleeAttack || Read(rig_.movement, &FPSRigidBodyWalker::holdingObject, false) ||
      !(Read(rig_.look, &SmoothMouseLook::inputY, 0.0f) > -70 || melee.allowDownwardMelee))
    return;
  const float now = Time::time();
  // A press of fire counts as a swing too when the weapon is set up for it and both magazine and
  // reserve are empty.
  const bool pressed = in_.meleePress || (in_.firePress && melee.meleeIfNoAmmo && !IsMelee() && magazine.ammo == 0 &&
                                          magazine.bulletsLeft == 0);
  const bool throwActive = holder_ && holder_->offhandThrowActive;
  // A fireHoldMult above 0 means a pull is being charged, and the swing has to wait for it. A
  // prone player can swing only while not moving.
  if (pressed && !meleeActive && now - shootStartTime > firing.fireRate &&
      now > lastMeleeTime + melee.meleeAttackTime && !throwActive && fireHoldMult == 0 &&
      now > startTime + readyTimeAmt &&
      (!Read(rig_.movement, &FPSRigidBodyWalker::prone, false) ||
       !Read(rig_.movement, &FPSRigidBodyWalker::moving, false)) &&
      !burstState) {
    meleeActive = true;
    lastMeleeTime = now;
    meleeBlendState = true;
    lastFireTime = nextFireTime = 0;
    // The reload is given up here without CancelReload, so a swing past the half-way point does
    // not fill the magazine.
    StopRoutine("Reload");
    SetReloading(false);
    if (otherfx) otherfx->clip = nullptr;
    Animation* cam = CameraAnimationComponent.get();
    if (cam) cam->Rewind("Reload");
    JumpToEnd(WeaponAnimationComponent.get(), "Reload");
    JumpToEnd(WeaponAnimationComponent.get(), "Fire");
    if (cam)
      for (const char* clip : {"CameraReloadAK47", "CameraReloadPistol", "CameraReloadMP5"}) cam->Rewind(clip);
    Fire();
  }
  // Until this time is over, meleeActive holds back reloads, pulls and ordinary shots.
  if (meleeActive && now > lastMeleeTime + melee.meleeAttackTime) {
    meleeActive = false;
    if (IsOneByOne() && meleeBlendState) {
      if (Animation* w = WeaponAnimationComponent.get()) {
        w->CrossFade("Ready", 0.35f);
        JumpToEnd(w, "Ready");
      }
      meleeBlendState = false;
    }
  }
}

void WeaponBehavior::FireInput() {
  // A weapon that fires on release must get past this check with the button up, because its shot
  // comes after the player lets go.
  if (!in_.fireHold && !fireMode.fireOnRelease) {
    semiState = false;
    burstHold = false;
    return;
  }
  const bool blocked = fireMode.fireOnRelease ? (!doReleaseFire || waterFireState) : meleeActive;
  if (blocked) {
    semiState = false;
    burstHold = false;
    return;
  }
  if (fireMode.semiAuto) {
    // One shot per press: semiState stays set until fire is released or firing is blocked.
    if (!semiState) {
      Fire();
      semiState = true;
    }
  } else if (fireMode.burstFire) {
    // Arms a burst and leaves the shots to BurstRun. burstHold stays set while the button is down,
    // so holding it does not start a second burst.
    if (!burstState && !burstHold) {
      burstState = true;
      if (burstShotsFired < fireMode.burstShots) burstHold = true;
    }
  } else {
    Fire();
  }
}

void WeaponBehavior::BurstRun() {
  if (!burstState || !fireMode.burstFire) return;
  const float now = Time::time();
  // Anything that stops shooting also throws away the rest of the burst; it does not resume later.
  // The button is not tested here, so a burst runs on after a short tap.
  if (!canShoot || reloading_ || (holder_ && holder_->switching) ||
      SprintClipTime(AnimationComponent.get(), pose.PistolSprintAnim) > 0.35f || now < startTime + readyTimeAmt) {
    burstState = false;
    burstShotsFired = 0;
    return;
  }
  // Fire is called in each frame of the burst. This method adds nothing to burstShotsFired itself;
  // it compares the count and resets it.
  if (burstShotsFired < fireMode.burstShots) {
    Fire();
  } else {
    burstState = false;
    burstShotsFired = 0;
  }
}

void WeaponBehavior::DeadPlayer() {
  Animation* w = WeaponAnimationComponent.get();
  // A release shot was due when the player died. The pull pose is stopped and the holder's throw
  // flag cleared, so the holder does not stay in an off-hand throw.
  if (doReleaseFire) {
    if (w) w->Stop("Pull");
    if (holder_) holder_->offhandThrowActive = false;
  }
  if (w) w->Stop("Fire");
}

void WeaponBehavior::SmoothGunAngles() {
  const float sdt = Time::smoothDeltaTime();
  if (sdt <= 0 || inventory.unarmed) return;
  // The axes are smoothed as angles, so each takes the short way round: from 350 to 10 is a turn
  // of 20 degrees, not 340.
  gunAngles.x = engine::SmoothDampAngle(gunAngles.x, roll.gunAnglesTarget.x, roll.gunAngleVel.x, 0.14f, sdt);
  gunAngles.y = engine::SmoothDampAngle(gunAngles.y, roll.gunAnglesTarget.y, roll.gunAngleVel.y, 0.14f, sdt);
  gunAngles.z = engine::SmoothDampAngle(gunAngles.z, roll.gunAnglesTarget.z, roll.gunAngleVel.z, 0.14f, sdt);
  transform()->SetLocalEulerAngles(gunAngles);
}

void WeaponBehavior::Flashlight() {
  if (!flashlight.useLight) return;
  if (flashlight.spot && flashlight.lightBaseObj) {
    engine::Quaternion r = flashlight.lightBaseObj->rotation();
    // Multiplied from the left, the half turn is about the world's up axis and not the lamp's own.
    if (flashlight.flipLightFacing) r = engine::AngleAxis(180, Vector3(0, 1, 0)) * r;
    flashlight.spot->transform()->SetRotation(r);
  }
  if (in_.flashlightPress || (in_.zoomPress && flashlight.useZoomSwitch)) {
    PlayOnce(otherfx.get(), firing.noammoSnd);
    flashlight.lightOn = !flashlight.lightOn;
    if (flashlight.lightConeMesh) flashlight.lightConeMesh->SetEnabled(flashlight.lightOn);
    if (flashlight.spot) flashlight.spot->SetEnabled(flashlight.lightOn);
    if (flashlight.point) flashlight.point->SetEnabled(flashlight.lightOn);
  }
}

// ---------------------------------------------------------------------------------------
// Reload

engine::Routine WeaponBehavior::Reload() {
  // Serves two kinds of weapon. A magazine weapon waits reloadTime once and is then filled. A
  // one-by-one weapon loads a step, starts this routine again for the next step and then plays the
  // sound and clip of the step just loaded.
  if (meleeActive) co_return;
  if (inventory.secondpistol) {
    // A full magazine, never more: adding a whole magazine on top of a partly full one made
    // the missing count below negative and grew the reserve.
    magazine.bulletsLeft = magazine.bulletsPerClip;
    // The second pistol is full before the checks below and before any wait, and its reserve is
    // not drawn on for that.
    if (inventory.secondweapon)
      if (auto* other = inventory.secondweapon->GetComponent<WeaponBehavior>()) other->reloadddd();
  }
  // Sprinting blocks a reload only with the stick or keys pushed past 0.75 on one axis, and not if
  // the walker cancels the sprint or allows reloading in it.
  const bool sprintBlocked = Sprinting() && (std::fabs(horizontal) > 0.75f || std::fabs(vertical) > 0.75f) &&
                             !Read(rig_.movement, &FPSRigidBodyWalker::cancelSprint, false) && !Read(rig_.movement, &FPSRigidBodyWalker::sprintReload, false);
  if (Time::timeSinceLevelLoad() <= 2 || sprintBlocked || Read(rig_.movement, &FPSRigidBodyWalker::hideWeapon, false) ||
      magazine.ammo <= 0)
    co_return;
  Write(rig_.vitals, &FPSPlayer::zoomed, false);
  if (!IsOneByOne() && !model.rpg) {
    PlayOnce(otherfx.get(), reload.reloadSnd);
    const char* camClip = pose.PistolSprintAnim ? "CameraReloadPistol"
                          : (inventory.weaponNumber == 5 || inventory.weaponNumber == 6 || inventory.weaponNumber == 7)
                              ? "CameraReloadAK47"
                              : "CameraReloadMP5";
    PlayClip(CameraAnimationComponent.get(), camClip, 1, 0.35f);
    PlayClip(WeaponAnimationComponent.get(), "Reload", reload.reloadAnimSpeed, 0.35f);
  }
  SetReloading(true);
  reloadStartTime = Time::time();
  burstState = false;
  burstShotsFired = 0;
  // The first step of a one-by-one reload loads without a wait, as bulletsReloaded is still 0.
  // Later steps each wait reloadTime.
  if (!IsOneByOne() || bulletsReloaded > 0) co_await engine::Wait(reload.reloadTime);

  // Taken after the wait and before loading, so it is what was missing ahead of this step. The
  // choice of the last step further down depends on that.
  const int n = bulletsNeeded = magazine.bulletsPerClip - magazine.bulletsLeft;
  if (!IsOneByOne()) {
    SetReloading(false);
    Magazine::Fill(magazine.bulletsLeft, magazine.ammo, magazine.bulletsPerClip);
    co_return;
  }

  // One load step: the step, or what the magazine still takes; counted only when the reserve
  // had it all.
  const int s = magazine.bulletsToReload;
  const int want = std::min(n, s);
  if (Magazine::Load(magazine.bulletsLeft, magazine.ammo, want) == want) bulletsReloaded += s;
  // The magazine was already full when this run woke up, so it is the closing run: it resets the
  // counter and starts no other.
  if (n <= 0) {
    SetReloading(false);
    bulletsReloaded = 0;
    co_return;
  }
  // Has to stay ahead of the branch below: the new run sets the reloading flag, and the last step
  // clears it afterwards. In the other order the weapon would still count as reloading after its
  // final round.
  StartRoutine("Reload", Reload());  // the next load step: runs up to its wait now
  Animation* w = WeaponAnimationComponent.get();
  AnimationState* reloadClip = w ? w->state("Reload") : nullptr;
  engine::AudioSource* fx = otherfx.get();
  // More steps follow if this one did not cover what was missing. With 8 per magazine, 5 left and
  // a step of 1, the runs see n as 3, 2 and 1: the first two play the normal sound, the third the
  // last one.
  if (s < n && magazine.ammo > 0) {
    if (fx) fx->clip = reload.reloadSnd;
    if (reloadClip) reloadClip->speed = reload.shellRldAnimSpeed;
  } else {
    if (fx) fx->clip = reload.reloadLastSnd;
    if (reloadClip) reloadClip->speed = 1;
    reloadLastStartTime = Time::time();
    SetReloading(false);
  }
  if (fx) {
    fx->volume = 1;
    fx->pitch = Random::Range(0.95f * Time::timeScale(), Time::timeScale());
    if (fx->clip) fx->PlayOneShot(fx->clip, 1);
  }
  if (reloadClip) {
    w->Rewind("Reload");
    w->CrossFade("Reload", 0.35f);
  }
  PlayClip(CameraAnimationComponent.get(), "CameraReloadSingle", 1, 0.35f);
  // AutoReloadAndCancel counts from here before it lets a held fire button break off the loading.
  reloadEndTime = Time::time();
}

// Starts a reload on request and returns whether it did so. It reads the buttons afresh instead of
// using in_, so the answer does not depend on Update having run first. Reload can still turn the
// request down, for example during a sprint.
bool WeaponBehavior::CheckForReload() {
  if (reloading_ || magazine.ammo <= 0 || !magazine.doReload || magazine.bulletsLeft >= magazine.bulletsPerClip ||
      Time::time() - shootStartTime <= firing.fireRate || PlayerInput().fireHold)
    return false;
  sprintReloadState = true;
  StartReload();
  return true;
}

// ---------------------------------------------------------------------------------------
// Spread, recoil, roll

Vector3 WeaponBehavior::SprayDirection() {
  // With shotSpread 0.06 the base is 0.06 from the hip and 0.02 when zoomed; selectable semi fire
  // gives 0.03 and 0.012. Crouching takes a quarter off. Melee ignores zoom.
  const bool selectableSemi = fireMode.fireModeSelectable && fireMode.semiAuto;
  float base;
  if (Read(rig_.vitals, &FPSPlayer::zoomed, false) && !IsMelee())
    base = selectableSemi ? recoil.shotSpread / 5 : recoil.shotSpread / 3;
  else
    base = selectableSemi ? recoil.shotSpread * 0.5f : recoil.shotSpread;
  shotSpreadAmt = Read(rig_.movement, &FPSRigidBodyWalker::crouched, false) ? base * 0.75f : base;
  float g = 1;
  // Spread grows with sustained fire. For shotsBeforeRecoil 4, aimDirRecoilIncrease 2 and 7 shots
  // the factor is 4 to the power 0.6, about 2.3. A larger aimDirRecoilIncrease makes the growth
  // slower, and it must not be 0.
  if (recoil.useRecoilIncrease) {
    g = bulletsJustFired <= recoil.shotsBeforeRecoil
            ? 1.2f
            : std::pow(static_cast<float>(bulletsJustFired + 1 - recoil.shotsBeforeRecoil),
                       1.2f / recoil.aimDirRecoilIncrease);
  }
  const float r1 = Random::value(), r2 = Random::value();
  // Both offsets run from minus to plus the spread against a forward part of 1, so 0.06 is about
  // 3.4 degrees to a side. The vector is not of unit length.
  const Vector3 local(g * shotSpreadAmt * (1 - 2 * r1), g * shotSpreadAmt * (1 - 2 * r2), 1);
  return transform()->TransformDirection(local);
}

void WeaponBehavior::WeaponKick() {
  if (ThirdPerson()) return;
  const bool prone = Read(rig_.movement, &FPSRigidBodyWalker::prone, false);
  if ((Read(rig_.vitals, &FPSPlayer::zoomed, false) || prone) && !IsMelee()) {
    kickUpAmt = recoil.kickUp;
    kickSideAmt = recoil.kickSide;
    recoil.kickRollAmt = recoil.kickRoll;
  } else {
    recoil.kickRollAmt = recoil.kickRoll * 0.5f;
    // Crouching helps only while still: a crouched player on the move gets the strongest kick.
    const float a = Read(rig_.movement, &FPSRigidBodyWalker::crouched, false) && (horizontal != 0 || vertical != 0) ? 2.75f : 1.75f;
    kickUpAmt = recoil.kickUp * a;
    kickSideAmt = recoil.kickSide * a;
  }
  const float side = Random::Range(-2 * kickSideAmt, 2 * kickSideAmt);
  // The upward kick has a floor, while the sideways one is spread evenly around 0. From the hip
  // with kickUp 4, kickUpAmt is 7 and up lies between 10.5 and 14; the camera takes a tenth of
  // that turn at once.
  const float up = Random::Range(1.5f * kickUpAmt, 2 * kickUpAmt);
  engine::Transform* cam = Camera();
  // Without a camera the fallback is the weapon itself, which must not be turned by its own kick.
  if (cam != transform()) {
    kickRotation = engine::Euler(cam->localEulerAngles() - Vector3(up, side, 0));
    cam->SetLocalRotation(engine::Slerp(cam->localRotation(), kickRotation, 0.1f));
  }
  // The turn above acts on the camera directly. View climb instead adds to the mouse look's recoil
  // offsets, so it needs that part and is left out in free aiming.
  if (!recoil.useViewClimb || Read(rig_.look, &SmoothMouseLook::dzAiming, false)) return;
  float e = 1;
  if (recoil.useRecoilIncrease) {
    if (prone) e = 0.5f;
    else if (bulletsJustFired <= recoil.shotsBeforeRecoil)
      e = 1.2f;
    else
      e = std::pow(static_cast<float>(bulletsJustFired + 1 - recoil.shotsBeforeRecoil), 1.2f / recoil.viewKickIncrease);
  }
  SmoothMouseLook* look = rig_.look.get();
  if (!look) return;
  // With growth on, e 1.2, up 12 and viewClimbUp 1 add 0.3; with growth off the same kick adds
  // 1.5.
  if (recoil.viewClimbUp > 0)
    look->recoilY += (recoil.useRecoilIncrease ? e / 6 : 1.0f) * up * 0.125f * recoil.viewClimbUp;
  // viewClimbRight is a steady push on top of the random sideways part, so it moves the view the
  // same way with each shot.
  if (recoil.viewClimbSide > 0 || recoil.viewClimbRight > 0)
    look->recoilX +=
        (recoil.useRecoilIncrease ? e * 0.5f : 1.0f) * (side * 0.25f * recoil.viewClimbSide + recoil.viewClimbRight);
}

void WeaponBehavior::LateUpdate() {
  const float ts = Time::timeScale(), dt = Time::deltaTime(), sdt = Time::smoothDeltaTime();
  if (!started_ || !holderRef_ || !roll.doWeaponRoll || ts <= 0 || dt <= 0 || !model.weaponMesh) return;
  const bool zoomed = Read(rig_.vitals, &FPSPlayer::zoomed, false);
  const bool canBackstab = Read(rig_.vitals, &FPSPlayer::canBackstab, false);
  if (Read(rig_.movement, &FPSRigidBodyWalker::canRun, false))
    rollBobAmt = roll.sprintRollBob;
  else if (!zoomed || reloading_ || IsMelee())
    rollBobAmt = roll.walkRollBob;
  else
    rollBobAmt = roll.zoomRollBob;
  roll.rollSmoothSpeedAmt = IsMelee() && zoomed ? 0.2f : roll.rollSmoothSpeed;
  // The extra roll is dropped during a shot's interval. After that a possible backstab goes before
  // the block pose.
  if (Time::time() - shootStartTime < firing.fireRate)
    roll.weapRollAmt = 0;
  else if (block.zoomIsBlock && zoomed)
    roll.weapRollAmt = canBackstab ? roll.backstabRoll : roll.blockRoll;
  else
    roll.weapRollAmt = canBackstab ? roll.backstabRoll : 0;
  strafeSmoothed = engine::Lerp(strafeSmoothed, Read(rig_.movement, &FPSRigidBodyWalker::inputX, 0.0f), sdt * 7);

  engine::Transform* mesh = model.weaponMesh->transform();
  // From the model's roll to the neutral roll, so that turning by rollRot leads back to it.
  rollNeutralAngle = engine::DeltaAngle(mesh->localEulerAngles().z, initialRollAngle + roll.weapRollAmt);
  // Scales the step to the frame time: 1 at 60 frames per second, 2 at 30. An error of 10 degrees
  // at a smoothing amount of 0.1 gives a target of 1 degree at 60 frames and 2 at 30.
  const float k = sdt * 60;
  float target = k * rollNeutralAngle * roll.rollSmoothSpeedAmt;
  // Sway and strafing tilt the weapon from the hip or in a zoom that is a block. Aimed normally,
  // the mesh only returns to its neutral roll.
  if (!zoomed || block.zoomIsBlock) {
    const float dampOrg = 0;  // the horizontal head-bob is not part of the rig yet
    target += k * Read(rig_.aiming, &Ironsights::side, 0.0f) * roll.rollSwayAmt - k * strafeSmoothed * roll.strafeRoll +
              k * (dampOrg * -2.5f * rollBobAmt);
  } else {
    // Turning about a point away from the mesh's origin also shifts its position. While aiming,
    // the mesh creeps back to its rest place at 0.05 units per second, so the shifts do not add
    // up.
    mesh->SetLocalPosition(engine::MoveTowards(mesh->localPosition(), weaponMeshInitalPos, sdt * 0.05f));
  }
  rollRot = engine::SmoothDampAngle(rollRot, target, roll.rollVel, sdt, sdt);
  // The roll turns about the muzzle flash, or the shot origin when there is none, so that point
  // stays where it is. With neither, the mesh is not rolled.
  engine::Transform* axis = flash.muzzleFlash ? flash.muzzleFlash.get() : firing.shotOrigin.get();
  if (axis) mesh->RotateAround(axis->position(), axis->forward(), rollRot);
}

}  // namespace game
