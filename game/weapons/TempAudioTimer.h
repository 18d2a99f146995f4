#pragma once
// On each temporary sound object of pool 0: switches the object off once its clip has
// played, so the copy is free for the next positional sound.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class AudioSource;
}

namespace game {

class TempAudioTimer : public engine::Component {
 public:
  engine::Ref<engine::AudioSource> aSource;

  // Finds the object's own source when the scene set none.
  void Awake() override;
  // Called right after the source was started.
  void StartTimer();
  void OnDisable() override { running_ = false; }
  // Polls the source rather than waiting the clip's length: the clip's speed follows its
  // pitch, and a routine per sound would allocate for every shot.
  void Update() override;

 private:
  bool running_ = false;
};

}  // namespace game
