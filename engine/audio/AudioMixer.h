#pragma once
// The software mixer: every voice summed into interleaved stereo float frames at the
// output rate. Frames are counted from the first mix; that count is the audio clock, and
// a voice scheduled for frame N is heard from exactly that output frame. Game thread only.
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "engine/math/Math.h"

namespace engine {

class AudioClip;

enum class AudioRolloffMode { Logarithmic, Linear };

// What a voice is mixed with; its owner rewrites it before each mix.
struct AudioVoiceParams {
  float volume = 1;
  float pitch = 1;
  float panStereo = 0;     // -1 left .. 1 right, applied before spatial panning
  float spatialBlend = 0;  // 0: 2D (no attenuation or pan from position), 1: fully 3D
  float minDistance = 1;
  float maxDistance = 500;
  AudioRolloffMode rolloffMode = AudioRolloffMode::Logarithmic;
  Vector3 position{0, 0, 0};
  bool loop = false;
  bool mute = false;
  bool ignoreListenerPause = false;
  bool ignoreListenerVolume = false;
};

struct AudioListenerState {
  Vector3 position{0, 0, 0};
  Vector3 right{1, 0, 0};
  float volume = 1;
  bool paused = false;
};

class AudioMixer {
 public:
  using VoiceId = std::uint64_t;
  static constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();
  // More voices than this are refused: the cost of a mix must stay bounded.
  static constexpr std::size_t kMaxVoices = 256;

  struct Voice {
    VoiceId id = 0;
    const void* owner = nullptr;  // who may change or stop it (null: nobody)
    std::shared_ptr<const AudioClip> clip;
    AudioVoiceParams params;
    float volumeScale = 1;
    bool oneShot = false;
    bool paused = false;
    std::int64_t startFrame = 0;       // output frame it is first heard at
    std::int64_t endFrame = kNever;    // output frame it stops at
    double position = 0;               // in clip frames
    float gainL = 0, gainR = 0;        // last applied, for ramps
    bool gainSet = false;
    bool done = false;
  };

  explicit AudioMixer(int sampleRate = 48000);

  int sampleRate() const { return sampleRate_; }
  // Output frames mixed so far.
  std::int64_t mixedFrames() const { return mixedFrames_; }
  // The audio clock: seconds of output mixed.
  double dspTime() const { return clockBase_ + static_cast<double>(mixedFrames_ - rateBaseFrame_) / sampleRate_; }
  // The output frame a clock time falls on.
  std::int64_t FrameAt(double dspTime) const;
  // Changing the rate (a new device) keeps the clock's time.
  void SetSampleRate(int rate);

  // Adds a voice heard from output frame `startFrame` (the next mixed frame when that is
  // already past). 0 when the clip is empty or null, or the mixer is full.
  VoiceId Start(std::shared_ptr<const AudioClip> clip, const AudioVoiceParams& params, std::int64_t startFrame,
                const void* owner, bool oneShot = false, float volumeScale = 1, double clipPosition = 0);
  Voice* Find(VoiceId id);
  const Voice* Find(VoiceId id) const;
  void StopVoice(VoiceId id);
  // Stops every voice of that owner.
  void StopOwner(const void* owner);
  std::vector<Voice>& voices() { return voices_; }
  const std::vector<Voice>& voices() const { return voices_; }
  std::size_t voiceCount() const { return voices_.size(); }

  void SetListener(const AudioListenerState& listener) { listener_ = listener; }
  // The player's master volume (0..1, NaN reads as 1): scales every voice, also those that
  // ignore the listener's volume. The mixer has no groups, so music and effects share it.
  void SetMasterVolume(float volume);
  float masterVolume() const { return masterVolume_; }
  const AudioListenerState& listener() const { return listener_; }

  // Mixes the next `frames` frames into `out` (2 × frames floats, overwritten) and
  // advances the clock; voices that ended are dropped.
  void Mix(float* out, int frames);

  // Gain of distance `d` for a roll-off mode: 1 inside minDistance; logarithmic falls as
  // min/d and stops falling at maxDistance; linear reaches 0 at maxDistance.
  static float Attenuation(AudioRolloffMode mode, float distance, float minDistance, float maxDistance);
  // Left and right gains of a voice for the current listener (without ramps).
  void Gains(const Voice& v, float& left, float& right) const;

  // Float to 16-bit with clipping.
  static void ToInt16(const float* in, std::int16_t* out, std::size_t count);

 private:
  void MixVoice(Voice& v, float* out, int frames);

  int sampleRate_;
  std::int64_t mixedFrames_ = 0;
  double clockBase_ = 0;            // seconds before the current rate took over
  std::int64_t rateBaseFrame_ = 0;  // mixedFrames_ when it did
  VoiceId nextId_ = 0;
  std::vector<Voice> voices_;
  AudioListenerState listener_;
  float masterVolume_ = 1;
  bool warnedFull_ = false;
};

}  // namespace engine
