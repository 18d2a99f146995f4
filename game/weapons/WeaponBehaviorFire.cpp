// Firing of WeaponBehavior: the gate on the audio clock, the shot sequence for rays,
// pellets, swings and projectiles, the hit resolution by layer, muzzle flash and shells.
#include <cmath>

#include "engine/anim/Animation.h"
#include "engine/audio/AudioSource.h"
#include "engine/runtime/Game.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "game/combat/Hit.h"
#include "game/combat/HitRouting.h"
#include "game/combat/Layers.h"
#include "game/player/CameraControl.h"
#include "game/player/FPSPlayer.h"
#include "game/player/FPSRigidBodyWalker.h"
#include "game/player/Ironsights.h"
#include "game/player/SmoothMouseLook.h"
#include "game/player/WeaponPivot.h"
#include "game/weapons/ArrowObject.h"
#include "game/weapons/GrenadeObject.h"
#include "game/weapons/PlayerWeapons.h"
#include "game/weapons/ShellEjection.h"
#include "game/weapons/VarnObjectPool.h"
#include "game/weapons/WeaponBehavior.h"
#include "game/weapons/WeaponEffects.h"
#include "game/weapons/WeaponRules.h"

namespace game {

using engine::Animation;
using engine::Physics;
using engine::RaycastHit;
using engine::Random;
using engine::Time;
using engine::Vector3;

namespace {
// A kept link stays good while its component lives on an active object (what the scene
// search would accept); otherwise the scene is searched again, at most once a frame, so a
// scene without effects does not pay a scan for every pellet.
template <typename T>
T* Cached(engine::Ref<T>& slot, std::uint64_t& searchedFrame, engine::Game& game) {
  // get() gives null for an empty link, and an inactive object fails the test below, so both cases
  // go on to the search.
  T* c = slot.get();
  if (c && c->gameObject()->activeInHierarchy()) return c;
  const std::uint64_t frame = Time::frameCount();
  // The frame is stored one higher than it is, so a slot holding 0 never matches, not even in
  // frame 0. A second call in the frame of a search that found nothing gets null at once.
  if (searchedFrame == frame + 1) return nullptr;
  searchedFrame = frame + 1;
  c = game.FindObjectOfType<T>();
  // The result is stored even when it is null, which drops a link to an inactive object instead of
  // testing it again.
  slot = c;
  return c;
}
}  // namespace

WeaponEffects* WeaponBehavior::Effects() { return Cached(effects_, effectsSearched_, game()); }
VarnObjectPool* WeaponBehavior::Pool() { return Cached(pool_, poolSearched_, game()); }

// Null means either that there is no active pool or that the pool gave no object; callers treat
// both as nothing to spawn.
engine::GameObject* WeaponBehavior::SpawnFromPool(int index, const Vector3& pos, const engine::Quaternion& rot) {
  VarnObjectPool* pool = Pool();
  return pool ? pool->SpawnPooledObj(index, pos, rot) : nullptr;
}

// ---------------------------------------------------------------------------------------
// The gate

void WeaponBehavior::Fire() {
  // Fire may be called while a shot is not yet possible: each check below simply returns, and the
  // clocks, sounds and routines are touched after the last one has passed. The dry click under
  // water is the one effect of a refused call.
  const float now = Time::time();
  // With doReload the loaded rounds count, without it the ammo count does. A semi-automatic weapon
  // also stops here while semiState is set. An off-hand blow (meleeActive) needs no rounds and
  // skips all three tests.
  if (!meleeActive && ((magazine.bulletsLeft <= 0 && magazine.doReload) || (!magazine.doReload && magazine.ammo <= 0) ||
                       (fireMode.semiAuto && semiState)))
    return;
  if (Read(rig_.camera, &CameraControl::rotating, false)) return;
  // While the breath is held, a gun fires just when it is marked fireableUnderwater and is not
  // lowered for swimming; an off-hand blow still passes.
  if (Read(rig_.movement, &FPSRigidBodyWalker::holdingBreath, false) && !meleeActive &&
      !(firing.fireableUnderwater && !Read(rig_.movement, &FPSRigidBodyWalker::lowerGunForSwim, false))) {
    // cantFireState works as a latch: the click plays once and further calls stay silent until the
    // flag is set again.
    if (cantFireState) {
      PlayOnce(otherfx.get(), firing.noammoSnd);
      cantFireState = false;
      waterFireState = true;
    }
    return;
  }
  // A weapon that loads its whole clip in one step counts as full here. Such a weapon cannot shoot
  // during a reload, while one that loads in smaller steps may break it off. With bulletsToReload
  // 1, one loaded round gives 1 * 2 > 1 and refuses, two give 2 > 2, which is false, and the time
  // test then decides.
  const bool full = magazine.bulletsPerClip == magazine.bulletsToReload;
  if ((!full || reloading_) && !meleeActive && (magazine.doReload || magazine.ammo <= 0)) {
    if (reloading_) {
      // A loader may break off its reload for one shot once it holds two load steps and a
      // load time has passed since the last load.
      if (full || magazine.bulletsToReload * 2 > magazine.bulletsLeft || !(now > reloadEndTime + reload.reloadTime))
        return;
    } else if (magazine.bulletsLeft <= 0) {
      return;
    }
  }
  const bool switching = holder_ && holder_->switching;
  // A release shot and an off-hand blow pass this test and the recovery test even when canShoot is
  // false or the weapon is switching. The ready time after them binds every kind of attack.
  if (!((canShoot && !switching) || doReleaseFire || meleeActive)) return;
  if (!(recoveryTime + recoveryTimeAmt < now || doReleaseFire || meleeActive)) return;
  if (!(now > startTime + readyTimeAmt)) return;
  // The audio clock is asked last, when nothing else can refuse the shot, because the lines below
  // use up the due time it has accepted.
  if (!GateAllowsShot(now)) return;

  firing.firePitch = Random::Range(0.96f, 1.0f);
  if (meleeActive) {
    if (firefx && melee.meleeSnd) firefx->PlayOneShot(melee.meleeSnd, firing.fireVol);
    firing.silentShots = true;
  } else {
    // The audio clock does not follow the game's time scale, so in slow motion the sound starts at
    // once. At normal speed it is scheduled for the exact due time, which is why this call stands
    // before nextFireTime is moved on.
    if (Time::timeScale() != 1) {
      if (firefx && firing.fireSnd) firefx->PlayOneShot(firing.fireSnd, firing.fireVol);
    } else {
      PlayerAltAutoFireSources(nextFireTime);
    }
    // An off-hand blow forces silentShots to true, so an ordinary shot has to put the weapon's own
    // setting back.
    firing.silentShots = initialSilentShots;
  }
  lastFireTime = nextFireTime;
  // The rate is added to the due time and not to the current time, so a late frame does not
  // stretch the cadence. With 10.0 due and a rate of 0.1, a shot taken at 10.03 still leaves 10.1
  // as the next due time.
  nextFireTime += firing.fireRate;
  // A shot ends the step-by-step load, so its progress starts over. With reloadEndTime at -16 and
  // a load time of 2, the limit tested above becomes -14, which a clock of zero or more has
  // already passed.
  if (IsOneByOne()) {
    bulletsReloaded = 0;
    reloadStartTime = reloadEndTime = reloadLastStartTime = -16;
  }
  // One shot sequence runs at a time. Stopping the old one also drops a swing that is still
  // waiting for its delay and has not struck yet.
  StopRoutine("FireOneShot");
  StartRoutine("FireOneShot", FireOneShot());
  if (model.minigun)
    if (auto* a = model.minigun->GetComponent<Animation>()) a->Play("MG_Weapon_Shooting");
  if (model.rpg) {
    if (engine::Transform* p = model.rpg->transform()->parent())
      if (auto* a = p->gameObject()->GetComponent<Animation>()) a->Play("rpgIddle");
    PlayClip(CameraAnimationComponent.get(), "CameraMeleeSwingRight", 1.7f, 0.35f);
    StartRoutine("delayrocket", delayrocket());
  }
  // A stopped routine runs no further and cannot clear its own flag, so the reloading state is
  // reset here together with the reload sound.
  StopRoutine("Reload");
  SetReloading(false);
  if (otherfx) otherfx->clip = nullptr;
  // Flash, shell and the fired count belong to gunshots; melee weapons and off-hand blows leave
  // them alone.
  if (!IsMelee() && !meleeActive) {
    if (!ThirdPerson()) MuzzFlash();
    if (shells.spawnShell) StartRoutine("SpawnShell", SpawnShell());
    bulletsJustFired += 1;
  }
  // This stands after the shot has been set going: with an object in hand the shot still runs, but
  // the shooting state and its start time stay as they were.
  if (Read(rig_.movement, &FPSRigidBodyWalker::holdingObject, false)) return;
  shootStartTime = now;
  shooting = true;
  doReleaseFire = false;
}

// Shot timing on the audio clock: an even cadence whatever the frame rate, a shot accepted
// up to schedulingTime before it is due, and a fresh start after a pause.
bool WeaponBehavior::GateAllowsShot(float now) {
  return ShotDue(firing.Timing(), Time::dspTime(), lastFireTime, nextFireTime, Time::timeScale(), now, shootStartTime);
}

void WeaponBehavior::PlayerAltAutoFireSources(double playTime) {
  if (firefx) firefx->clip = firing.fireSnd;
  if (autoFireAsource2) autoFireAsource2->clip = firing.fireSnd;
  // The two sources take turns, so the next shot is scheduled on a different source from the one
  // that may still be sounding the last shot. The turn changes before the null test, so a missing
  // source costs its own shots and not those of the other.
  engine::AudioSource* src = curAutofireAsource ? autoFireAsource1.get() : autoFireAsource2.get();
  curAutofireAsource = !curAutofireAsource;
  if (!src || !src->clip) return;
  src->volume = firing.fireVol;
  src->PlayScheduled(playTime);
}

// ---------------------------------------------------------------------------------------
// The shot

void WeaponBehavior::MeleeSwingAnimations() {
  Animation* cam = CameraAnimationComponent.get();
  Animation* w = WeaponAnimationComponent.get();
  // swingSide makes weapon swings alternate: false gives a left swing and sets it, true gives a
  // right swing and clears it. A possible backstab always takes the right swing. An off-hand blow
  // uses the left camera move but leaves swingSide alone, so the weapon's own rhythm goes on
  // afterwards.
  if ((!swingSide && !Read(rig_.vitals, &FPSPlayer::canBackstab, false)) || meleeActive) {
    PlayClip(cam, "CameraMeleeSwingLeft", 1.6f, 0.35f);
    if (!meleeActive) {
      PlayClip(w, "MeleeSwingLeft", firing.fireAnimSpeed, 0.1f);
      swingSide = true;
    } else {
      PlayClip(w, "Melee", melee.meleeAnimSpeed, 0.1f);  // optional clip
    }
  } else {
    PlayClip(cam, "CameraMeleeSwingRight", 1.7f, 0.35f);
    PlayClip(w, "MeleeSwingRight", firing.fireAnimSpeed, 0.1f);
    swingSide = false;
  }
}

engine::Routine WeaponBehavior::FireOneShot() {
  if (meleeActive && Sprinting()) co_await engine::Wait(0.15);
  // Cleared once per shot, not per pellet, because HitObject uses it to show a single flesh impact
  // for the whole shot.
  hitCount = 0;
  if (IsMelee() || meleeActive) {
    MeleeSwingAnimations();
    // The blow lands after the delay, and the loop below reads meleeActive again. The flag must
    // therefore stay set until the routine has struck, or a gun's off-hand blow would go on as a
    // gunshot.
    co_await engine::Wait(meleeActive ? melee.offhandMeleeDelay : melee.meleeSwingDelay);
  } else {
    if (recoil.useWeaponKick) {
      PlayClip(WeaponAnimationComponent.get(), "Fire", firing.fireAnimSpeed, firing.fireAnimFadeSpeed);
      WeaponKick();
    }
    // One round is counted per shot, however many pellets fly. It moves from bulletsLeft to ammo,
    // so 8 and 20 become 7 and 21. Without doReload, or with secondpistol set, neither count
    // changes here.
    if (magazine.doReload && !inventory.secondpistol) {
      --magazine.bulletsLeft;
      ++magazine.ammo;
    }
    if (fireMode.burstFire) ++burstShotsFired;
  }
  if (firing.projectileCount <= 0) co_return;
  engine::GameObject* player = playerObj.get();
  for (float k = 0; k < static_cast<float>(firing.projectileCount); k += 1) {
    // The spread is drawn again for each pellet and kept in the member, because CastHitscan,
    // MeleeTest and LaunchProjectile read it from there.
    direction = SprayDirection();
    engine::Transform* cam = Camera();
    const Vector3 camPos = cam->position();
    const Vector3 fwd = cam->forward();
    const Vector3 chest = player ? player->transform()->position() + player->transform()->up() * 0.8f : camPos;
    // The aiming ray starts as far ahead of the camera as the chest is away from it. With the
    // camera 3 units behind the player it skips the first 3 units, so things between camera and
    // player are not taken as the target.
    const float d = engine::Distance(camPos, chest);
    RaycastHit aimHit;
    const Vector3 aimPoint =
        Physics::Raycast(camPos + fwd * d, fwd + direction, aimHit, firing.range, firing.bulletMask)
            ? aimHit.point
            : camPos + (fwd + direction) * 20.0f;
    // This leads from the chest to the point the camera aims at, so a third-person shot leaves the
    // body and still meets the crosshair. When the ray hits nothing, the substitute point above
    // keeps the direction defined.
    lookDirection = engine::Normalized(aimPoint - chest);
    // Pool index 0 holds sounds and no projectiles, so it serves as the mark of a weapon that
    // fires rays.
    if (launch.projectilePoolIndex == 0 && !IsMelee() && !meleeActive) {
      CastHitscan(chest);
    } else if (IsMelee() || meleeActive) {
      MeleeTest();
      if (meleeActive) break;  // one blow, whatever projectileCount
    } else {
      LaunchProjectile();
    }
  }
}

void WeaponBehavior::CastHitscan(const Vector3& chest) {
  RaycastHit hit;
  // In third person one ray from the chest decides the hit, and there is no second cast below
  // water.
  if (ThirdPerson()) {
    if (Physics::Raycast(chest, lookDirection, hit, firing.range, firing.bulletMask))
      HitObject(hit, lookDirection, false);
    return;
  }
  const Vector3 camPos = Camera()->position();
  const Vector3 rayDir = Read(rig_.look, &SmoothMouseLook::dzAiming, false) ? weaponLookDirection + direction : direction;
  if (!Physics::Raycast(camPos, rayDir, hit, firing.range, firing.bulletMask)) return;
  const Vector3 hitDir = weaponLookDirection + direction;
  // Water and surface point are noted before HitObject runs, so the second cast does not depend on
  // what the hit does to the struck object.
  const bool water = hit.collider && hit.collider->CompareTag("Water");
  const Vector3 surface = hit.point;
  HitObject(hit, hitDir, false);
  if (!water) return;
  // What lies below the surface takes damage and push too, without effects.
  RaycastHit below;
  // The full range counts again from the surface: with range 100 and water 30 away, the two casts
  // together cover up to 130.
  if (Physics::Raycast(surface, direction, below, firing.range, liquidMask)) HitObject(below, hitDir, true);
}

void WeaponBehavior::MeleeTest() {
  // The reach is stored first because the casts below are all built on it.
  rangeAmt = meleeActive ? melee.offhandMeleeRange : firing.range;
  engine::CapsuleCollider* cap = rig_.capsule.get();
  // The sphere is 0.3 of the player's capsule radius; without a capsule that is 0.4 * 0.3 = 0.12.
  const float r = cap ? cap->radius : 0.4f;
  const float heightMod = Read(rig_.movement, &FPSRigidBodyWalker::playerHeightMod, 0.0f);
  engine::Transform* cam = Camera();
  const Vector3 camPos = cam->position();
  RaycastHit hit;
  if (ThirdPerson()) {
    const Vector3 fwd = cam->forward();
    // The cast begins at the camera behind the player, so the zoom distance is added to the reach;
    // otherwise backing the camera away would shorten the blow.
    const float camZoom = Read(rig_.camera, &CameraControl::zoomDistance, 0.0f);
    if (Physics::SphereCast(camPos, r * 0.3f, fwd, hit, rangeAmt + camZoom + rangeAmt * heightMod * 0.5f,
                            firing.bulletMask))
      HitObject(hit, fwd, false);
    else if (Physics::Raycast(camPos, fwd, hit, rangeAmt + camZoom, firing.bulletMask))
      HitObject(hit, fwd, false);
    return;
  }
  const Vector3 dir = weaponLookDirection + direction;
  // The thick sphere forgives a slightly missed aim, and a thin ray gets a second try when it
  // finds nothing. The height part lengthens the sphere's reach alone: range 2 and playerHeightMod
  // 0.5 give 2 + 2 * 0.5 * 0.5 = 2.5, while the ray keeps 2.
  if (Physics::SphereCast(camPos, r * 0.3f, dir, hit, rangeAmt + rangeAmt * heightMod * 0.5f, firing.bulletMask))
    HitObject(hit, direction, false);
  else if (Physics::Raycast(camPos, dir, hit, rangeAmt, firing.bulletMask))
    HitObject(hit, direction, false);
}

void WeaponBehavior::LaunchProjectile() {
  const bool dz = Read(rig_.look, &SmoothMouseLook::dzAiming, false);
  const bool tp = ThirdPerson();
  const float f = dz ? 0.5f : launch.projSpawnForward;
  Vector3 pos;
  engine::Quaternion rot;
  engine::GameObject* player = playerObj.get();
  // In third person the projectile leaves from the body at chest height, the same 0.8 the shot
  // sequence uses for lookDirection. Without a player object the camera serves instead.
  if (tp && player) {
    engine::Transform* pt = player->transform();
    pos = pt->position() + pt->forward() * f + pt->up() * 0.8f;
    rot = pt->rotation();
  } else {
    engine::Transform* cam = Camera();
    pos = cam->position() + cam->forward() * f;
    rot = cam->rotation();
  }
  engine::GameObject* obj = SpawnFromPool(launch.projectilePoolIndex, pos, rot);
  if (!obj) return;  // an empty pool skips this projectile
  projectile = obj;
  // The projectile appears close to the player, so it must not collide with the player's own
  // capsule.
  if (auto* col = obj->GetComponent<engine::Collider>())
    if (engine::CapsuleCollider* cap = rig_.capsule.get()) Physics::IgnoreCollision(*col, *cap);
  // The values are written after InitializeProjectile so that it cannot overwrite them. A half
  // hold (0.5) with damageAdd 40 adds 20 damage.
  if (auto* arrow = obj->GetComponent<ArrowObject>()) {
    arrow->InitializeProjectile();
    arrow->damageAddAmt = arrow->damageAdd * fireHoldMult;
    // projectileForce × fireHoldMult / projectileForce, without the division by zero.
    arrow->velFactor = fireHoldMult;
    arrow->objectPoolIndex = launch.projectilePoolIndex;
    auto* camComp = Camera()->gameObject()->GetComponent<engine::Camera>();
    const bool near = camComp && camComp->nearClipPlane < 0.1f;
    // The delay applies with a near clip plane below 0.1 or in third person, and dead-zone aiming
    // cancels it in both cases.
    arrow->visibleDelay = (near || tp) && !dz ? 0.2f : 0.0f;
  }
  projBody = obj->GetComponent<engine::Rigidbody>();
  // With a pull weapon, projectileForce 30, hold 0.5 and minimumProjForce 5 give 20, and no hold
  // at all still gives 5. Other weapons ignore the hold.
  projectileForceAmt = launch.pullProjectileForce ? launch.projectileForce * fireHoldMult + launch.minimumProjForce
                                                  : launch.projectileForce;
  if (engine::Rigidbody* body = projBody.get()) {
    // A pooled body may still carry the speed and spin of its last flight; these are cleared
    // before the impulse, which would otherwise add to them.
    body->SetVelocity(Vector3(0));
    body->SetAngularVelocity(Vector3(0));
    body->AddForce((tp ? lookDirection : direction) * projectileForceAmt, engine::ForceMode::Impulse);
    if (launch.projRotUp > 0 || launch.projRotSide > 0) {
      body->maxAngularVelocity = 10;
      engine::Transform* bt = obj->transform();
      // Each axis gets between 1 and 1.5 times its setting, so a setting of 0 adds no spin on that
      // axis.
      body->AddTorque(bt->up() * Random::Range(launch.projRotSide, 1.5f * launch.projRotSide));
      body->AddTorque(bt->right() * Random::Range(launch.projRotUp, 1.5f * launch.projRotUp));
    }
  }
  // Holding the throw burns the fuse down: with fuseTime 4, no hold leaves 4.2 seconds, half a
  // hold 2.2 and a full hold 0.2. This has to read fireHoldMult before the line below clears it.
  if (auto* grenade = obj->GetComponent<GrenadeObject>())
    grenade->fuseTimeAmt = launch.fuseTime * (1 - fireHoldMult) + 0.2f;
  fireHoldTimer = fireHoldMult = 0;  // further projectiles of this shot fly with no hold
}

// ---------------------------------------------------------------------------------------
// Hits

void WeaponBehavior::HitObject(const RaycastHit& hit, Vector3 directionArg, bool isSecondCast) {
  if (!hit.collider) return;
  // Just bodies under gravity are pushed. The force is scaled by the physics step so that force
  // times step stays equal: 10 becomes 5 at a step of 0.02 and stays 10 at 0.01.
  if (engine::Rigidbody* body = hit.rigidbody; body && body->useGravity)
    body->AddForceAtPosition(static_cast<float>(firing.force) * directionArg / (Time::fixedDeltaTime() * 100),
                             hit.point);
  damageAmt = meleeActive ? melee.offhandMeleeDamage : static_cast<float>(firing.damage);
  engine::GameObject* target = hit.collider->gameObject();
  const bool meleeHit = IsMelee() || meleeActive;

  if (target->layer() == kPropLayer && melee.baseball) PlayOnce(otherfx.get(), block.blockSound);
  Hit h;
  h.amount = damageAmt;
  h.point = hit.point;
  h.normal = hit.normal;
  h.direction = directionArg;
  h.attackerPosition = Camera()->position();
  h.attacker = transform();
  // Melee is tested first, so a blow with a multi-pellet gun still counts as melee.
  h.kind = meleeHit ? HitKind::Melee : firing.projectileCount > 1 ? HitKind::Pellet : HitKind::Bullet;
  h.player = rig_.vitals.get();
  const HitResult r = ApplyHit(*target, h);
  // The bat sounds once for each character that ApplyHit reports, so the sound has to wait for its
  // result.
  if (melee.baseball && target->layer() == kEnemyPartLayer)
    for (int i = 0; i < r.characters; ++i) PlayOnce(otherfx.get(), block.blockSound);
  // Damage and push are done by now; a hit below the water surface ends here.
  if (isSecondCast) return;

  // Flesh counts whether or not the scene shows effects: one flesh impact per shot, however
  // many pellets strike; flesh takes no marks.
  const bool flesh = target->CompareTag("Flesh");
  // The count goes up for flesh alone, before the effects are looked up. Of eight pellets in flesh
  // the first makes 1 and goes on, the others make 2 to 8 and return; a pellet that strikes a wall
  // still shows its impact.
  if (flesh && ++hitCount != 1) return;
  WeaponEffects* fx = Effects();
  if (!fx) return;
  fx->ImpactEffects(hit.collider, hit.point, false, meleeHit, hit.normal);
  // A trigger has no solid surface to carry a mark, so it gets the impact effect alone.
  if (!flesh && !hit.collider->isTrigger) fx->BulletMarks(hit.collider, hit.point, hit.normal, meleeHit);
}

// ---------------------------------------------------------------------------------------
// Flash, shells, launcher

void WeaponBehavior::MuzzFlash() {
  if (!flash.muzzleFlash) return;
  const bool underwater = Read(rig_.movement, &FPSRigidBodyWalker::holdingBreath, false);
  // The light stays out of it under water, where the flash takes the holder's tint instead. Light
  // and renderer are still on when this method returns.
  if (!underwater)
    if (engine::Light* l = muzzleLight_.get()) {
      l->SetEnabled(true);
      l->intensity = 8;
    }
  engine::Color c(1, 1, 1, 1);
  if (underwater && holder_) c = holder_->waterMuzzleFlashColor;
  c.w = Random::Range(0.4f, 0.5f);
  muzzleFlashColor = c;
  const Vector3 e = flash.muzzleFlash->localEulerAngles();
  // Only the roll changes, so the flash keeps pointing along the barrel while its shape differs
  // from shot to shot.
  flash.muzzleFlash->SetLocalEulerAngles(Vector3(e.x, e.y, Random::Range(0.0f, 360.0f)));
  if (engine::MeshRenderer* r = muzzleRenderer_.get()) {
    r->material().SetColor("_TintColor", c);
    r->SetEnabled(true);
  }
}

engine::Routine WeaponBehavior::SpawnShell() {
  if (shells.shellEjectDelay > 0) co_await engine::Wait(shells.shellEjectDelay);
  // View and zoom are read after the delay, so the shell leaves from where the weapon is held at
  // that moment.
  const bool tp = ThirdPerson();
  if (!tp && shells.shellEjectPositionZoom && Read(rig_.vitals, &FPSPlayer::zoomed, false) &&
      !Read(rig_.pivot, &WeaponPivot::deadzoneZooming, false))
    shellEjectPos = shells.shellEjectPositionZoom;
  else
    shellEjectPos = shells.shellEjectPosition;  // the visible body's weapon model is not in the rig yet
  engine::Transform* at = shellEjectPos.get();
  if (!at) co_return;
  engine::GameObject* obj = SpawnFromPool(shells.shellRBPoolIndex, at->position(), at->rotation());
  if (!obj) co_return;
  shell = obj;
  auto* body = obj->GetComponent<engine::Rigidbody>();
  auto* ejection = obj->GetComponent<ShellEjection>();
  if (ejection) {
    // The object comes from a pool and may have served another weapon, so its links are all
    // written anew for this one.
    ejection->playerObj = playerObj;
    ejection->dzAiming = Read(rig_.look, &SmoothMouseLook::dzAiming, false);
    ejection->PlayerRigidbodyComponent = playerObj ? playerObj->GetComponent<engine::Rigidbody>() : nullptr;
    ejection->WeaponBehaviorComponent = this;
    ejection->RigidbodyComponent = body;
    ejection->FPSPlayerComponent = rig_.vitals;
    ejection->gunObj = gameObject();
    ejection->RBPoolIndex = shells.shellRBPoolIndex;
  }
  // The parent is set before the scale, because a local scale counts relative to the parent.
  if (shells.shellEjectPosition) obj->transform()->SetParent(shells.shellEjectPosition->parent());
  Vector3 scale = shells.shellScale;
  // Third person resizes by the original width: 4 shrinks to 3, while 1 grows to 2.
  if (tp) scale = shells.shellScale.x > 3 ? shells.shellScale * 0.75f : shells.shellScale * 2.0f;
  obj->transform()->SetLocalScale(scale);
  // Each axis has a fixed part and a random part. For a random value from 0 to 1, shellSide 1
  // gives 0.7 to 1.1, shellUp 1 gives 0.6 to 1.1 and shellForward 1 gives 0.4 to 0.6.
  shellEjectDirection = Vector3(shells.shellSide * 0.7f + shells.shellSide * 0.4f * Random::value(),
                                shells.shellUp * 0.6f + shells.shellUp * 0.5f * Random::value(),
                                shells.shellForward * 0.4f + shells.shellForward * 0.2f * Random::value());
  if (body) {
    // The direction is in the weapon's own axes and has to be turned into world space before it
    // can push the body.
    Vector3 impulse = transform()->TransformDirection(shellEjectDirection) * shells.shellForce;
    if (tp && shells.shellScale.x <= 3) impulse *= 1.5f;
    body->AddForce(impulse, engine::ForceMode::Impulse);
  }
  // This comes last, when links, parent, scale and impulse are in place.
  if (ejection) ejection->InitializeShell();
}

engine::Routine WeaponBehavior::delayrocket() {
  if (!model.rpg) co_return;
  model.rpg->SetActive(false);
  co_await engine::Wait(1);
  // The model is tested again because it may have gone during the second of waiting.
  if (model.rpg) model.rpg->SetActive(true);
}

}  // namespace game
