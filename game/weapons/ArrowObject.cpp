/*
 * Drives an arrow through flight, impact and return to the pool. The `hit` flag picks the branch
 * in Update: Fly casts ahead and hands a find to HitTarget through arrowRayHit, while Stuck waits
 * out the time after the impact. InitializeProjectile has to run before each flight, since it
 * undoes what the last impact changed: box size, trigger, tag, parent and holder. Both branches
 * end in Recycle.
 */
#include "game/weapons/ArrowObject.h"

#include <glm/geometric.hpp>

#include "engine/runtime/Game.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/MeshRenderer.h"
#include "game/level/BreakableObject.h"
#include "game/level/ExplosiveObject.h"
#include "game/level/MineExplosion.h"
#include "game/weapons/AmmoPickup.h"
#include "game/weapons/AppleFall.h"
#include "game/combat/EnemyTarget.h"
#include "game/combat/Hit.h"
#include "game/combat/HitRouting.h"
#include "game/player/FPSPlayer.h"
#include "game/weapons/VarnObjectPool.h"
#include "game/weapons/WeaponEffects.h"

namespace game {

using engine::Vector3;

void ArrowObject::Awake() {
  if (!myRigidbody) myRigidbody = GetComponent<engine::Rigidbody>();
  if (!myMeshRenderer) myMeshRenderer = GetComponentInChildren<engine::MeshRenderer>(true);
  if (!myBoxCol) myBoxCol = GetComponent<engine::BoxCollider>();
  if (!AmmoPickupComponent) AmmoPickupComponent = GetComponent<AmmoPickup>();
  // The authored box size and scale are kept here because an impact enlarges the box and a holder
  // changes the parent; InitializeProjectile restores both from these copies.
  if (engine::BoxCollider* box = myBoxCol.get()) initialColSize = box->size;
  scale = transform()->localScale();
  if (!FPSPlayerComponent) FPSPlayerComponent = game().FindObjectOfType<FPSPlayer>();
}

void ArrowObject::ShowMesh(bool shown) {
  if (engine::MeshRenderer* r = myMeshRenderer.get()) r->SetEnabled(shown);
}

void ArrowObject::InitializeProjectile() {
  hit = false;
  falling = false;
  if (AmmoPickup* pickup = AmmoPickupComponent.get()) pickup->SetEnabled(false);
  // The arrow starts invisible; Fly shows it once visibleDelay seconds have passed.
  ShowMesh(false);
  if (engine::BoxCollider* box = myBoxCol.get()) {
    box->size = initialColSize;
    box->isTrigger = true;
  }
  startTime = engine::Time::time();
  if (engine::Rigidbody* body = myRigidbody.get()) body->isKinematic = false;
  gameObject()->SetTag("Untagged");
  if (VarnObjectPool* pool = VarnObjectPool::Instance(); pool && pool->myTransform)
    transform()->SetParent(pool->myTransform.get());
  // Applied after the change of parent, so the authored scale counts under the pool's transform
  // and not under the last holder.
  transform()->SetLocalScale(scale);
  // The arrow has already moved under the pool's transform, so the holder of its last hit can go
  // without taking the arrow along.
  if (engine::GameObject* holder = emptyObject.get()) game().Destroy(holder);
  emptyObject = nullptr;
  hitCol = nullptr;
}

void ArrowObject::Update() {
  const float now = engine::Time::time();
  if (!hit)
    Fly(now);
  else
    Stuck(now);
}

void ArrowObject::Fly(float now) {
  if (now > startTime + visibleDelay) ShowMesh(true);
  engine::Transform* t = transform();
  if (LookAhead(t->position(), t->forward())) HitTarget();
  // HitTarget may just have stuck the arrow; turning it along its velocity or recycling it on the
  // flight timer would then be wrong.
  if (hit) return;
  engine::Rigidbody* body = myRigidbody.get();
  if (!falling && body) {
    const Vector3 v = body->velocity();
    // The arrow points along its path. Near standstill the velocity gives no usable direction, so
    // the last rotation stays.
    if (glm::length(v) > 0.01f) t->SetRotation(engine::LookRotation(v));
  }
  if (now > startTime + 3) Recycle();
}

// The look-ahead ray passes through the player, this arrow and other arrows (stuck ones
// included) instead of stopping at them, so an arrow can land next to another.
bool ArrowObject::LookAhead(Vector3 from, Vector3 dir) {
  // With hitCheckDist 0.5 the reach is 0.5 at velFactor 0 and 0.5 + 0.5 * 3 * 1 = 2 at velFactor
  // 1.
  float left = CheckDistance();
  // At most four casts a frame: if the fourth also meets an ignored collider, the frame counts as
  // a miss.
  for (int k = 0; k < 4 && left > 0; ++k) {
    if (!engine::Physics::Raycast(from, dir, arrowRayHit, left, rayMask)) return false;
    if (arrowRayHit.collider && !IgnoredCollider(*arrowRayHit.collider)) return true;
    // The extra 0.001 puts the next start just past the surface, so the same one is not met again.
    // With 2 left and an ignored collider at 0.6, the next cast has 1.399 to go.
    const float step = arrowRayHit.distance + 0.001f;
    from += dir * step;
    left -= step;
  }
  return false;
}

void ArrowObject::Stuck(float now) {
  if (now > hitTime + waitDuration) {
    Recycle();
    return;
  }
  // The thing it stuck in was switched off (a prop broke): the arrow falls out.
  engine::Collider* col = hitCol.get();
  // The falling flag makes this a single drop; the time limit above keeps running from the impact.
  if (col && !falling && !col->isActiveAndEnabled()) Drop();
}

// Unlike Free, this leaves parent and tag alone. `hit` stays true, so Stuck still recycles the
// arrow.
void ArrowObject::Drop() {
  if (engine::Rigidbody* body = myRigidbody.get()) body->isKinematic = false;
  if (engine::BoxCollider* box = myBoxCol.get()) box->isTrigger = false;
  falling = true;
}

void ArrowObject::Recycle() {
  VarnObjectPool* pool = VarnObjectPool::Instance();
  // Leaving the holder comes before destroying it, or the arrow would be destroyed as its child.
  if (pool && pool->myTransform) transform()->SetParent(pool->myTransform.get());
  if (engine::GameObject* holder = emptyObject.get()) game().Destroy(holder);
  emptyObject = nullptr;
  if (pool)
    pool->RecyclePooledObj(objectPoolIndex, gameObject());
  else
    gameObject()->SetActive(false);
}

void ArrowObject::Free() {
  transform()->SetParent(nullptr);
  // An arrow under an inactive part has never woken: its references are found here.
  engine::Rigidbody* body = myRigidbody ? myRigidbody.get() : GetComponent<engine::Rigidbody>();
  engine::BoxCollider* box = myBoxCol ? myBoxCol.get() : GetComponent<engine::BoxCollider>();
  if (body) body->isKinematic = false;
  if (box) box->isTrigger = false;
  gameObject()->SetTag("Usable");
  falling = true;
}

void ArrowObject::FreeStuckArrows(engine::Transform& root) {
  for (ArrowObject* arrow : root.gameObject()->GetComponentsInChildren<ArrowObject>(true)) arrow->Free();
}

bool ArrowObject::IgnoredCollider(const engine::Collider& col) const {
  const engine::GameObject* go = col.gameObject();
  if (go->CompareTag("Player")) return true;
  // The walker's capsule is compared by address, which covers it even if its object lacks the
  // "Player" tag.
  if (VarnObjectPool* pool = VarnObjectPool::Instance(); pool && pool->FPSWalkerCapsule.get() == &col) return true;
  return go->GetComponent<ArrowObject>() != nullptr;
}

// Repeats the checks Fly has made, because it is also registered as a method and can be called by
// name, without a fresh ray.
void ArrowObject::HitTarget() {
  if (hit) return;
  const engine::RaycastHit h = arrowRayHit;
  engine::Collider* col = h.collider;
  if (!col || IgnoredCollider(*col)) return;
  engine::GameObject* target = col->gameObject();
  hitCol = col;
  if (engine::Rigidbody* body = myRigidbody.get()) body->isKinematic = true;
  // Doubles the thickness and keeps the length: 0.1 x 0.1 x 0.8 becomes 0.2 x 0.2 x 0.8. Starting
  // from initialColSize keeps reuse from doubling it again and again.
  if (engine::BoxCollider* box = myBoxCol.get())
    box->size = Vector3(initialColSize.x * 2, initialColSize.y * 2, initialColSize.z);
  if (AmmoPickup* pickup = AmmoPickupComponent.get()) {
    pickup->SetEnabled(true);
    pickup->objectPoolIndex = objectPoolIndex;  // collected, it goes back to the bow's pool
    // The use action only offers objects tagged "Usable": without the tag a stuck arrow
    // could never be collected.
    gameObject()->SetTag("Usable");
  }
  transform()->SetPosition(h.point);
  if (auto* own = GetComponent<ExplosiveObject>()) {
    // One more than the remaining hit points, so the arrow's own explosive is used up whatever its
    // strength.
    own->ApplyDamage(own->hitPoints + 1);
    ShowMesh(false);
  }
  // Holding comes before damage, because Damage may still move the arrow to its final place on a
  // brian-kind part, and HoldTo sets the parent for that.
  HoldTo(*target, h);
  Damage(*target, h);
  if (auto* effects = game().FindObjectOfType<WeaponEffects>()) effects->ImpactEffects(col, h.point, false, true, h.normal);
  hitTime = engine::Time::time();
  hit = true;
}

// A body that was struck is pushed, and the arrow rides along with it on a holder object.
void ArrowObject::HoldTo(engine::GameObject& target, const engine::RaycastHit& h) {
  // The body is looked for on the target and then on its direct parent, no higher. Without one
  // nothing is pushed and the arrow keeps its present parent.
  engine::Rigidbody* body = target.GetComponent<engine::Rigidbody>();
  if (!body)
    if (engine::Transform* p = target.transform()->parent()) body = p->gameObject()->GetComponent<engine::Rigidbody>();
  if (!body) return;
  body->AddForce(transform()->forward() * force, engine::ForceMode::Impulse);
  if (engine::GameObject* old = emptyObject.get()) game().Destroy(old);
  engine::GameObject* holder = game().CreateObject("ArrowHolder", target.transform());
  holder->transform()->SetPosition(h.point);
  holder->transform()->SetRotation(target.transform()->rotation());
  emptyObject = holder;
  transform()->SetParent(holder->transform());
  // A backstop later than the arrow's own recycling: with waitDuration 10 the arrow leaves after
  // 10 s and the holder would go at 11 s.
  game().Destroy(holder, waitDuration + 1);
}

void ArrowObject::Damage(engine::GameObject& target, const engine::RaycastHit& h) {
  engine::GameObject* cam = game().mainCamera();
  // This local hides the member flag `hit`, which HitTarget sets after this call returns.
  Hit hit;
  // With damage 50, a damageAddAmt of 25 gives 75.
  hit.amount = damage + damageAddAmt;
  hit.point = h.point;
  hit.normal = h.normal;
  hit.direction = transform()->forward();
  // The attack is placed at the camera, that is, where the shot came from; the arrow's own
  // position is the fallback when there is no main camera.
  hit.attackerPosition = cam ? cam->transform()->position() : transform()->position();
  hit.attacker = transform();
  hit.kind = HitKind::Arrow;
  hit.player = FPSPlayerComponent.get();
  const HitResult r = ApplyHit(target, hit);
  EnemyTarget* brian = r.brianPart;
  if (!brian) return;
  // A brian-kind part stops its owner, reacts, and holds the arrow near its centre.
  if (engine::Transform* p = target.transform()->parent())
    if (auto* ai = p->gameObject()->GetComponent<EnemyBehaviour>()) ai->behaviourComponent().SetEnabled(false);
  brian->HitBrian();
  const Vector3 centre = target.transform()->position();
  const Vector3 toHit = h.point - centre;
  const float len = glm::length(toHit);
  // Keeps the direction from centre to impact but sets the distance to 0.15: an impact 0.6 in
  // front of the centre puts the arrow 0.15 in front. The test on len avoids dividing by zero.
  transform()->SetPosition(len > 0 ? centre + toHit / len * 0.15f : centre);
}

TOVAK_REGISTER(ArrowObject, engine::Component) {
  t.Field("damage", &ArrowObject::damage);
  t.Field("damageAdd", &ArrowObject::damageAdd);
  t.Field("damageAddAmt", &ArrowObject::damageAddAmt);
  t.Field("force", &ArrowObject::force);
  t.Field("waitDuration", &ArrowObject::waitDuration);
  t.Field("objectPoolIndex", &ArrowObject::objectPoolIndex);
  t.ReadOnly("arrowRayHit", &ArrowObject::arrowRayHitPoint);
  t.Field("hitCheckDist", &ArrowObject::hitCheckDist);
  t.Field("rayMask", &ArrowObject::rayMask);
  t.Field("velFactor", &ArrowObject::velFactor);
  t.Field("visibleDelay", &ArrowObject::visibleDelay);
  t.ReadOnly("checkDistance", &ArrowObject::CheckDistance);
  // Runtime state: what the arrow finds for itself, its flight and what it struck.
  t.State("myRigidbody", &ArrowObject::myRigidbody);
  t.State("myMeshRenderer", &ArrowObject::myMeshRenderer);
  t.State("myBoxCol", &ArrowObject::myBoxCol);
  t.State("FPSPlayerComponent", &ArrowObject::FPSPlayerComponent);
  t.State("AmmoPickupComponent", &ArrowObject::AmmoPickupComponent);
  t.State("hit", &ArrowObject::hit);
  t.State("falling", &ArrowObject::falling);
  t.State("hitTime", &ArrowObject::hitTime);
  t.State("startTime", &ArrowObject::startTime);
  t.State("hitCol", &ArrowObject::hitCol);
  t.State("emptyObject", &ArrowObject::emptyObject);
  t.State("scale", &ArrowObject::scale);
  t.State("initialColSize", &ArrowObject::initialColSize);
  t.Method("InitializeProjectile", &ArrowObject::InitializeProjectile);
  t.Method("HitTarget", &ArrowObject::HitTarget);
  t.Method("Free", &ArrowObject::Free);
}

}  // namespace game
