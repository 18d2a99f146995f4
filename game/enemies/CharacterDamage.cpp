/*
 * Takes hits for an enemy, keeps its hit points and carries out its death. A hit passes from
 * TakeHit through ApplyDamage to React, which may change the enemy's target, then to LoseHitPoints
 * and, at zero or below, to Death. Death picks one of two ways by the number of gathered rigid
 * bodies: RagDollDie for several, Die for one or none. The ragdoll path only sets a flag and
 * starts a delayed push, and Update later does the physical switch in RagdollSync. Die can instead
 * swap the enemy for a dead model. The last attack's position, direction and kind are stored
 * before Death, because both ways read them to push the corpse.
 */
#include "game/enemies/CharacterDamage.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/anim/Animation.h"
#include "engine/anim/AnimationState.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/MeshRenderer.h"
#include "engine/runtime/Game.h"
#include "engine/ui/Text.h"
#include "game/combat/Hit.h"
#include "game/enemies/AI.h"
#include "game/enemies/NPCAttack.h"
#include "game/enemies/NPCRegistry.h"
#include "game/enemies/NPCSpawner.h"
#include "game/enemies/RemoveBody.h"
#include "game/level/ExplosiveObject.h"
#include "game/player/FPSPlayer.h"
#include "game/player/FPSRigidBodyWalker.h"
#include "game/player/PlayerContext.h"
#include "game/progress/GoldAward.h"
#include "game/progress/ProgressKeys.h"
#include "game/weapons/ArrowObject.h"
#include "game/weapons/PlayAudioAtPos.h"
#include "game/weapons/PlayerWeapons.h"
#include "game/weapons/WeaponBehavior.h"
#include "game/weapons/WeaponPickup.h"

