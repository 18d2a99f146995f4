#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSystem.h"

namespace engine {

TOVAK_REGISTER(AudioListener, Component) {}

AudioListener::~AudioListener() {
  if (system_) system_->RemoveListener(this);
}

void AudioListener::OnEnable() {
  if (!system_) system_ = game().Find<AudioSystem>();
  if (system_) system_->AddListener(this);
}

// A disabled listener stays known to the system (which skips it) until it is destroyed.
void AudioListener::OnDisable() {}

}  // namespace engine
