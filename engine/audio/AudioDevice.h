#pragma once
// Where mixed sound goes, and what the audio clock reads. The mixer runs on the game
// thread once a frame and asks the device how many frames it wants.
#include <cstdint>
#include <string_view>

namespace engine {

class AudioMixer;

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  virtual std::string_view name() const = 0;
  virtual int sampleRate() const = 0;
  // Called when the device becomes the game's output, with the game's unscaled time.
  virtual void Attach(double /*unscaledTime*/, const AudioMixer& /*mixer*/) {}
  // Output frames to mix now; `unscaledDt` is the length of the frame that just ran.
  virtual std::int64_t FramesWanted(double unscaledTime, float unscaledDt, const AudioMixer& mixer) = 0;
  // Interleaved stereo 16-bit frames.
  virtual void Submit(const std::int16_t* interleaved, int frames) = 0;
  // The audio clock in seconds.
  virtual double Clock(double unscaledTime, const AudioMixer& mixer) const = 0;
};

}  // namespace engine
