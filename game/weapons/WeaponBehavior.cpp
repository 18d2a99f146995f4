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

void JumpToEnd(Animation* anim, const char* clip) {
  if (AnimationState* s = anim ? anim->state(clip) : nullptr) s->SetNormalizedTime(1);
}
}  // namespace

// ---------------------------------------------------------------------------------------
// Helpers

engine::Transform* WeaponBehavior::Camera() const {
  if (engine::Transform* c = camera_.get()) return c;
  return transform();
}

bool WeaponBehavior::ThirdPerson() const { return Read(rig_.camera, &CameraControl::thirdPersonActive, false); }
bool WeaponBehavior::Sprinting() const { return Read(rig_.movement, &FPSRigidBodyWalker::sprintActive, false); }

void WeaponBehavior::SetReloading(bool on) {
  reloading_ = on;
  Write(rig_.aiming, &Ironsights::reloading, on);
}

// A clip played once on a source: it becomes the source's clip and sounds at full volume
// whatever the source's own volume.
void WeaponBehavior::PlayOnce(engine::AudioSource* src, const engine::AudioClipRef& clip) {
  if (!src || !clip) return;
  src->clip = clip;
  src->PlayOneShot(clip, src->volume > 0 ? 1.0f / src->volume : 1.0f);
}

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
  engine::Game& g = game();
  engine::GameObject* cam = g.mainCamera();
  camera_ = cam ? cam->transform() : nullptr;
  holderRef_ = GetComponentInParent<PlayerWeapons>();
  holder_ = holderRef_.get();

  // The camera controller names the player and the holder; without one the player is the
  // object tagged "Player" and the holder is the one this weapon hangs under.
  rig_ = PlayerContext::Find(g);
  engine::GameObject* player = rig_.player.get();
  if (!player) {
    player = transform()->root()->gameObject();
    rig_ = PlayerContext::Of(g, player);
  }
  playerObj = player;
  CameraControl* control = rig_.camera.get();
  engine::GameObject* holderObj = control ? control->weaponObj.get() : nullptr;
  weaponObj = holderObj ? holderObj : (holder_ ? holder_->gameObject() : nullptr);
  if (holderObj && !holder_) {
    holderRef_ = holderObj->GetComponent<PlayerWeapons>();
    holder_ = holderRef_.get();
  }

  AnimationComponent = GetComponent<Animation>();
  WeaponAnimationComponent = weaponMesh ? weaponMesh->GetComponent<Animation>() : nullptr;
  CameraAnimationComponent = cam ? cam->GetComponent<Animation>() : nullptr;
}

void WeaponBehavior::CacheSounds() {
  if (!holder_) return;
  std::vector<engine::AudioSource*> sources = holder_->gameObject()->GetComponents<engine::AudioSource>();
  firefx = autoFireAsource1 = sources.size() > 0 ? sources[0] : nullptr;
  otherfx = sources.size() > 1 ? sources[1] : nullptr;
  autoFireAsource2 = sources.size() > 2 ? sources[2] : nullptr;
  if (firefx) firefx->clip = fireSnd;
}

void WeaponBehavior::CacheShading() {
  if (holder_) {
    shadeColor = holder_->shadeColor;
  }
  materialList.clear();
  meshRenderers.clear();
  if (!weaponMesh) return;
  for (engine::MeshRenderer* r : weaponMesh->GetComponentsInChildren<engine::MeshRenderer>(true)) {
    meshRenderers.push_back(r);
    if (r != ignoreMeshShading.get()) materialList.push_back(r);
  }
}

void WeaponBehavior::ResetMuzzleFlashReduction() {
  muzzleFlashReduction = projectileCount > 1 ? 2.0f : (semiAuto ? 3.5f : 6.5f);
}

void WeaponBehavior::SetClipSpeeds() {
  auto speed = [](Animation* a, const char* clip, float s) {
    if (AnimationState* st = a ? a->state(clip) : nullptr) st->speed = s;
  };
  speed(AnimationComponent.get(), "RifleSprinting", -1.5f);
  if (PistolSprintAnim) speed(AnimationComponent.get(), "PistolSprinting", -1.5f);
  Animation* w = WeaponAnimationComponent.get();
  speed(w, "Fire", fireAnimSpeed);
  speed(w, "Ready", readyAnimSpeed);
  speed(w, "Reload", reloadAnimSpeed);
  if (IsOneByOne()) speed(w, "Neutral", 1.5f);
}

