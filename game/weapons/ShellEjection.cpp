/*
 * Carries one ejected shell from the weapon's push to its return to the pool. InitializeShell has
 * to run again for each use, because it stamps the start and removal times and clears the two
 * flags that the other hooks test. Update then lets go of the weapon once ParentTime has passed,
 * and hands the shell back when shellRemovalTime is over. The flags keep the release and the clink
 * to one each per use.
 */
#include "game/weapons/ShellEjection.h"

#include "engine/runtime/Game.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Reflect.h"
#include "game/weapons/PlayAudioAtPos.h"
#include "game/player/FPSPlayer.h"
#include "game/weapons/PlayerWeapons.h"
#include "game/weapons/VarnObjectPool.h"
#include "game/weapons/WeaponBehavior.h"

namespace game {

void ShellEjection::Awake() {
  if (!RigidbodyComponent) RigidbodyComponent = GetComponent<engine::Rigidbody>();
}

// The weapon's tuning for its shells; without a weapon the shell keeps its own.
void ShellEjection::CopyWeaponValues() {
  const WeaponBehavior* w = WeaponBehaviorComponent.get();
  if (!w) return;
  shellRotateUp = w->shells.shellRotateUp;
  shellRotateSide = w->shells.shellRotateSide;
  shellDuration = w->shells.shellDuration;
}

void ShellEjection::InitializeShell() {
  CopyWeaponValues();
  // The holder is looked up when the reference is empty and then kept, so a reused shell does not
  // search the scene again.
  if (!PlayerWeaponsComponent) PlayerWeaponsComponent = game().FindObjectOfType<PlayerWeapons>();
  const float now = engine::Time::time();
  startTime = now;
  shellRemovalTime = now + static_cast<float>(shellDuration);
  soundState = false;
  parentState = false;
  engine::Rigidbody* body = RigidbodyComponent.get();
  if (!body) return;
  // The cap on spin is raised before the torque is applied, so that a lower cap does not cut the
  // impulse.
  body->maxAngularVelocity = 100;
  // One sign for both axes: a shell spins either way round with about even odds.
  rotateAmt = engine::Random::value() > 0.5f ? 1.0f : -1.0f;
  // Only the spin left from the last use is cleared: the weapon has just given the shell
  // its ejection push, and clearing that too would drop every shell straight down.
  body->SetAngularVelocity(engine::Vector3(0));
  body->AddRelativeTorque(engine::Vector3(shellRotateUp, shellRotateSide, 0) * rotateAmt, engine::ForceMode::Impulse);
}

// How long the shell rides with the weapon: shorter while aiming freely and in bullet time.
float ShellEjection::ParentTime() const {
  const PlayerWeapons* holder = PlayerWeaponsComponent.get();
  // Free aiming is tested first, so it wins over bullet time when both apply.
  if (dzAiming) return holder ? holder->shellDzParentTime : 0.1f;
  if (engine::Time::timeScale() < 1) return holder ? holder->shellBtParentTime : 0.2f;
  return holder ? holder->shellParentTime : 0.5f;
}

void ShellEjection::Update() {
  const float now = engine::Time::time();
  if (!parentState && now > startTime + ParentTime()) {
    parentState = true;
    VarnObjectPool* pool = VarnObjectPool::Instance();
    // The pool's transform becomes the parent. Left under the weapon, the shell would go on moving
    // with the view.
    transform()->SetParent(pool && pool->myTransform ? pool->myTransform.get() : nullptr);
  }
  if (now > shellRemovalTime) ReturnToPool();
}

void ShellEjection::ReturnToPool() {
  // Without a pool the shell is just switched off, still under whatever parent it has.
  if (VarnObjectPool* pool = VarnObjectPool::Instance())
    pool->RecyclePooledObj(RBPoolIndex, gameObject());
  else
    gameObject()->SetActive(false);
}

void ShellEjection::OnCollisionEnter(const engine::Collision&) {
  if (soundState) return;
  // Set before the check for sounds, so later contacts return at the first line.
  soundState = true;
  if (shellSounds.empty()) return;
  // The list size is the upper bound, which relies on the integer range leaving its end out.
  const auto& clip = shellSounds[engine::Random::Range(0, static_cast<int>(shellSounds.size()))];
  PlayAudioAtPos::PlayClipAt(clip, transform()->position(), 0.75f, 1, 1, 1, 500);
}

TOVAK_REGISTER(ShellEjection, engine::Component) {
  t.Field("playerObj", &ShellEjection::playerObj);
  t.Field("gunObj", &ShellEjection::gunObj);
  t.Field("WeaponBehaviorComponent", &ShellEjection::WeaponBehaviorComponent);
  t.Field("FPSPlayerComponent", &ShellEjection::FPSPlayerComponent);
  t.Field("PlayerRigidbodyComponent", &ShellEjection::PlayerRigidbodyComponent);
  t.Field("shellSounds", &ShellEjection::shellSounds);
  t.Field("shellRotateUp", &ShellEjection::shellRotateUp);
  t.Field("shellRotateSide", &ShellEjection::shellRotateSide);
  t.Field("shellDuration", &ShellEjection::shellDuration);
  t.Field("RBPoolIndex", &ShellEjection::RBPoolIndex);
  t.Field("dzAiming", &ShellEjection::dzAiming);
  // Runtime state: what the shell finds for itself and its flight so far.
  t.State("PlayerWeaponsComponent", &ShellEjection::PlayerWeaponsComponent);
  t.State("RigidbodyComponent", &ShellEjection::RigidbodyComponent);
  t.State("rotateAmt", &ShellEjection::rotateAmt);
  t.State("startTime", &ShellEjection::startTime);
  t.State("shellRemovalTime", &ShellEjection::shellRemovalTime);
  t.State("soundState", &ShellEjection::soundState);
  t.State("parentState", &ShellEjection::parentState);
  t.Method("InitializeShell", &ShellEjection::InitializeShell);
}

}  // namespace game
