/*
 * Plays a one-off sound at a point on an object from pool 0, then starts that object's timer. The
 * result is null if the clip, pool, object or audio source is lacking.
 */
#include "game/weapons/PlayAudioAtPos.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "game/weapons/TempAudioTimer.h"
#include "game/weapons/VarnObjectPool.h"

namespace game {

engine::AudioSource* PlayAudioAtPos::PlayClipAt(const engine::AudioClipRef& clip, engine::Vector3 pos, float vol,
                                                float blend, float pitch, float minDist, float maxDist) {
  if (!clip) return nullptr;
  VarnObjectPool* pool = VarnObjectPool::Instance();
  if (!pool) return nullptr;
  engine::GameObject* obj = pool->SpawnPooledObj(0, pos, engine::IdentityQuaternion());
  if (!obj) return nullptr;
  auto* timer = obj->GetComponent<TempAudioTimer>();
  engine::AudioSource* src = timer && timer->aSource ? timer->aSource.get() : obj->GetComponent<engine::AudioSource>();
  if (!src) {
    // The object was already taken from the pool, so it is switched off again and not left active
    // without a sound.
    obj->SetActive(false);
    return nullptr;
  }
  // A reused source still carries its last sound's settings, so each one is overwritten before
  // Play.
  src->clip = clip;
  src->spatialBlend = blend;
  src->minDistance = minDist;
  src->maxDistance = maxDist;
  src->volume = vol;
  src->pitch = pitch;
  src->Play();
  if (timer) timer->StartTimer();
  return src;
}

}  // namespace game