void WeaponBehavior::Start() {
  CacheRig();
  if (weaponMesh) {
    weaponMeshInitalPos = weaponMesh->transform()->localPosition();
    initialWeaponMeshScale = weaponMesh->transform()->localScale();
  }
  if (holder_) {
    ammoGuiObj = holder_->ammoGuiObjInstance;
    if (engine::GameObject* gui = ammoGuiObj.get()) {
      AmmoText1 = gui->GetComponent<AmmoText>();
      AmmoText2.clear();
      for (engine::Transform* child : gui->transform()->children())
        if (auto* c = child->gameObject()->GetComponent<AmmoText>()) AmmoText2.push_back(c);
      if (!Read(rig_.vitals, &FPSPlayer::showAmmo, true)) {
        if (AmmoText1) AmmoText1->SetEnabled(false);
        if (AmmoText2.size() > 1 && AmmoText2[1]) AmmoText2[1]->SetEnabled(false);
      }
    }
  }
  CacheSounds();
  CacheShading();
  muzzleRenderer_ = muzzleFlash ? muzzleFlash->gameObject()->GetComponent<engine::MeshRenderer>() : nullptr;
  muzzleLight_ = muzzleLightObj ? muzzleLightObj->GetComponent<engine::Light>() : nullptr;
  started_ = true;
  if (unarmed) return;

  if (IsMelee()) {
    bulletsLeft = bulletsPerClip;
  } else {
    if (muzzleRenderer_) {
      muzzleRenderer_->SetEnabled(false);
      if (muzzleRenderer_->material().HasProperty("_TintColor"))
        muzzleFlashColor = muzzleRenderer_->material().GetColor("_TintColor");
    }
    if (muzzleLight_) muzzleLight_->SetEnabled(false);
    bulletsLeft = engine::Clamp(bulletsLeft, 0, bulletsPerClip);
  }
  ResetMuzzleFlashReduction();
  liquidMask = bulletMask & ~LayerBit(kWaterLayer);
  shootStartTime = -1;
  shotSpreadAmt = shotSpread;
  gunAngles = gunAnglesTarget;
  transform()->SetLocalEulerAngles(gunAngles);
  if (weaponMesh) initialRollAngle = weaponMesh->transform()->localEulerAngles().z;
  SetClipSpeeds();
  initialSilentShots = silentShots;
  ammo = engine::Clamp(ammo, 0, maxAmmo);
  bulletsToReload = engine::Clamp(bulletsToReload, 0, bulletsPerClip);
  recoveryTimeAmt = PistolSprintAnim ? 0.2f : 0.4f;
}

void WeaponBehavior::InitializeWeapon() {
  CacheRig();
  CacheSounds();
  if (engine::AudioSource* f = firefx.get()) {
    f->spatialBlend = 0;
    f->panStereo = 0;
  }
  if (autoFireAsource2) autoFireAsource2->clip = fireSnd;
  CancelWeaponPull();
  firingPauseMinimumTime = fireRate;
  if (!unarmed && !doReload && !nonReloadWeapon && ammo <= 0) Write(rig_.movement, &FPSRigidBodyWalker::hideWeapon, true);
  if (useLight) {
    if (lightConeMesh) lightConeMesh->SetEnabled(lightOn);
    if (spot) spot->SetEnabled(lightOn);
    if (point) point->SetEnabled(lightOn);
  }
  if (unarmed || (ammo <= 0 && !doReload && !(meleeSwingDelay > 0)) || Time::timeSinceLevelLoad() <= 2 ||
      !holder_ || !holder_->switching)
    return;
  StopRoutine("Reload");
  SetReloading(false);
  startTime = Time::time();
  gunAngles = gunAnglesTarget;
  transform()->SetLocalEulerAngles(gunAngles);
  Animation* w = WeaponAnimationComponent.get();
  if (w && (fireOnRelease || IsOneByOne())) {
    w->playAutomatically = true;
    JumpToEnd(w, "Ready");
    JumpToEnd(w, "Fire");
  }
  if (isOffhandThrow) {
    isOffhandThrow = false;
    readyTimeAmt = readyTime * offhandThrowReadyMod;
    return;
  }
  readyTimeAmt = readyTime;
  PlayOnce(otherfx.get(), readySnd);
  if (!holder_->offhandThrowActive) PlayClip(w, "Ready", readyAnimSpeed, 0.35f);
}

void WeaponBehavior::CancelWeaponPull() {
  pullAnimState = releaseAnimState = fireOnReleaseState = false;
  fireHoldTimer = fireHoldMult = 0;
}

void WeaponBehavior::reloadddd() { PlayClip(WeaponAnimationComponent.get(), "Reload", reloadAnimSpeed, 0.35f); }

// ---------------------------------------------------------------------------------------
// Every frame

