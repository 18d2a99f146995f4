/*
 * Keeps a prop hanging until the first knock: damage and collisions both end in Release, which
 * plays the sound, turns gravity on and wakes the body. The body's own useGravity doubles as the
 * already-fallen flag, so later knocks do nothing.
 */
#include "game/weapons/AppleFall.h"

#include "engine/audio/AudioSource.h"
#include "engine/runtime/Game.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Reflect.h"

namespace game {

void AppleFall::Awake() {
  if (!myTransform) myTransform = transform();
}

void AppleFall::ApplyDamage(float /*damage*/) { Release(); }

void AppleFall::Release() {
  engine::Transform* t = myTransform ? myTransform.get() : transform();
  auto* body = t->gameObject()->GetComponent<engine::Rigidbody>();
  if (!body || body->useGravity) return;
  if (auto* audio = t->gameObject()->GetComponent<engine::AudioSource>()) {
    // The pitch follows slow motion: at a time scale of 0.5 it lies between 0.375 and 0.5.
    const float ts = engine::Time::timeScale();
    audio->pitch = engine::Random::Range(0.75f * ts, ts);
    audio->Play();
  }
  body->useGravity = true;
  body->WakeUp();
}

TOVAK_REGISTER(AppleFall, engine::Component) {
  t.Field("myTransform", &AppleFall::myTransform);
  t.Method("ApplyDamage", &AppleFall::ApplyDamage);
}

}  // namespace game
