#pragma once
// Positional one-shot sounds: a temporary sound object from pool 0 is placed, set up,
// played and switched off again by its TempAudioTimer when the clip has played.
#include "engine/audio/AudioClip.h"
#include "engine/math/Math.h"

namespace engine {
class AudioSource;
}

namespace game {

class PlayAudioAtPos {
 public:
  // The source that plays, or null when there is no clip, no pool or no free sound object.
  static engine::AudioSource* PlayClipAt(const engine::AudioClipRef& clip, engine::Vector3 pos, float vol,
                                         float blend = 1, float pitch = 1, float minDist = 1, float maxDist = 500);
};

}  // namespace game
