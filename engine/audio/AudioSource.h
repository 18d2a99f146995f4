#pragma once
// A sound emitter on a game object: one main voice (Play, PlayScheduled, PlayDelayed)
// and any number of one-shots, mixed with the source's current settings and position.
// Disabling or destroying the source silences all of them.
#include <cstdint>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/reflect/Reflect.h"

TOVAK_ENUM(engine::AudioRolloffMode, {engine::AudioRolloffMode::Logarithmic, "Logarithmic"},
           {engine::AudioRolloffMode::Linear, "Linear"});

namespace engine {

class AudioSystem;

class AudioSource : public Component {
 public:
  AudioClipRef clip;
  float volume = 1;
  float pitch = 1;  // 0..3; 2 plays an octave up in half the time
  bool loop = false;
  bool mute = false;
  bool playOnAwake = true;  // plays the clip each time the source becomes enabled
  float panStereo = 0;
  float spatialBlend = 0;  // 0: 2D, 1: 3D (distance roll-off and pan from the listener)
  float minDistance = 1;
  float maxDistance = 500;
  AudioRolloffMode rolloffMode = AudioRolloffMode::Logarithmic;
  int priority = 128;  // stored for content; voices are not culled by it
  bool ignoreListenerPause = false;  // keeps playing under AudioListener::pause (menu sounds)
  bool ignoreListenerVolume = false;

  ~AudioSource() override;
  void OnEnable() override;
  void OnDisable() override;

  // Plays the clip from the start (or from the time set while stopped); resumes a paused
  // source. A disabled source logs and stays silent.
  void Play();
  // Plays after `delay` seconds of audio clock.
  void PlayDelayed(float delay);
  // Plays from the exact output frame at which the audio clock reads `dspTime` (at once
  // when that is past).
  void PlayScheduled(double dspTime);
  // Moves the start of a scheduled play that has not begun yet.
  void SetScheduledStartTime(double dspTime);
  // Ends the main voice at the output frame of `dspTime`.
  void SetScheduledEndTime(double dspTime);
  // Plays `clip` on top of whatever plays, scaled by volumeScale; never loops.
  void PlayOneShot(const AudioClipRef& oneShot, float volumeScale = 1);
  void PlayOneShotClip(const AudioClipRef& oneShot) { PlayOneShot(oneShot, 1); }
  void Stop();
  void Pause();
  void UnPause();

  // Something is playing or scheduled and not paused.
  bool isPlaying() const;
  // Playback position of the main voice in seconds / clip frames.
  float time() const;
  void SetTime(float seconds);
  int timeSamples() const;
  void SetTimeSamples(int frames);

  // A 3D one-shot at a point, not tied to any object (it plays to its end).
  static void PlayClipAtPoint(const AudioClipRef& clip, const Vector3& position, float volume = 1);

  // The settings voices are mixed with now.
  AudioVoiceParams voiceParams() const;

 private:
  friend class AudioSystem;
  AudioSystem* system();
  const AudioMixer* mixer() const;
  bool CanPlay(const char* what);
  void StartMain(std::int64_t startFrame);

  AudioSystem* system_ = nullptr;
  AudioMixer::VoiceId mainVoice_ = 0;
  double startPosition_ = 0;  // clip frame the next Play starts from
  bool warnedDisabled_ = false;
};

}  // namespace engine
