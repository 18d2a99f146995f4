#pragma once
// The default SDL output device, fed from the game thread through SDL's queue. The clock
// is the count of frames mixed. SDL headers stay in the .cpp.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/AudioDevice.h"

namespace engine {

class SdlAudioDevice : public AudioDevice {
 public:
  // Null (with *error saying why) when SDL has no audio or this build has no SDL.
  static std::unique_ptr<SdlAudioDevice> Open(int wantedRate, std::string* error);
  static bool available();  // built with SDL
  ~SdlAudioDevice() override;

  std::string_view name() const override { return "sdl"; }
  int sampleRate() const override { return sampleRate_; }
  std::int64_t FramesWanted(double unscaledTime, float unscaledDt, const AudioMixer& mixer) override;
  void Submit(const std::int16_t* interleaved, int frames) override;
  double Clock(double unscaledTime, const AudioMixer& mixer) const override;
  // Frames waiting in SDL's queue.
  std::int64_t queuedFrames() const;

 private:
  SdlAudioDevice() = default;
  std::uint32_t device_ = 0;
  int sampleRate_ = 48000;
  int bufferFrames_ = 1024;
};

}  // namespace engine
