#pragma once
// The output of headless runs and of machines without sound: nothing is heard, the clock
// follows the game's unscaled time and the mixer keeps pace with it, so voices start,
// end and report their time as they would with a sound card. Tests may keep the output.
#include <cstdint>
#include <vector>

#include "engine/audio/AudioDevice.h"

namespace engine {

class NullAudioDevice : public AudioDevice {
 public:
  explicit NullAudioDevice(int sampleRate = 48000) : sampleRate_(sampleRate) {}

  std::string_view name() const override { return "null"; }
  int sampleRate() const override { return sampleRate_; }
  void Attach(double unscaledTime, const AudioMixer& mixer) override;
  std::int64_t FramesWanted(double unscaledTime, float unscaledDt, const AudioMixer& mixer) override;
  void Submit(const std::int16_t* interleaved, int frames) override;
  double Clock(double unscaledTime, const AudioMixer& mixer) const override;

  // Keeps every submitted frame (interleaved stereo) while on.
  void SetCapture(bool on) { capture_ = on; }
  const std::vector<std::int16_t>& captured() const { return captured_; }
  void ClearCapture() { captured_.clear(); }

 private:
  int sampleRate_;
  double baseTime_ = 0;   // game unscaled time at Attach
  double baseClock_ = 0;  // audio clock at Attach
  bool capture_ = false;
  std::vector<std::int16_t> captured_;
};

}  // namespace engine
