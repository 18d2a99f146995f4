#include "game/level/BreakableObject.h"

#include "engine/audio/AudioSource.h"
#include "engine/runtime/Game.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/ParticleSystem.h"
#include "game/level/PropRewards.h"
#include "game/progress/GoldAward.h"
#include "game/weapons/Linked.h"

namespace game {

void BreakableObject::Start() {
  myTransform = transform();
  hitPoints = 50;  // whatever the scene stored
  breakParticles = GetComponent<engine::ParticleSystem>();
  if (!AIComponent) AIComponent = FindNamed(gameObject(), LinkedTypes::names().ai);
}

void BreakableObject::ApplyDamage(float damage, bool ismorvek) {
  hitPoints -= damage;
  if (hitPoints > 0 || broken) return;
  if (breakParticles) breakParticles->Play();
  if (auto* audio = GetComponent<engine::AudioSource>()) {
    const float ts = engine::Time::timeScale();
    audio->pitch = engine::Random::Range(0.95f * ts, ts);
    audio->Play();
  }
  // Broken before the explosion runs: a blast it sets off cannot break it a second time.
  broken = true;
  if (ismorvek) StartExplosionMorvek();
  else StartExplosion();
}

void BreakableObject::Shatter() {
  gameObject()->BroadcastMessage("Explode");
  CallIfPresent(ScenePlayer(game()), "Destroysound");
}

void BreakableObject::PayGold(bool enemyPopup) {
  if (robot || !PropsPay()) return;
  AwardGold(PropAward(), PropPopup(game(), enemyPopup));
}

void BreakableObject::StartExplosion() {
  Shatter();
  PayGold(false);
  if (sloMoKillChance >= engine::Random::value())
    CallIfPresent(ScenePlayer(game()), "ActivateBulletTime", {1.0f});
  game().Destroy(gameObject());
}

void BreakableObject::StartExplosionMorvek() {
  Shatter();
  PayGold(true);
  game().Destroy(gameObject());
}

TOVAK_REGISTER(BreakableObject, engine::Component) {
  t.Field("hitPoints", &BreakableObject::hitPoints);
  t.Field("breakParticles", &BreakableObject::breakParticles);
  t.Field("broken", &BreakableObject::broken);
  t.Field("myTransform", &BreakableObject::myTransform);
  t.Field("sloMoKillChance", &BreakableObject::sloMoKillChance);
  t.Field("AIComponent", &BreakableObject::AIComponent);
  t.Field("robot", &BreakableObject::robot);
  t.Method("ApplyDamage", &BreakableObject::ApplyDamage);
  t.Method("StartExplosion", &BreakableObject::StartExplosion);
  t.Method("StartExplosionMorvek", &BreakableObject::StartExplosionMorvek);
}

}  // namespace game
