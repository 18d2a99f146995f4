/*
 * Switches its sound object off once the source has stopped: StartTimer arms the check, and Update
 * disarms it again.
 */
#include "game/weapons/TempAudioTimer.h"

#include "engine/audio/AudioSource.h"
#include "engine/runtime/Game.h"
#include "engine/core/GameObject.h"
#include "engine/reflect/Reflect.h"

namespace game {

void TempAudioTimer::Awake() {
  if (!aSource) aSource = GetComponent<engine::AudioSource>();
}

void TempAudioTimer::StartTimer() { running_ = true; }

void TempAudioTimer::Update() {
  if (!running_) return;
  engine::AudioSource* src = aSource.get();
  // A missing source counts as finished, so the object goes off on the first armed frame.
  if (src && src->isPlaying()) return;
  running_ = false;
  gameObject()->SetActive(false);
}

TOVAK_REGISTER(TempAudioTimer, engine::Component) {
  t.Field("aSource", &TempAudioTimer::aSource);
  t.Method("StartTimer", &TempAudioTimer::StartTimer);
}

}  // namespace game