void WeaponBehavior::Update() {
  holder_ = holderRef_.get();
  // Only a weapon under the player's holder is held: one anywhere else (a loadout entry of
  // the level controller, a pick-up) must not read the fire input or kick the camera.
  if (!started_ || !holder_) return;
  const float ts = Time::timeScale();
  const float dt = Time::deltaTime();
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
    if (!doReload && !nonReloadWeapon && ammo < 1) Write(rig_.movement, &FPSRigidBodyWalker::hideWeapon, true);
    UpdateShading();
    if (!shotOrigin && muzzleFlash) muzzleFlash->SetLocalEulerAngles(Vector3(0));
    UpdateAmmoDisplay();
    if (!unarmed && hp >= 1) {
      lastReload = Time::time() < reloadLastStartTime + reloadLastTime;
      AutoReloadAndCancel();
      DecideCanShoot();
      EmptyClick();
      FireModeInput();
      if (Time::time() - shootStartTime > fireRate + 0.2f) bulletsJustFired = 0;
    }
    if (!unarmed) SprintPose();
  }
  UpdateSourcePitch();
  if (ts <= 0) return;
  if (!unarmed && hp > 0) {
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
  if (hp < 1 && !unarmed) DeadPlayer();
  SmoothGunAngles();
  Flashlight();
}

void WeaponBehavior::UpdateThirdPersonScale() {
  if (!weaponMesh || !AnimationComponent) return;
  const bool tp = ThirdPerson();
  if (tp && !thirdpersonState) {
    weaponMesh->transform()->SetLocalScale(Vector3(0.001f));
    thirdpersonState = true;
  } else if (!tp && thirdpersonState) {
    weaponMesh->transform()->SetLocalScale(initialWeaponMeshScale);
    thirdpersonState = false;
  }
}

void WeaponBehavior::UpdateShading() {
  const float now = Time::time();
  const float k = Time::smoothDeltaTime() * 5;
  const engine::Color white(1, 1, 1, 1);
  if (shadeWeapon) {
    engine::GameObject* sun = holder_ ? holder_->sunLightObj.get() : nullptr;
    if (sun && now > lastUpdate + updateInterval) {
      lastUpdate = now;
      engine::Transform* cam = Camera();
      litPos = cam->position() - cam->up() * 0.25f;
      if (!manualShadingMode) shaded = engine::Physics::Linecast(litPos, sun->transform()->position(), bulletMask);
    }
    if (shaded && smoothedColor.x > shadeColor.x) smoothedColor = engine::Lerp(smoothedColor, shadeColor, k);
    else if (!shaded) smoothedColor = engine::Lerp(smoothedColor, white, k);
  } else {
    smoothedColor = engine::Lerp(smoothedColor, white, k);
    shaded = false;
  }
  for (const auto& r : materialList)
    if (engine::MeshRenderer* m = r.get()) m->material().SetColor("_Color", smoothedColor);
}

