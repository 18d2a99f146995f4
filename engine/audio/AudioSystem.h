#pragma once
// A game's audio: the mixer, the output device and the audio clock. Mixing happens on the
// game thread at the end of each frame (after destroys, so a destroyed source is never
// heard again), for as many frames as the device wants.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioMixer.h"
#include "engine/runtime/Game.h"

namespace engine {

class AudioListener;
class AudioSource;

enum class AudioDeviceKind {
  Default,  // TOVAK_AUDIO=null|sdl when set; else null when headless, SDL otherwise
  Null,
  Sdl,
};

class AudioSystem : public GameSystem {
 public:
  static constexpr int kSampleRate = 48000;

  explicit AudioSystem(Game& game);
  ~AudioSystem() override;
  // Switches the output. An SDL device that cannot open means the null device and one
  // log line; the clock carries on from where it was either way.
  void OpenDevice(AudioDeviceKind kind = AudioDeviceKind::Default);
  AudioDevice& device() const { return *device_; }
  AudioMixer& mixer() { return mixer_; }
  const AudioMixer& mixer() const { return mixer_; }
  double dspTime() const;

  void FrameEnd() override;
  // Mixes what the device wants now (FrameEnd does this every frame).
  void MixPending(float unscaledDt);

 private:
  friend class AudioSource;
  friend class AudioListener;
  void AddSource(AudioSource* s);
  void RemoveSource(AudioSource* s);
  void AddListener(AudioListener* l);
  void RemoveListener(AudioListener* l);
  void SyncVoices();
  AudioListenerState ListenerState();

  Game& game_;
  AudioMixer mixer_;
  std::unique_ptr<AudioDevice> device_;
  std::vector<AudioSource*> sources_;
  std::vector<AudioListener*> listeners_;  // every listener ever enabled, in that order, until destroyed
  std::vector<float> mixBuffer_;
  std::vector<std::int16_t> outBuffer_;
  bool warnedListeners_ = false;
};

}  // namespace engine
