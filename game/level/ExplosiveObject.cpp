#include "game/level/ExplosiveObject.h"

#include "engine/audio/AudioSource.h"
#include "engine/runtime/Game.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "game/level/Blast.h"
#include "game/weapons/WeaponEffects.h"

namespace game {

void ExplosiveObject::Awake() { initialHitPoints = hitPoints; }

void ExplosiveObject::ApplyDamage(float damage) {
  if (detonated) return;
  hitPoints -= damage;
  if (hitPoints > 0) return;
  detonated = true;  // once: a chain of blasts cannot set it off again
  StartRoutine("Detonate", Detonate());
}

void ExplosiveObject::ShowMesh(bool shown) {
  for (auto* r : gameObject()->GetComponentsInChildren<engine::MeshRenderer>(true)) r->SetEnabled(shown);
  for (auto* c : gameObject()->GetComponentsInChildren<engine::Collider>(true)) c->SetEnabled(shown);
}

engine::Routine ExplosiveObject::Detonate() {
  co_await engine::Wait(damageDelay);
  gameObject()->BroadcastMessage("Explode");  // the fracture effect shows the burst
  if (auto* effects = game().FindObjectOfType<WeaponEffects>()) effects->ExplosionEffect(transform()->position());
  if (auto* fx = GetComponentInChildren<engine::ParticleSystem>()) fx->Play();
  ShowMesh(false);
  auto* audio = GetComponent<engine::AudioSource>();
  if (audio) {
    const float ts = engine::Time::timeScale();
    audio->pitch = engine::Random::Range(0.75f * ts, ts);
    audio->Play();
  }
  BlastSpec spec;
  spec.center = transform()->position();
  spec.reach = radius;
  spec.damage = explosionDamage;
  spec.force = blastForce;
  spec.mask = blastMask;
  spec.obstructionMask = obstructionMask;
  ApplyBlast(*this, spec);
  while (audio && audio->isPlaying()) co_await engine::Wait(0.2);
  if (!returnToPool) {
    // A scene barrel re-armed in place would be an invisible bomb that two barrels could
    // trade back and forth; it stays spent and leaves the scene.
    game().Destroy(gameObject());
    co_return;
  }
  hitPoints = initialHitPoints;
  detonated = false;
  ShowMesh(true);
  gameObject()->SetActive(false);  // back in its pool
}

TOVAK_REGISTER(ExplosiveObject, engine::Component) {
  t.Field("hitPoints", &ExplosiveObject::hitPoints);
  t.Field("explosionDamage", &ExplosiveObject::explosionDamage);
  t.Field("damageDelay", &ExplosiveObject::damageDelay);
  t.Field("blastForce", &ExplosiveObject::blastForce);
  t.Field("radius", &ExplosiveObject::radius);
  t.Field("blastMask", &ExplosiveObject::blastMask);
  t.Field("obstructionMask", &ExplosiveObject::obstructionMask);
  t.Field("returnToPool", &ExplosiveObject::returnToPool);
  // Runtime state: the hit points it started with and whether it went off.
  t.State("initialHitPoints", &ExplosiveObject::initialHitPoints);
  t.State("detonated", &ExplosiveObject::detonated);
  t.Method("ApplyDamage", &ExplosiveObject::ApplyDamage);
  t.Method("Detonate", &ExplosiveObject::Detonate);
}

}  // namespace game