void WeaponBehavior::UpdateAmmoDisplay() {
  if (secondpistol) return;
  auto write = [this](AmmoText* t) {
    if (!t) return;
    t->ammoGui = bulletsLeft;
    t->ammoGui2 = ammo;
    if (IsMelee() || unarmed) {
      t->horizontalOffsetAmt = t->verticalOffsetAmt = 5;
    } else {
      t->horizontalOffsetAmt = t->horizontalOffset;
      t->verticalOffsetAmt = t->verticalOffset;
      t->showMags = doReload;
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
  f.fireHold = Input::GetButton("Fire");
  f.firePress = Input::GetButtonDown("Fire");
  f.reloadPress = Input::GetButtonDown("Reload");
  f.fireModePress = Input::GetButtonDown("Fire Mode");
  f.meleePress = Input::GetButtonDown("Melee Attack") || Input::GetButtonDown("Melee");
  f.grenadeHold = Input::GetButton("Throw Grenade");
  f.flashlightPress = Input::GetButtonDown("Toggle Flashlight");
  f.zoomPress = Input::GetButtonDown("Zoom");
  return f;
}

void WeaponBehavior::StartReload() {
  StopRoutine("Reload");
  StartRoutine("Reload", Reload());
}

void WeaponBehavior::AutoReloadAndCancel() {
  if (!doReload || meleeActive) return;
  const float now = Time::time();
  const bool hide = Read(rig_.movement, &FPSRigidBodyWalker::hideWeapon, false);
  const bool sprintReload = Read(rig_.movement, &FPSRigidBodyWalker::sprintReload, false);
  const bool busySprinting = Sprinting() && !sprintReload && !in_.fireHold && !Read(rig_.movement, &FPSRigidBodyWalker::cancelSprint, false) &&
                             Read(rig_.movement, &FPSRigidBodyWalker::moving, false);
  if (!busySprinting) {
    if (in_.fireHold && IsOneByOne() && bulletsToReload * 2 <= bulletsReloaded && reloadEndTime + reloadTime < now) {
      CancelReload();  // a loader breaks off to fire once it holds two load steps
    } else if (!hide) {
      const bool switching = holder_ && holder_->switching;
      if (bulletsLeft < 1 && now - shootStartTime > fireRate && (canShoot || sprintReload) && ammo > 0 &&
          !reloading_ && !switching && now > startTime + readyTimeAmt) {
        StartReload();
        Animation* w = WeaponAnimationComponent.get();
        if (AnimationState* r = w && !IsOneByOne() ? w->state("Reload") : nullptr) r->speed = reloadAnimSpeed;
        if (AnimationState* r = w ? w->state("Ready") : nullptr) r->speed = readyAnimSpeed;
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
    reloadStartTime = reloadEndTime = reloadLastStartTime = kCleared;
    PlayClip(w, "Neutral", 1.5f, 0.35f, false);
  }
  for (const char* clip : kCameraReloadClips) JumpToEnd(CameraAnimationComponent.get(), clip);
  if (!IsOneByOne() && now > reloadStartTime + reloadTime * 0.5f && !sprintReloadState) {
    // Past half-way the reload counts as done.
    bulletsNeeded = bulletsPerClip - bulletsLeft;
    Magazine::Fill(bulletsLeft, ammo, bulletsPerClip);
    sprintReloadState = true;
  } else {
    if (otherfx) {
      otherfx->Stop();
      otherfx->clip = nullptr;
    }
    if (!IsOneByOne()) PlayClip(w, "Reload", -1.5f * reloadAnimSpeed, 0.35f, false);
  }
}

void WeaponBehavior::LeaveSprintState() {
  if (!sprintState) {
    recoveryTime = Time::time();
    sprintState = true;
  }
  canShoot = true;
}

void WeaponBehavior::DecideCanShoot() {
  const bool zoomed = Read(rig_.vitals, &FPSPlayer::zoomed, false);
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
  if (hideAnimState) {
    if (Animation* w = WeaponAnimationComponent.get()) {
      w->CrossFade("Ready", 0.001f, engine::PlayMode::StopAll);
      JumpToEnd(w, "Ready");
    }
    hideAnimState = false;
  }
  Write(rig_.aiming, &Ironsights::climbMove, 0.0f);
  const SprintState s = SprintStateNow(zoomed);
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
  if (cantFireState && canShoot && bulletsLeft < 1 && doReload && ammo < 1 && !meleeIfNoAmmo &&
      SprintClipTime(AnimationComponent.get(), PistolSprintAnim) < 0.35f) {
    PlayOnce(otherfx.get(), noammoSnd);
    shooting = false;
    cantFireState = false;
  }
}

void WeaponBehavior::FireModeInput() {
  if (!in_.fireModePress && !in_.xboxDpadUpPress) {
    fireModeState = true;
    return;
  }
  if (!fireModeState || !canShoot || reloading_ || SprintClipTime(AnimationComponent.get(), PistolSprintAnim) >= 0.35f)
    return;
  burstState = false;
  burstShotsFired = 0;
  doReleaseFire = false;
  if (!fireModeSelectable) return;
  if (semiAuto) {
    semiAuto = false;
    muzzleFlashReduction = projectileCount > 1 ? 2.0f : 6.5f;
    if (burstAndAuto) burstFire = true;
  } else {
    if (burstAndAuto && burstFire) burstFire = false;
    else semiAuto = true;
    muzzleFlashReduction = projectileCount > 1 ? 2.0f : 3.5f;
  }
  fireModeState = false;
  PlayOnce(otherfx.get(), noammoSnd);  // the switch click
}

void WeaponBehavior::SprintPose() {
  Animation* a = AnimationComponent.get();
  const char* clip = PistolSprintAnim ? "PistolSprinting" : "RifleSprinting";
  AnimationState* p = a ? a->state(clip) : nullptr;
  const float now = Time::time();
  const bool rest = canShoot || Read(rig_.movement, &FPSRigidBodyWalker::hideWeapon, false) || Read(rig_.movement, &FPSRigidBodyWalker::crouched, false) ||
                    (Read(rig_.movement, &FPSRigidBodyWalker::midPos, 0.89f) < Read(rig_.movement, &FPSRigidBodyWalker::standingCamHeight, 0.89f) && Read(rig_.movement, &FPSRigidBodyWalker::proneRisen, false)) ||
                    reloading_ || Read(rig_.movement, &FPSRigidBodyWalker::cancelSprint, false) || !Read(rig_.movement, &FPSRigidBodyWalker::moving, false);
  if (rest) {
    if (!sprintAnimState) return;
    if (holder_) holder_->sprintSwitchTime = now;
    if (p) {
      if (p->normalizedTime() > 1) p->SetNormalizedTime(1);
      p->speed = PistolSprintAnim ? -4.0f : -2.0f;
      a->CrossFade(clip, 0.35f);
    }
    sprintAnimState = false;
    return;
  }
  if (sprintAnimState) return;
  if (holder_) holder_->sprintSwitchTime = now;
  if (p) {
    if (p->normalizedTime() < 0) p->SetNormalizedTime(0);
    p->speed = PistolSprintAnim ? 4.0f : 2.0f;
    a->CrossFade(clip, 0.35f);
  }
  sprintAnimState = true;
  if (holder_ && holder_->switching && reloading_)
    if (Animation* w = WeaponAnimationComponent.get()) w->CrossFade("Reload", 0.35f);
}

void WeaponBehavior::UpdateSourcePitch() {
  const float ts = Time::timeScale();
  if (otherfx) otherfx->pitch = ts;
  if (firefx) {
    firefx->pitch = firePitch * ts;
    if (autoFireAsource1) autoFireAsource1->pitch = firefx->pitch;
    if (autoFireAsource2) autoFireAsource2->pitch = firefx->pitch;
  }
}

void WeaponBehavior::FadeMuzzleFlash() {
  const float dt = Time::deltaTime();
  const bool tp = ThirdPerson();
  engine::MeshRenderer* r = muzzleRenderer_.get();
  if (!muzzleFlash || tp) {
    if (r) r->SetEnabled(false);
  } else if (r && r->enabled() && muzzleFlashColor.w > 0) {
    muzzleFlashColor.w = std::max(0.0f, muzzleFlashColor.w - muzzleFlashReduction * dt);
    r->material().SetColor("_TintColor", muzzleFlashColor);
    if (muzzleFlashColor.w <= 0) r->SetEnabled(false);
  }
  engine::Light* l = muzzleLight_.get();
  if (tp || !l || !l->enabled() || l->intensity <= 0) return;
  if (Time::time() - shootStartTime > muzzleLightDelay) {
    l->intensity = std::max(0.0f, l->intensity - muzzleLightReduction * dt);
    if (l->intensity <= 0) l->SetEnabled(false);
  }
}

void WeaponBehavior::ManualReload() {
  if (in_.reloadPress && !reloading_ && ammo > 0 && doReload && bulletsLeft < bulletsPerClip &&
      Time::time() - shootStartTime > fireRate && !in_.fireHold) {
    sprintReloadState = true;
    StartReload();
  }
}

void WeaponBehavior::PullAndRelease() {
  if (!fireOnRelease || ammo <= 0 || meleeActive || (holder_ && holder_->displayingGrenade) ||
      Read(rig_.movement, &FPSRigidBodyWalker::holdingObject, false))
    return;
  const float now = Time::time();
  const bool throwActive = holder_ && holder_->offhandThrowActive;
  const bool grenadeWeapon = holder_ && holder_->grenadeWeapon == weaponNumber;
  const bool pulling = ((in_.fireHold && !throwActive) || (grenadeWeapon && holder_->pullGrenadeState)) &&
                       now - shootStartTime > fireRate && now > releaseTimer + releaseTime;
  Animation* w = WeaponAnimationComponent.get();
  Animation* cam = CameraAnimationComponent.get();
  if (pulling) {
    if (fireHoldTimer < maxHoldTime) {
      fireHoldTimer += Time::deltaTime();
      fireHoldMult = fireHoldTimer / maxHoldTime;
    }
    if (!pullAnimState && !releaseAnimState) {
      if (AnimationState* pull = w ? w->state("Pull") : nullptr) {
        pull->layer = 1;
        PlayClip(w, "Pull", PullAnimSpeed * (throwActive ? 1.25f : 1.0f), 0.35f);
      }
      if (doCamPullAnim1) PlayClip(cam, "CameraMeleeSwingRight", CamPullAnim1speed, 0.35f);
      if (doCamPullAnim2) PlayClip(cam, "CameraSwitch", CamPullAnim2speed, 0.1f);
      if (pullSnd) PlayOnce(otherfx.get(), pullSnd);
      pullTimer = now;
      pullAnimState = releaseAnimState = fireOnReleaseState = true;
      doReleaseFire = false;
    }
    if (grenadeWeapon && holder_->pullGrenadeState && !in_.grenadeHold) holder_->pullGrenadeState = false;
  } else if (fireOnReleaseState && now > pullTimer + pullTime && now > startTime + readyTimeAmt) {
    pullAnimState = false;
    releaseTimer = now;
    const bool magazineReload = reloading_ && !IsOneByOne();
    if (!magazineReload) {
      if (AnimationState* fire = w ? w->state("Fire") : nullptr) {
        fire->time = 0;
        fire->layer = 1;
        w->Rewind("Fire");
        fire->speed = fireAnimSpeed;
        w->CrossFade("Fire", 0.15f, engine::PlayMode::StopAll);
      }
      if (doCamReleaseAnim1) PlayClip(cam, "CameraMeleeSwingRight", CamReleaseAnim1speed, 0.35f);
      if (doCamReleaseAnim2) PlayClip(cam, "CameraSwitch", CamReleaseAnim2speed, 0.1f);
    }
    fireOnReleaseState = false;
  }
  if (!fireOnReleaseState && now > releaseTimer + releaseTime && releaseAnimState) {
    if (!reloading_) doReleaseFire = true;
    if (otherfx) otherfx->Stop();
    releaseAnimState = false;
    if (throwActive && grenadeWeapon) holder_->grenadeThrownState = true;
  }
}

void WeaponBehavior::OffhandMelee() {
  if (!offhandMeleeAttack || Read(rig_.movement, &FPSRigidBodyWalker::holdingObject, false) ||
      !(Read(rig_.look, &SmoothMouseLook::inputY, 0.0f) > -70 || allowDownwardMelee))
    return;
  const float now = Time::time();
  const bool pressed =
      in_.meleePress || (in_.firePress && meleeIfNoAmmo && !IsMelee() && ammo == 0 && bulletsLeft == 0);
  const bool throwActive = holder_ && holder_->offhandThrowActive;
  if (pressed && !meleeActive && now - shootStartTime > fireRate && now > lastMeleeTime + meleeAttackTime &&
      !throwActive && fireHoldMult == 0 && now > startTime + readyTimeAmt &&
      (!Read(rig_.movement, &FPSRigidBodyWalker::prone, false) || !Read(rig_.movement, &FPSRigidBodyWalker::moving, false)) && !burstState) {
    meleeActive = true;
    lastMeleeTime = now;
    meleeBlendState = true;
    lastFireTime = nextFireTime = 0;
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
  if (meleeActive && now > lastMeleeTime + meleeAttackTime) {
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
  if (!in_.fireHold && !fireOnRelease) {
    semiState = false;
    burstHold = false;
    return;
  }
  const bool blocked = fireOnRelease ? (!doReleaseFire || waterFireState) : meleeActive;
  if (blocked) {
    semiState = false;
    burstHold = false;
    return;
  }
  if (semiAuto) {
    if (!semiState) {
      Fire();
      semiState = true;
    }
  } else if (burstFire) {
    if (!burstState && !burstHold) {
      burstState = true;
      if (burstShotsFired < burstShots) burstHold = true;
    }
  } else {
    Fire();
  }
}

void WeaponBehavior::BurstRun() {
  if (!burstState || !burstFire) return;
  const float now = Time::time();
  if (!canShoot || reloading_ || (holder_ && holder_->switching) ||
      SprintClipTime(AnimationComponent.get(), PistolSprintAnim) > 0.35f || now < startTime + readyTimeAmt) {
    burstState = false;
    burstShotsFired = 0;
    return;
  }
  if (burstShotsFired < burstShots) {
    Fire();
  } else {
    burstState = false;
    burstShotsFired = 0;
  }
}

void WeaponBehavior::DeadPlayer() {
  Animation* w = WeaponAnimationComponent.get();
  if (doReleaseFire) {
    if (w) w->Stop("Pull");
    if (holder_) holder_->offhandThrowActive = false;
  }
  if (w) w->Stop("Fire");
}

void WeaponBehavior::SmoothGunAngles() {
  const float sdt = Time::smoothDeltaTime();
  if (sdt <= 0 || unarmed) return;
  gunAngles.x = engine::SmoothDampAngle(gunAngles.x, gunAnglesTarget.x, gunAngleVel.x, 0.14f, sdt);
  gunAngles.y = engine::SmoothDampAngle(gunAngles.y, gunAnglesTarget.y, gunAngleVel.y, 0.14f, sdt);
  gunAngles.z = engine::SmoothDampAngle(gunAngles.z, gunAnglesTarget.z, gunAngleVel.z, 0.14f, sdt);
  transform()->SetLocalEulerAngles(gunAngles);
}

void WeaponBehavior::Flashlight() {
  if (!useLight) return;
  if (spot && lightBaseObj) {
    engine::Quaternion r = lightBaseObj->rotation();
    if (flipLightFacing) r = engine::AngleAxis(180, Vector3(0, 1, 0)) * r;
    spot->transform()->SetRotation(r);
  }
  if (in_.flashlightPress || (in_.zoomPress && useZoomSwitch)) {
    PlayOnce(otherfx.get(), noammoSnd);
    lightOn = !lightOn;
    if (lightConeMesh) lightConeMesh->SetEnabled(lightOn);
    if (spot) spot->SetEnabled(lightOn);
    if (point) point->SetEnabled(lightOn);
  }
}

// ---------------------------------------------------------------------------------------
// Reload

engine::Routine WeaponBehavior::Reload() {
  if (meleeActive) co_return;
  if (secondpistol) {
    // A full magazine, never more: adding a whole magazine on top of a partly full one made
    // the missing count below negative and grew the reserve.
    bulletsLeft = bulletsPerClip;
    if (secondweapon)
      if (auto* other = secondweapon->GetComponent<WeaponBehavior>()) other->reloadddd();
  }
  const bool sprintBlocked = Sprinting() && (std::fabs(horizontal) > 0.75f || std::fabs(vertical) > 0.75f) &&
                             !Read(rig_.movement, &FPSRigidBodyWalker::cancelSprint, false) && !Read(rig_.movement, &FPSRigidBodyWalker::sprintReload, false);
  if (Time::timeSinceLevelLoad() <= 2 || sprintBlocked || Read(rig_.movement, &FPSRigidBodyWalker::hideWeapon, false) || ammo <= 0) co_return;
  Write(rig_.vitals, &FPSPlayer::zoomed, false);
  if (!IsOneByOne() && !rpg) {
    PlayOnce(otherfx.get(), reloadSnd);
    const char* camClip = PistolSprintAnim                                        ? "CameraReloadPistol"
                          : (weaponNumber == 5 || weaponNumber == 6 || weaponNumber == 7) ? "CameraReloadAK47"
                                                                                  : "CameraReloadMP5";
    PlayClip(CameraAnimationComponent.get(), camClip, 1, 0.35f);
    PlayClip(WeaponAnimationComponent.get(), "Reload", reloadAnimSpeed, 0.35f);
  }
  SetReloading(true);
  reloadStartTime = Time::time();
  burstState = false;
  burstShotsFired = 0;
  if (!IsOneByOne() || bulletsReloaded > 0) co_await engine::Wait(reloadTime);

  const int n = bulletsNeeded = bulletsPerClip - bulletsLeft;
  if (!IsOneByOne()) {
    SetReloading(false);
    Magazine::Fill(bulletsLeft, ammo, bulletsPerClip);
    co_return;
  }

  // One load step: the step, or what the magazine still takes; counted only when the reserve
  // had it all.
  const int s = bulletsToReload;
  const int want = std::min(n, s);
  if (Magazine::Load(bulletsLeft, ammo, want) == want) bulletsReloaded += s;
  if (n <= 0) {
    SetReloading(false);
    bulletsReloaded = 0;
    co_return;
  }
  StartRoutine("Reload", Reload());  // the next load step: runs up to its wait now
  Animation* w = WeaponAnimationComponent.get();
  AnimationState* reload = w ? w->state("Reload") : nullptr;
  engine::AudioSource* fx = otherfx.get();
  if (s < n && ammo > 0) {
    if (fx) fx->clip = reloadSnd;
    if (reload) reload->speed = shellRldAnimSpeed;
  } else {
    if (fx) fx->clip = reloadLastSnd;
    if (reload) reload->speed = 1;
    reloadLastStartTime = Time::time();
    SetReloading(false);
  }
  if (fx) {
    fx->volume = 1;
    fx->pitch = Random::Range(0.95f * Time::timeScale(), Time::timeScale());
    if (fx->clip) fx->PlayOneShot(fx->clip, 1);
  }
  if (reload) {
    w->Rewind("Reload");
    w->CrossFade("Reload", 0.35f);
  }
  PlayClip(CameraAnimationComponent.get(), "CameraReloadSingle", 1, 0.35f);
  reloadEndTime = Time::time();
}

bool WeaponBehavior::CheckForReload() {
  if (reloading_ || ammo <= 0 || !doReload || bulletsLeft >= bulletsPerClip ||
      Time::time() - shootStartTime <= fireRate || PlayerInput().fireHold)
    return false;
  sprintReloadState = true;
  StartReload();
  return true;
}

// ---------------------------------------------------------------------------------------
// Spread, recoil, roll

Vector3 WeaponBehavior::SprayDirection() {
  const bool selectableSemi = fireModeSelectable && semiAuto;
  float base;
  if (Read(rig_.vitals, &FPSPlayer::zoomed, false) && !IsMelee()) base = selectableSemi ? shotSpread / 5 : shotSpread / 3;
  else base = selectableSemi ? shotSpread * 0.5f : shotSpread;
  shotSpreadAmt = Read(rig_.movement, &FPSRigidBodyWalker::crouched, false) ? base * 0.75f : base;
  float g = 1;
  if (useRecoilIncrease) {
    g = bulletsJustFired <= shotsBeforeRecoil
            ? 1.2f
            : std::pow(static_cast<float>(bulletsJustFired + 1 - shotsBeforeRecoil), 1.2f / aimDirRecoilIncrease);
  }
  const float r1 = Random::value(), r2 = Random::value();
  const Vector3 local(g * shotSpreadAmt * (1 - 2 * r1), g * shotSpreadAmt * (1 - 2 * r2), 1);
  return transform()->TransformDirection(local);
}

void WeaponBehavior::WeaponKick() {
  if (ThirdPerson()) return;
  const bool prone = Read(rig_.movement, &FPSRigidBodyWalker::prone, false);
  if ((Read(rig_.vitals, &FPSPlayer::zoomed, false) || prone) && !IsMelee()) {
    kickUpAmt = kickUp;
    kickSideAmt = kickSide;
    kickRollAmt = kickRoll;
  } else {
    kickRollAmt = kickRoll * 0.5f;
    const float a = Read(rig_.movement, &FPSRigidBodyWalker::crouched, false) && (horizontal != 0 || vertical != 0) ? 2.75f : 1.75f;
    kickUpAmt = kickUp * a;
    kickSideAmt = kickSide * a;
  }
  const float side = Random::Range(-2 * kickSideAmt, 2 * kickSideAmt);
  const float up = Random::Range(1.5f * kickUpAmt, 2 * kickUpAmt);
  engine::Transform* cam = Camera();
  if (cam != transform()) {
    kickRotation = engine::Euler(cam->localEulerAngles() - Vector3(up, side, 0));
    cam->SetLocalRotation(engine::Slerp(cam->localRotation(), kickRotation, 0.1f));
  }
  if (!useViewClimb || Read(rig_.look, &SmoothMouseLook::dzAiming, false)) return;
  float e = 1;
  if (useRecoilIncrease) {
    if (prone) e = 0.5f;
    else if (bulletsJustFired <= shotsBeforeRecoil) e = 1.2f;
    else e = std::pow(static_cast<float>(bulletsJustFired + 1 - shotsBeforeRecoil), 1.2f / viewKickIncrease);
  }
  SmoothMouseLook* look = rig_.look.get();
  if (!look) return;
  if (viewClimbUp > 0) look->recoilY += (useRecoilIncrease ? e / 6 : 1.0f) * up * 0.125f * viewClimbUp;
  if (viewClimbSide > 0 || viewClimbRight > 0)
    look->recoilX += (useRecoilIncrease ? e * 0.5f : 1.0f) * (side * 0.25f * viewClimbSide + viewClimbRight);
}

void WeaponBehavior::LateUpdate() {
  const float ts = Time::timeScale(), dt = Time::deltaTime(), sdt = Time::smoothDeltaTime();
  if (!started_ || !holderRef_ || !doWeaponRoll || ts <= 0 || dt <= 0 || !weaponMesh) return;
  const bool zoomed = Read(rig_.vitals, &FPSPlayer::zoomed, false);
  const bool canBackstab = Read(rig_.vitals, &FPSPlayer::canBackstab, false);
  if (Read(rig_.movement, &FPSRigidBodyWalker::canRun, false)) rollBobAmt = sprintRollBob;
  else if (!zoomed || reloading_ || IsMelee()) rollBobAmt = walkRollBob;
  else rollBobAmt = zoomRollBob;
  rollSmoothSpeedAmt = IsMelee() && zoomed ? 0.2f : rollSmoothSpeed;
  if (Time::time() - shootStartTime < fireRate) weapRollAmt = 0;
  else if (zoomIsBlock && zoomed) weapRollAmt = canBackstab ? backstabRoll : blockRoll;
  else weapRollAmt = canBackstab ? backstabRoll : 0;
  strafeSmoothed = engine::Lerp(strafeSmoothed, Read(rig_.movement, &FPSRigidBodyWalker::inputX, 0.0f), sdt * 7);

  engine::Transform* model = weaponMesh->transform();
  // From the model's roll to the neutral roll, so that turning by rollRot leads back to it.
  rollNeutralAngle = engine::DeltaAngle(model->localEulerAngles().z, initialRollAngle + weapRollAmt);
  const float k = sdt * 60;
  float target = k * rollNeutralAngle * rollSmoothSpeedAmt;
  if (!zoomed || zoomIsBlock) {
    const float dampOrg = 0;  // the horizontal head-bob is not part of the rig yet
    target += k * Read(rig_.aiming, &Ironsights::side, 0.0f) * rollSwayAmt - k * strafeSmoothed * strafeRoll + k * (dampOrg * -2.5f * rollBobAmt);
  } else {
    model->SetLocalPosition(engine::MoveTowards(model->localPosition(), weaponMeshInitalPos, sdt * 0.05f));
  }
  rollRot = engine::SmoothDampAngle(rollRot, target, rollVel, sdt, sdt);
  engine::Transform* axis = muzzleFlash ? muzzleFlash.get() : shotOrigin.get();
  if (axis) model->RotateAround(axis->position(), axis->forward(), rollRot);
}

}  // namespace game
