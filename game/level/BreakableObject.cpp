/*
 * Wears a prop down and breaks it once. ApplyDamage subtracts from hitPoints and, when none are
 * left, plays the effects, sets broken and picks one of two endings. Both shatter the prop, pay
 * gold and destroy the object; the one for damage not flagged ismorvek may also start bullet time.
 */
#include "game/level/BreakableObject.h"

#include "engine/audio/AudioSource.h"
#include "engine/runtime/Game.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/ParticleSystem.h"
#include "game/level/PropRewards.h"
#include "game/progress/GoldAward.h"
#include "game/combat/EnemyTarget.h"
#include "game/player/FPSPlayer.h"

namespace game {

void BreakableObject::Start() {
  myTransform = transform();
  hitPoints = 50;  // whatever the scene stored
  breakParticles = GetComponent<engine::ParticleSystem>();
  // A link stored in the scene wins; the object's own EnemyBehaviour is looked up only when there
  // is none.
  if (!AIComponent)
    if (auto* ai = GetComponent<EnemyBehaviour>()) AIComponent = &ai->behaviourComponent();
}

void BreakableObject::ApplyDamage(float damage, bool ismorvek) {
  hitPoints -= damage;
  // Hits after the break still lower hitPoints but go no further than this.
  if (hitPoints > 0 || broken) return;
  if (breakParticles) breakParticles->Play();
  if (auto* audio = GetComponent<engine::AudioSource>()) {
    const float ts = engine::Time::timeScale();
    // The pitch follows the time scale, so the sound deepens in slow motion: at a scale of 0.5 it
    // falls between 0.475 and 0.5.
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
  if (FPSPlayer* player = ScenePlayer(game())) player->Destroysound();
}

void BreakableObject::PayGold(bool enemyPopup) {
  if (robot || !PropsPay()) return;
  AwardGold(PropAward(), PropPopup(game(), enemyPopup));
}

void BreakableObject::StartExplosion() {
  Shatter();
  PayGold(false);
  // The chance is met when the draw does not exceed sloMoKillChance. The routine is started on the
  // player rather than here, because this object is destroyed right after.
  if (sloMoKillChance >= engine::Random::value())
    if (FPSPlayer* player = ScenePlayer(game())) player->StartRoutine("ActivateBulletTime", player->ActivateBulletTime(1));
  game().Destroy(gameObject());
}

// Takes the same steps in the same order as StartExplosion, but asks for the enemy pop-up and
// leaves out the bullet time draw.
void BreakableObject::StartExplosionMorvek() {
  Shatter();
  PayGold(true);
  game().Destroy(gameObject());
}

TOVAK_REGISTER(BreakableObject, engine::Component) {
  t.Field("hitPoints", &BreakableObject::hitPoints);
  t.Field("sloMoKillChance", &BreakableObject::sloMoKillChance);
  t.Field("AIComponent", &BreakableObject::AIComponent);
  t.Field("robot", &BreakableObject::robot);
  // Runtime state: what the prop finds for itself and whether it broke.
  t.State("breakParticles", &BreakableObject::breakParticles);
  t.State("broken", &BreakableObject::broken);
  t.State("myTransform", &BreakableObject::myTransform);
  t.Method("ApplyDamage", &BreakableObject::ApplyDamage);
  t.Method("StartExplosion", &BreakableObject::StartExplosion);
  t.Method("StartExplosionMorvek", &BreakableObject::StartExplosionMorvek);
}

}  // namespace game
