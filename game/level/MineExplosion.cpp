/*
 * Takes a mine from placement to blast. Start fixes the blast radius and seats the mine on the
 * ground; later a contact or a hit goes through Arm, which starts the Detonate routine. The
 * triggered flag keeps further contacts and hits from starting a second countdown, and detonated
 * is set once the blast has been applied.
 */
#include "game/level/MineExplosion.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/runtime/Game.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "game/combat/Layers.h"
#include "game/level/Blast.h"
#include "game/weapons/WeaponEffects.h"
#include "game/level/DebrisPiece.h"

namespace game {

void MineExplosion::Start() {
  if (isRadiusCollider)
    if (auto* sphere = GetComponent<engine::SphereCollider>()) {
      const engine::Vector3 s = transform()->lossyScale();
      // The collider's radius is in local units, so the largest axis scale converts it: radius 2
      // under scale (1, 0.5, -3) becomes 6. The absolute values keep a mirrored axis from being
      // ignored.
      radius = sphere->radius * std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
    }
  AlignToGround();
}

// Sits on what lies below it (props and the ground layers), turned to the surface.
void MineExplosion::AlignToGround() {
  engine::RaycastHit hit;
  // Starting half a unit up lets a mine sunk slightly into the floor still find it. The ray is 2
  // long, so it reaches 1.5 below the pivot; with no hit the mine stays as placed.
  const engine::Vector3 from = transform()->position() + engine::Vector3(0, 0.5f, 0);
  const int ground = LayerBit(kPropLayer) | LayerBit(kGroundLayer);
  if (!engine::Physics::Raycast(from, engine::Vector3(0, -1, 0), hit, 2.0f, ground,
                                engine::QueryTriggerInteraction::Ignore))
    return;
  // A hit on the mine's own hierarchy would seat it on top of itself.
  if (hit.collider && hit.collider->transform()->IsChildOf(*transform())) return;
  transform()->SetPosition(hit.point);
  // The yaw is applied first and the tilt after it, so the mine keeps its heading on a slope.
  transform()->SetRotation(engine::FromToRotation(engine::Vector3(0, 1, 0), hit.normal) *
                           engine::Euler(0, transform()->eulerAngles().y, 0));
}

void MineExplosion::OnTriggerEnter(engine::Collider& other) {
  if (triggered) return;
  engine::GameObject* go = other.gameObject();
  // Debris of a shattered prop is only for show; it does not set mines off.
  if (go->GetComponentInParent<DebrisPiece>()) return;
  if (go->layer() == kPlayerLayer || go->layer() == kEnemyPartLayer || other.attachedRigidbody()) Arm();
}

void MineExplosion::ApplyDamage(float) {
  if (!triggered) Arm();
}

void MineExplosion::Arm() {
  // Set before the routine starts, so a contact during the delay already finds the mine armed.
  triggered = true;
  StartRoutine("Detonate", Detonate());
}

engine::Routine MineExplosion::Detonate() {
  auto* audio = GetComponent<engine::AudioSource>();
  if (audio && beepFx) audio->PlayOneShot(beepFx, 1);
  co_await engine::Wait(damageDelay);
  gameObject()->BroadcastMessage("Explode");
  if (auto* effects = game().FindObjectOfType<WeaponEffects>()) effects->ExplosionEffect(transform()->position());
  if (auto* fx = GetComponentInChildren<engine::ParticleSystem>()) fx->Play();
  for (auto* r : gameObject()->GetComponentsInChildren<engine::MeshRenderer>(true)) r->SetEnabled(false);
  if (audio && explosionFX) {
    const float ts = engine::Time::timeScale();
    // The pitch follows the time scale, so the blast sounds deeper in slow motion: at 0.5 it lies
    // between 0.375 and 0.5.
    audio->pitch = engine::Random::Range(0.75f * ts, ts);
    audio->clip = explosionFX;
    audio->Play();
  }
  BlastSpec spec;
  spec.center = transform()->position();
  spec.reach = 1.5f * radius;
  spec.damage = explosionDamage;
  spec.falloff = false;
  spec.force = blastForce;
  spec.mask = blastMask;
  spec.obstructionMask = obstructionMask;
  ApplyBlast(*this, spec);
  detonated = true;
  // The object itself stays in the scene; without colliders it no longer blocks or touches
  // anything.
  for (auto* c : gameObject()->GetComponentsInChildren<engine::Collider>(true)) c->SetEnabled(false);
}

TOVAK_REGISTER(MineExplosion, engine::Component) {
  t.Field("explosionDamage", &MineExplosion::explosionDamage);
  t.Field("damageDelay", &MineExplosion::damageDelay);
  t.Field("blastForce", &MineExplosion::blastForce);
  t.Field("radius", &MineExplosion::radius);
  t.Field("isRadiusCollider", &MineExplosion::isRadiusCollider);
  t.Field("explosionFX", &MineExplosion::explosionFX);
  t.Field("beepFx", &MineExplosion::beepFx);
  t.Field("blastMask", &MineExplosion::blastMask);
  t.Field("obstructionMask", &MineExplosion::obstructionMask);
  // Runtime state: whether the mine was set off and went off.
  t.State("triggered", &MineExplosion::triggered);
  t.State("detonated", &MineExplosion::detonated);
  t.Method("ApplyDamage", &MineExplosion::ApplyDamage);
}

}  // namespace game
