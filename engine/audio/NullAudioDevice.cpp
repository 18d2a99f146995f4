#include "engine/audio/NullAudioDevice.h"

#include <algorithm>

#include "engine/audio/AudioMixer.h"

namespace engine {

void NullAudioDevice::Attach(double unscaledTime, const AudioMixer& mixer) {
  baseTime_ = unscaledTime;
  baseClock_ = mixer.dspTime();
}

double NullAudioDevice::Clock(double unscaledTime, const AudioMixer&) const {
  return baseClock_ + (unscaledTime - baseTime_);
}

std::int64_t NullAudioDevice::FramesWanted(double unscaledTime, float, const AudioMixer& mixer) {
  // The game caps its frame delta, so this stays a fraction of a second of work.
  return std::max<std::int64_t>(0, mixer.FrameAt(Clock(unscaledTime, mixer)) - mixer.mixedFrames());
}

void NullAudioDevice::Submit(const std::int16_t* interleaved, int frames) {
  if (capture_ && frames > 0) captured_.insert(captured_.end(), interleaved, interleaved + 2 * static_cast<std::size_t>(frames));
}

}  // namespace engine