namespace game {

using engine::Vector3;

namespace {
constexpr float kReactionRatio = 0.65f;  // below this share of hit points an enemy turns on its attacker
constexpr float kDeadModelImpulse = 10;
// PushDeadModel sweeps a sphere of this radius instead of a thin ray, so a limb just beside the
// line of attack still counts as struck.
constexpr float kCastRadius = 0.2f;
constexpr float kCastLength = 750;
const Vector3 kUp{0, 1, 0};

// A null transform counts as outside the hierarchy, so callers need no test of their own.
bool InHierarchy(const engine::Transform* t, const engine::Transform& root) { return t && t->IsChildOf(root); }
}  // namespace

// ---------------------------------------------------------------- set-up

void CharacterDamage::OnEnable() {
  // An AI that is already set is kept, while the corpse remover is looked up afresh, because
  // Replace points it at the dead model's.
  if (!AIComponent) AIComponent = GetComponent<AI>();
  myTransform = transform();
  RemoveBodyComponent = GetComponent<RemoveBody>();
  // Each enable restores full hit points, which also reopens the guard at the top of ApplyDamage
  // for an enemy that had died.
  hitPoints = initialHitPoints;
  GatherBodies();
  if (isNeedLoop)
    if (engine::Animation* anim = LegacyAnimation()) anim->wrapMode = engine::WrapMode::Loop;
}

// The lists are rebuilt, never appended to: an enemy enabled again (a pooled or re-shown one)
// would otherwise push every body twice and ignore every collider pair twice.
void CharacterDamage::GatherBodies() {
  bodies.clear();
  // The size of this list matters beyond the ragdoll: Death and Update both use it to tell a
  // jointed enemy from one with a single body.
  for (engine::Rigidbody* b : gameObject()->GetComponentsInChildren<engine::Rigidbody>(true)) bodies.emplace_back(b);
  ownColliders_.clear();
  for (engine::Collider* c : gameObject()->GetComponentsInChildren<engine::Collider>(true)) ownColliders_.emplace_back(c);
}

// Searches from the most specific place to the widest: the AI's own animation, then its animated
// model, then this object's hierarchy. It can return null, and the result is not cached, so
// callers test it each time.
engine::Animation* CharacterDamage::LegacyAnimation() const {
  if (AI* ai = Behaviour()) {
    if (engine::Animation* a = ai->AnimationComponent.get()) return a;
    if (engine::GameObject* model = ai->objectWithAnims.get())
      if (auto* a = model->GetComponentInChildren<engine::Animation>(true)) return a;
  }
  return gameObject()->GetComponentInChildren<engine::Animation>(true);
}

// Looks the player up on first use and keeps the result. The flag is set before the search, so a
// search that finds nothing is not repeated and later calls return null.
FPSPlayer* CharacterDamage::Player() {
  if (!playerLooked_) {
    playerLooked_ = true;
    const PlayerContext ctx = PlayerContext::Find(game());
    player_ = ctx.vitals;
    engine::Collider* capsule = ctx.capsule.get();
    // When the context carries no capsule of its own, the one on the walker's object stands in.
    if (!capsule && ctx.movement) capsule = ctx.movement->gameObject()->GetComponent<engine::CapsuleCollider>();
    playerCapsule_ = capsule;
  }
  return player_.get();
}

engine::Collider* CharacterDamage::PlayerCapsule() {
  // Called for its side effect: the lookup of the player also fills playerCapsule_.
  Player();
  return playerCapsule_.get();
}

// ---------------------------------------------------------------- one hit

bool CharacterDamage::TakesDirectHits() const { return AIComponent && AIComponent->enabled() && !AIComponent->morvek; }

// Unpacks the hit for ApplyDamage. The force is passed along but lands in an unnamed parameter, so
// the strength of the corpse's push comes from attackForce and the constants here.
void CharacterDamage::TakeHit(const Hit& hit) {
  ApplyDamage(hit.amount, hit.direction, hit.attackerPosition, hit.attacker, hit.byPlayer(), hit.isExplosion(),
              hit.body, hit.force);
}

void CharacterDamage::ApplyDamage(float damage, Vector3 attackDir, Vector3 attackerPos, engine::Transform* attacker,
                                  bool isPlayer, bool isExplosion, engine::Rigidbody* hitBody, float) {
  // An enemy at zero is already dead. Without this return a second bullet in the same burst would
  // run Death again, with its gold and its count.
  if (hitPoints <= 0) return;
  // A NaN or infinite amount (a broken multiplier, a zero-length blast) would poison the hit
  // points for good; such a hit is dropped.
  if (!std::isfinite(damage)) {
    engine::Log::Warning(engine::Str("CharacterDamage \"", gameObject()->name(), "\": non-finite damage dropped"));
    return;
  }
  AI* ai = Behaviour();
  AI* attackerAI = attacker ? attacker->gameObject()->GetComponent<AI>() : nullptr;
  // A hit from an AI of faction 2 counts only against a morvek. For others it ends here, before
  // React and attackedTime, so it neither hurts nor alerts them.
  if (attackerAI && attackerAI->factionNum == 2 && !(ai && ai->morvek)) return;

  // Must run before the loss, since React judges the share of hit points left by earlier hits.
  React(attacker, isPlayer, isExplosion);
  LoseHitPoints(damage, isPlayer);

  // RagdollForce and PushDeadModel read these three values, so they have to be stored before Death
  // is called.
  attackerPos2 = attackerPos;
  attackDir2 = attackDir;
  explosionCheck = isExplosion;
  // AI reads this time as a sign of alert: for six seconds its test for a player behind it is
  // skipped. It is set even when the hit cost no hit points.
  if (ai) ai->attackedTime = engine::Time::time();

  if (hitPoints > 0) return;
  Death(hitBody, isPlayer, isExplosion);
}

// The enemy turns on whoever hurt it, once until its behaviour clears `damaged`; the share
// of hit points is the one before this hit.
void CharacterDamage::React(engine::Transform* attacker, bool isPlayer, bool isExplosion) {
  AI* ai = Behaviour();
  if (!ai || ai->damaged || ai->huntPlayer || !attacker || isExplosion) return;
  // A robot with 100 hit points that takes 40 does not react, as its share was 1. The next hit
  // finds 60 / 100 = 0.6, below 0.65, and turns it. The first test keeps the division away from
  // zero.
  if (initialHitPoints <= 0 || hitPoints / initialHitPoints >= kReactionRatio) return;
  if (isPlayer) {
    if (ai->ignoreFriendlyFire) return;
    if (!ai->playerTransform)
      if (FPSPlayer* p = Player()) ai->playerTransform = p->transform();
    ai->TargetPlayer();
    // TargetPlayer takes a quarter of the walker's capsule height, which is zero when there is no
    // walker. The collider's own height then serves instead: a capsule 2 high gives 0.5.
    if (ai->targetEyeHeight == 0)
      if (auto* capsule = dynamic_cast<engine::CapsuleCollider*>(PlayerCapsule()))
        ai->targetEyeHeight = 0.25f * capsule->height;
    // An enemy of faction 1 ignores the player in AI::CanSeeTarget until this flag is set.
    ai->playerAttacked = true;
    ai->TargetAIComponent = nullptr;
    ai->damaged = true;
    return;
  }
  AI* other = attacker->gameObject()->GetComponent<AI>();
  // Hits between members of one faction never change the target.
  if (!other || other->factionNum == ai->factionNum) return;
  ai->target = attacker;
  ai->TargetAIComponent = other;
  ai->targetEyeHeight = other->eyeHeight;
  ai->damaged = true;
}

// Relies on the last poll of AI::CanSeeTarget, which clears playerIsBehind and lets only its
// behind test set it again. Without a weapon from the AI's holder, the player context is searched
// for one.
bool CharacterDamage::PlayerSwingsFromBehind() const {
  AI* ai = Behaviour();
  if (!ai || !ai->playerIsBehind) return false;
  const WeaponBehavior* w = nullptr;
  if (PlayerWeapons* holder = ai->PlayerWeaponsComponent.get()) w = holder->CurrentWeapon();
  if (!w) {
    const PlayerContext ctx = PlayerContext::Find(game());
    if (ctx.holder) w = ctx.holder->CurrentWeapon();
  }
  return w && (w->melee.meleeSwingDelay > 0 || w->meleeActive);
}

void CharacterDamage::LoseHitPoints(float damage, bool isPlayer) {
  AI* ai = Behaviour();
  if (ai && ai->morvek) {
    // A morvek loses exactly one point per hit whatever the damage, and only in survival mode, so
    // its hit points are a count of hits.
    if (Get(keys::SurvivalMode) == 1) hitPoints -= 1;
    return;
  }
  // The lethal test comes before the test for a swing from behind, so a blow strong enough to kill
  // still does so from there, while a weaker one takes nothing.
  if (hitPoints - damage <= 0) {
    hitPoints = 0;
    return;
  }
  // Only the player's own swing can land unnoticed from behind; a blast or another enemy's
  // shot hurts whatever the player happens to be doing.
  if (isPlayer && PlayerSwingsFromBehind()) return;
  // A robot with 100 hit points hit for 30 keeps 70. Any other enemy goes to 100 - 30000 = -29900,
  // so the value may be far below zero and must be compared with <= 0, not == 0.
  hitPoints -= robot ? damage : 1000 * damage;
  if (engine::Animation* anim = LegacyAnimation()) {
    anim->wrapMode = engine::WrapMode::Once;
    anim->Play("gshot");
  }
}

// ---------------------------------------------------------------- death

void CharacterDamage::Death(engine::Rigidbody* hitBody, bool isPlayer, bool isExplosion) {
  AI* ai = Behaviour();
  if (ai)
    if (engine::AudioSource* voice = ai->vocalFx.get()) voice->Stop();
  if (ai && ai->morvek) CountMorvekDeath();
  PaySurvivalGold(isPlayer, isExplosion);
  StopBehaviour();
  // The routine belongs to this component, not to the AI, so the StopAllRoutines calls on the AI
  // during death do not cut it off.
  StartRoutine("DeathSound", DeathSound());
  // With one body or none there is nothing to go limp, so the enemy takes the path for robots and
  // dead models.
  if (bodies.size() <= 1) {
    Die();
    return;
  }
  if (ragdollActive) return;
  RagDollDie(hitBody);
  // With a chance of 0.2, a draw of 0.15 starts bullet time and a draw of 0.6 does not. Only
  // ragdoll deaths get here, since Die returned above.
  if ((isPlayer || isExplosion) && engine::Random::value() <= sloMoKillChance)
    if (FPSPlayer* p = Player()) p->StartRoutine("ActivateBulletTime", p->ActivateBulletTime(1));
}

// Lowers the stored count and shows it on the player's display: a count of 3 is stored as 2 and
// shown as "x2". Once the level has ended the count is left alone. The count is stored even when
// no display is found.
void CharacterDamage::CountMorvekDeath() {
  if (Get(keys::EndLevel) != 0) return;
  // Never below 0: a Morvek placed without being counted (or counted twice) must not leave
  // the display at "x-1".
  const int left = std::max(0, Get(keys::Morveknumber) - 1);
  Set(keys::Morveknumber, left);
  FPSPlayer* p = Player();
  engine::GameObject* hud = p ? p->morveks.get() : nullptr;
  engine::Transform* first = hud ? hud->transform()->GetChild(0) : nullptr;
  if (auto* text = first ? first->gameObject()->GetComponent<engine::Text>() : nullptr) {
    std::string shown = "x";
    shown += std::to_string(left);
    text->text = shown;
  }
}

// Pays 75 for a robot and 25 for other enemies, whoever made the kill. The killer only decides
// which popup is handed over. Morveks pay nothing, and neither does a level that has ended.
void CharacterDamage::PaySurvivalGold(bool isPlayer, bool isExplosion) {
  AI* ai = Behaviour();
  if (Get(keys::SurvivalMode) != 1 || Get(keys::EndLevel) != 0 || (ai && ai->morvek)) return;
  FPSPlayer* p = Player();
  engine::GameObject* popup = nullptr;
  if (p) popup = (isPlayer || isExplosion) ? p->Score.get() : p->ScoreMorvek.get();
  AwardGold(ai && ai->robot ? 75 : 25, popup);
}

void CharacterDamage::StopBehaviour() {
  AI* ai = Behaviour();
  if (!ai) return;
  if (engine::NavMeshAgent* agent = ai->agent ? ai->agent.get() : GetComponent<engine::NavMeshAgent>())
    agent->isStopped = true;
  ai->StopAllRoutines();
}

// Needs the AI for both lists. The registry is searched for in the scene if the AI holds none,
// while the spawner is told only about enemies marked as spawned.
void CharacterDamage::LeaveRegistry() {
  AI* ai = Behaviour();
  if (!ai) return;
  NPCRegistry* registry = ai->NPCRegistryComponent.get();
  if (!registry) registry = game().FindObjectOfType<NPCRegistry>();
  if (registry) registry->UnregisterNPC(ai);
  if (ai->spawned)
    if (NPCSpawner* spawner = ai->NPCSpawnerComponent.get()) spawner->UnregisterSpawnedNPC(ai);
}

// The corpse's behaviour and weapon are switched off in every form of death, so that other
// enemies stop taking it for a target and a burst in progress ends.
void CharacterDamage::SwitchOffAttack() {
  AI* ai = Behaviour();
  NPCAttack* attack = ai ? ai->NPCAttackComponent.get() : nullptr;
  if (!attack) attack = GetComponent<NPCAttack>();
  if (!attack) return;
  if (engine::MeshRenderer* flash = attack->muzzleFlash.get()) flash->SetEnabled(false);
  attack->SetEnabled(false);
}

engine::Routine CharacterDamage::DeathSound() {
  co_await engine::Wait(0.1);
  if (!dieSound) co_return;
  PlayAudioAtPos::PlayClipAt(dieSound, transform()->position(), 1, 0, engine::Time::timeScale(), 1, 500);
}

void CharacterDamage::RagDollDie(engine::Rigidbody* hitBody) {
  AI* ai = Behaviour();
  if (dieSound) {
    if (engine::Animation* anim = LegacyAnimation()) anim->Stop();
    if (auto* animator = GetComponent<engine::Animator>()) animator->SetEnabled(false);
  }
  LeaveRegistry();
  if (ai && ai->useStateAnimator)
    if (engine::Animator* animator = ai->AnimatorComponent.get()) animator->SetEnabled(false);
  // Only records the wish. The bodies stay as they are until the next Update, where RagdollSync
  // sees the flag and lets them go.
  ragdollActive = true;
  SwitchOffAttack();
  if (ai) {
    ai->StopAllRoutines();
    if (engine::NavMeshAgent* agent = ai->agent ? ai->agent.get() : GetComponent<engine::NavMeshAgent>())
      agent->SetEnabled(false);
    ai->SetEnabled(false);
  }
  StartRoutine("RagdollForce", RagdollForce(engine::Ref<engine::Rigidbody>(hitBody)));
  if (RemoveBody* remover = RemoveBodyComponent.get()) remover->SetEnabled(removeBody);
}

// Holds a Ref, not a plain pointer, because the struck body may be gone when the wait is over. The
// wait also gives Update time to make the bodies dynamic before the push.
engine::Routine CharacterDamage::RagdollForce(engine::Ref<engine::Rigidbody> hitBody) {
  co_await engine::Wait(0.02);
  if (explosionCheck) {
    // Taking the origin 2.5 below the attacker tilts the push upward. A blast at (0, 0, 0) and an
    // enemy at (5, 0, 0) give (5, 2.5, 0), about (0.89, 0.45, 0) when normalized. The direction is
    // shared, but the strength is drawn per body, which makes the limbs tumble.
    const Vector3 from = attackerPos2 - kUp * 2.5f;
    const Vector3 dir = engine::Normalized(transform()->position() - from);
    for (const auto& ref : bodies)
      if (engine::Rigidbody* b = ref.get()) b->AddForce(dir * engine::Random::Range(2.5f, 4.5f), engine::ForceMode::Impulse);
    co_return;
  }
  if (engine::Rigidbody* b = hitBody.get()) b->AddForce(attackDir2 * attackForce, engine::ForceMode::Impulse);
}

// ---------------------------------------------------------------- the ragdoll, every frame

void CharacterDamage::Update() {
  if (robot || bodies.size() < 2) return;
  RagdollSync();
}

// Works on changes, not every frame. ragdollActive is the wanted state, and ragdollState is true
// while the enemy stands posed and ready to fall. Both false sets the enemy up to stand, both true
// lets it fall, and the mixed cases have nothing to do.
void CharacterDamage::RagdollSync() {
  AI* ai = Behaviour();
  if (!ragdollActive && !ragdollState) {
    for (const auto& ref : bodies)
      if (engine::Rigidbody* b = ref.get()) b->isKinematic = true;
    if (ai && ai->useStateAnimator) {
      if (engine::Animator* animator = ai->AnimatorComponent.get()) animator->SetEnabled(true);
    } else if (engine::Animation* anim = LegacyAnimation()) {
      anim->SetEnabled(true);
      anim->Play("idle");
    }
    // Standing up again undoes DropGun: the held gun is shown and the dropped copy removed, so the
    // weapon does not exist twice.
    if (engine::Transform* gun = gunObj.get()) {
      gun->gameObject()->SetActive(true);
      if (engine::GameObject* copy = gunInst.get()) game().Destroy(copy);
      gunInst = nullptr;
    }
    ragdollState = true;
    return;
  }
  if (!ragdollActive || !ragdollState) return;
  if (ai && ai->useStateAnimator) {
    if (engine::Animator* animator = ai->AnimatorComponent.get()) animator->SetEnabled(false);
  } else if (engine::Animation* anim = LegacyAnimation()) {
    // Without a die sound nothing else stops the clips, and they would keep posing the bones
    // over the now dynamic bodies.
    anim->Stop();
    anim->SetEnabled(false);
  }
  const auto& colliders = ai && !ai->colliders.empty() ? ai->colliders : ownColliders_;
  engine::Collider* capsule = PlayerCapsule();
  const bool playerBodyActive = capsule && capsule->gameObject()->activeInHierarchy();
  // Collisions between the enemy's own parts are turned on so that the limbs rest on each other,
  // and those with the player's capsule are turned off so that a corpse cannot block or shove the
  // player.
  for (const auto& a : colliders) {
    engine::Collider* ca = a.get();
    if (!ca) continue;
    for (const auto& b : colliders)
      if (engine::Collider* cb = b.get(); cb && cb != ca) engine::Physics::IgnoreCollision(*ca, *cb, false);
    if (playerBodyActive) engine::Physics::IgnoreCollision(*ca, *capsule, true);
  }
  // The bodies are freed only after the animation is stopped and the collision pairs are set.
  for (const auto& ref : bodies)
    if (engine::Rigidbody* b = ref.get()) b->isKinematic = false;
  DropGun();
  ragdollState = false;
}

// Hides the gun in the hand and leaves a copy at its place, moved 0.35 along the enemy's facing.
// Without a gunItem the gun just vanishes. A gunStayTime of zero or less starts no removal timer.
void CharacterDamage::DropGun() {
  engine::Transform* gun = gunObj.get();
  if (!gun) return;
  gun->gameObject()->SetActive(false);
  engine::GameObject* item = gunItem.get();
  if (!item) return;
  engine::GameObject* copy = game().Instantiate(*item, gun->position(), gun->rotation());
  copy->transform()->Rotate(Vector3(0, 180, 180));
  copy->transform()->Translate(transform()->forward() * 0.35f, engine::Space::World);
  gunInst = copy;
  if (gunStayTime > 0)
    if (auto* pickup = copy->GetComponent<WeaponPickup>()) pickup->StartRoutine("DestroyWeapon", pickup->DestroyWeapon(gunStayTime));
}

// ---------------------------------------------------------------- one body: robot, dead model, corpse

void CharacterDamage::Die() {
  AI* ai = Behaviour();
  if (dieSound && robot) {
    if (engine::Animation* anim = LegacyAnimation()) anim->Stop();
    if (auto* animator = GetComponent<engine::Animator>()) animator->SetEnabled(false);
    StartRoutine("RobotDeath", RobotDeath());
    if (engine::GameObject* bomb = exploder.get())
      if (auto* e = bomb->GetComponent<ExplosiveObject>(); e && !e->detonated) {
        e->SetEnabled(true);
        e->detonated = true;  // its own hits cannot set it off a second time
        e->StartRoutine("Detonate", e->Detonate());
      }
    if (RemoveBody* remover = RemoveBodyComponent.get()) remover->SetEnabled(removeBody);
  }
  // The steps from here on are shared by robots and plain single-body enemies. Replace comes last
  // because it destroys this object.
  LeaveRegistry();
  StopBehaviour();
  SwitchOffAttack();
  if (ai) ai->SetEnabled(false);
  if (deadReplacement) Replace();
}

// Die has stopped the running clip by now, so the "die" clip starts one second later with nothing
// playing under it. The Once mode keeps it from looping.
engine::Routine CharacterDamage::RobotDeath() {
  co_await engine::Wait(1);
  if (engine::Animation* anim = LegacyAnimation()) {
    if (engine::AnimationState* die = anim->state("die")) die->wrapMode = engine::WrapMode::Once;
    anim->Play("die");
  }
}

// Matches bones by name, level by level. The parent is placed before its children, because moving
// it afterwards would carry them off their copied places. A bone without a namesake keeps its pose
// and its branch is not visited; among equal names the first one wins.
void CharacterDamage::CopyPose(const engine::Transform& source, engine::Transform& target) {
  target.SetPosition(source.position());
  target.SetRotation(source.rotation());
  for (engine::Transform* child : target.children())
    for (engine::Transform* s : source.children())
      if (s->gameObject()->name() == child->gameObject()->name()) {
        CopyPose(*s, *child);
        break;
      }
}

void CharacterDamage::Replace() {
  engine::Transform* self = transform();
  // Arrows stuck in the enemy have to be released before its object is destroyed at the end.
  ArrowObject::FreeStuckArrows(*self);
  engine::GameObject* model = game().Instantiate(*deadReplacement, self->position(), self->rotation());
  dead = model->transform();
  // From here on the remover is the dead model's, so the removeBody setting is applied to the
  // corpse that stays.
  RemoveBodyComponent = model->GetComponent<RemoveBody>();
  CopyPose(*self, *model->transform());
  if (engine::Collider* capsule = PlayerCapsule())
    for (engine::Collider* c : model->GetComponentsInChildren<engine::Collider>(true))
      engine::Physics::IgnoreCollision(*c, *capsule, true);
  PushDeadModel(*model->transform());
  if (RemoveBody* remover = RemoveBodyComponent.get()) remover->SetEnabled(removeBody);
  engine::GameObject* gone = gameObject();
  // With notParent set, the enemy's parent object is destroyed, and the enemy goes with it.
  if (notParent)
    if (engine::Transform* parent = self->parent()) gone = parent->gameObject();
  game().Destroy(gone);
}

void CharacterDamage::PushDeadModel(engine::Transform& deadModel) {
  // The live enemy is still in the world until the end of the frame; the cast looks past it
  // for the dead model's part in its place.
  engine::RaycastHit struck;
  bool found = false;
  std::vector<engine::RaycastHit> hits =
      engine::Physics::SphereCastAll(attackerPos2, kCastRadius, attackDir2, kCastLength, raymask);
  // The loop below takes the first hit that qualifies, so the hits must run from near to far.
  std::sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.distance < b.distance; });
  for (const engine::RaycastHit& h : hits) {
    if (!h.collider || InHierarchy(h.collider->transform(), *transform())) continue;
    struck = h;
    found = true;
    break;
  }
  engine::Rigidbody* body = found && struck.collider ? struck.collider->attachedRigidbody() : nullptr;
  if (body && attackDir2.x != 0) {
    body->AddForce(attackDir2 * kDeadModelImpulse, engine::ForceMode::Impulse);
    return;
  }
  // Reached when the cast gave no body to push. A blast pushes all the model's bodies, each with
  // its own strength; any other attack pushes only a body named exactly "Chest", so a model
  // without one drops unpushed.
  const Vector3 at = transform()->position();
  for (engine::Rigidbody* b : deadModel.gameObject()->GetComponentsInChildren<engine::Rigidbody>(true)) {
    if (explosionCheck) {
      const Vector3 dir = engine::Normalized(at - (attackerPos2 - kUp * 2.5f));
      b->AddForce(dir * engine::Random::Range(4.5f, 7.5f), engine::ForceMode::Impulse);
    } else if (b->gameObject()->name() == "Chest") {
      b->AddForce(engine::Normalized(at - attackerPos2) * kDeadModelImpulse, engine::ForceMode::Impulse);
    }
  }
}

// Settings go in as Field, and most values worked out during play as State. hitPoints is one of
// the latter: OnEnable overwrites it, so an enemy's toughness has to be set through
// initialHitPoints.
TOVAK_REGISTER(CharacterDamage, engine::Component) {
  t.Field("isNeedLoop", &CharacterDamage::isNeedLoop);
  t.Field("AIComponent", &CharacterDamage::AIComponent);
  t.State("RemoveBodyComponent", &CharacterDamage::RemoveBodyComponent);
  t.State("hitPoints", &CharacterDamage::hitPoints);
  t.Field("initialHitPoints", &CharacterDamage::initialHitPoints);
  t.Field("attackForce", &CharacterDamage::attackForce);
  t.Field("gunItem", &CharacterDamage::gunItem);
  t.Field("gunObj", &CharacterDamage::gunObj);
  t.State("gunInst", &CharacterDamage::gunInst);
  t.Field("sloMoKillChance", &CharacterDamage::sloMoKillChance);
  t.State("bodies", &CharacterDamage::bodies);
  t.State("ragdollActive", &CharacterDamage::ragdollActive);
  t.State("ragdollState", &CharacterDamage::ragdollState);
  t.Field("deadReplacement", &CharacterDamage::deadReplacement);
  t.State("dead", &CharacterDamage::dead);
  t.Field("dieSound", &CharacterDamage::dieSound);
  t.Field("notParent", &CharacterDamage::notParent);
  t.Field("removeBody", &CharacterDamage::removeBody);
  t.Field("gunStayTime", &CharacterDamage::gunStayTime);
  t.Field("robot", &CharacterDamage::robot);
  t.State("attackerPos2", &CharacterDamage::attackerPos2);
  t.State("attackDir2", &CharacterDamage::attackDir2);
  t.State("myTransform", &CharacterDamage::myTransform);
  t.State("explosionCheck", &CharacterDamage::explosionCheck);
  t.Field("raymask", &CharacterDamage::raymask);
  t.Field("exploder", &CharacterDamage::exploder);
  t.Method("ApplyDamage", &CharacterDamage::ApplyDamage);
  t.Method("RagDollDie", &CharacterDamage::RagDollDie);
  t.Method("Die", &CharacterDamage::Die);
}

}  // namespace game
