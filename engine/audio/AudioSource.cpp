/*
 * Lets a scene component play sounds by driving voices in the audio system's mixer. Play,
 * PlayDelayed and PlayScheduled share one main voice, remembered by id, while one-shots run beside
 * it and are found only through their owner pointer. The source registers with the system on the
 * first playback request, and until then the calls that only adjust playback do nothing or work on
 * a stored start position. The main voice's id may outlive the voice, so it is looked up afresh
 * each time and a failed lookup means playback has ended.
 */
#include "engine/audio/AudioSource.h"

#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/runtime/Game.h"
#include "engine/core/Log.h"

namespace engine {

TOVAK_REGISTER(AudioSource, Component) {
  t.Field("clip", &AudioSource::clip);
  t.Field("volume", &AudioSource::volume);
  t.Field("pitch", &AudioSource::pitch);
  t.Field("loop", &AudioSource::loop);
  t.Field("mute", &AudioSource::mute);
  t.Field("playOnAwake", &AudioSource::playOnAwake);
  t.Field("panStereo", &AudioSource::panStereo);
  t.Field("spatialBlend", &AudioSource::spatialBlend);
  t.Field("minDistance", &AudioSource::minDistance);
  t.Field("maxDistance", &AudioSource::maxDistance);
  t.Field("rolloffMode", &AudioSource::rolloffMode);
  t.Field("priority", &AudioSource::priority);
  t.Field("ignoreListenerPause", &AudioSource::ignoreListenerPause);
  t.Field("ignoreListenerVolume", &AudioSource::ignoreListenerVolume);
  // Playback state is read-only here so that copying a source does not copy its playback.
  t.ReadOnly("isPlaying", &AudioSource::isPlaying);
  t.ReadOnly("time", &AudioSource::time);
  t.ReadOnly("timeSamples", &AudioSource::timeSamples);
  t.Method("Play", &AudioSource::Play);
  t.Method("PlayDelayed", &AudioSource::PlayDelayed);
  t.Method("PlayScheduled", &AudioSource::PlayScheduled);
  t.Method("SetScheduledStartTime", &AudioSource::SetScheduledStartTime);
  t.Method("SetScheduledEndTime", &AudioSource::SetScheduledEndTime);
  // The reflected name is bound to PlayOneShotClip, not to the PlayOneShot overload with a volume
  // scale defined below.
  t.Method("PlayOneShot", &AudioSource::PlayOneShotClip);
  t.Method("Stop", &AudioSource::Stop);
  t.Method("Pause", &AudioSource::Pause);
  t.Method("UnPause", &AudioSource::UnPause);
}

AudioSource::~AudioSource() {
  // The system was given this raw pointer by AddSource, so it must be withdrawn before the object
  // goes away.
  if (system_) system_->RemoveSource(this);
}

// Looks the system up on demand and registers once. While none is found system_ stays null, so a
// later call tries again.
AudioSystem* AudioSource::system() {
  if (!system_) {
    system_ = game().Find<AudioSystem>();
    if (system_) system_->AddSource(this);
  }
  return system_;
}

const AudioMixer* AudioSource::mixer() const { return system_ ? &system_->mixer() : nullptr; }

void AudioSource::OnEnable() {
  // Re-arms the warning, so a source reports ignored calls once per disabled spell rather than on
  // each call.
  warnedDisabled_ = false;
  if (playOnAwake && clip) Play();
}

// Stops one-shots and sounds still waiting for their scheduled start as well, since they have the
// same owner.
void AudioSource::OnDisable() { Stop(); }

bool AudioSource::CanPlay(const char* what) {
  if (!isActiveAndEnabled()) {
    if (!warnedDisabled_)
      Log::Warning(Str("audio: ", what, " on the disabled audio source of \"", gameObject()->path(), "\" is ignored"));
    warnedDisabled_ = true;
    return false;
  }
  // Calling system() also fills system_, so callers may dereference it after a true result.
  return system() != nullptr;
}

AudioVoiceParams AudioSource::voiceParams() const {
  AudioVoiceParams p;
  p.volume = volume;
  p.pitch = pitch;
  p.panStereo = panStereo;
  p.spatialBlend = spatialBlend;
  p.minDistance = minDistance;
  p.maxDistance = maxDistance;
  p.rolloffMode = rolloffMode;
  p.position = transform()->position();
  p.loop = loop;
  p.mute = mute;
  p.ignoreListenerPause = ignoreListenerPause;
  p.ignoreListenerVolume = ignoreListenerVolume;
  return p;
}

// Requires system_ to be set. The old main voice goes first, so replaying restarts the sound
// instead of layering it. If the mixer refuses the clip, mainVoice_ becomes 0, and the stored
// start position is used up either way.
void AudioSource::StartMain(std::int64_t startFrame) {
  AudioMixer& m = system_->mixer();
  m.StopVoice(mainVoice_);
  mainVoice_ = m.Start(clip, voiceParams(), startFrame, this, false, 1, startPosition_);
  startPosition_ = 0;
}

void AudioSource::Play() {
  if (!CanPlay("Play")) return;
  // Play on a paused main voice resumes from where it stood, and UnPause wakes this source's
  // paused one-shots too. The delayed and scheduled variants restart instead.
  if (AudioMixer::Voice* v = system_->mixer().Find(mainVoice_); v && v->paused) {
    UnPause();
    return;
  }
  StartMain(system_->mixer().mixedFrames());
}

void AudioSource::PlayDelayed(float delay) {
  if (!CanPlay("PlayDelayed")) return;
  AudioMixer& m = system_->mixer();
  // A delay of 0.25 s at 48000 Hz is 12000 frames. Negative or non-finite delays start at once,
  // and the 1e15 cap keeps the integer conversion in range.
  double frames = std::isfinite(delay) ? std::max(0.0, static_cast<double>(delay)) * m.sampleRate() : 0.0;
  StartMain(m.mixedFrames() + static_cast<std::int64_t>(std::min(frames, 1e15)));
}

void AudioSource::PlayScheduled(double dspTime) {
  if (!CanPlay("PlayScheduled")) return;
  StartMain(system_->mixer().FrameAt(dspTime));
}

void AudioSource::SetScheduledStartTime(double dspTime) {
  if (!system_) return;
  AudioMixer& m = system_->mixer();
  // Only a voice that has not begun can be moved; a time already past makes it start with the next
  // mixed frame.
  if (AudioMixer::Voice* v = m.Find(mainVoice_); v && v->startFrame > m.mixedFrames())
    v->startFrame = std::max(m.mixedFrames(), m.FrameAt(dspTime));
}

void AudioSource::SetScheduledEndTime(double dspTime) {
  if (!system_) return;
  // This acts on the existing main voice, so it has to follow the call that starts it; a new start
  // resets the end to never.
  if (AudioMixer::Voice* v = system_->mixer().Find(mainVoice_)) v->endFrame = system_->mixer().FrameAt(dspTime);
}

void AudioSource::PlayOneShot(const AudioClipRef& oneShot, float volumeScale) {
  if (!oneShot) {
    Log::Warning(Str("audio: PlayOneShot without a clip on \"", gameObject()->path(), "\""));
    return;
  }
  if (!CanPlay("PlayOneShot")) return;
  AudioMixer& m = system_->mixer();
  AudioVoiceParams p = voiceParams();
  // Nothing keeps a one-shot's id, so a looping one would run until the whole source was stopped.
  p.loop = false;
  m.Start(oneShot, p, m.mixedFrames(), this, true, volumeScale);
}

void AudioSource::Stop() {
  if (system_) system_->mixer().StopOwner(this);
  mainVoice_ = 0;
  startPosition_ = 0;
}

void AudioSource::Pause() {
  if (!system_) return;
  // Marks the voices that exist now, including scheduled ones; a one-shot started afterwards is
  // not paused.
  for (AudioMixer::Voice& v : system_->mixer().voices())
    if (v.owner == this) v.paused = true;
}

void AudioSource::UnPause() {
  if (!system_) return;
  for (AudioMixer::Voice& v : system_->mixer().voices())
    if (v.owner == this) v.paused = false;
}

// A voice waiting for its scheduled frame already counts as playing, and so does one held only by
// the listener's pause.
bool AudioSource::isPlaying() const {
  if (const AudioMixer* m = mixer())
    for (const AudioMixer::Voice& v : m->voices())
      if (v.owner == this && !v.paused && !v.done) return true;
  return false;
}

int AudioSource::timeSamples() const {
  const AudioMixer* m = mixer();
  const AudioMixer::Voice* v = m ? m->Find(mainVoice_) : nullptr;
  return static_cast<int>(v ? v->position : startPosition_);
}

float AudioSource::time() const {
  const AudioMixer* m = mixer();
  const AudioMixer::Voice* v = m ? m->Find(mainVoice_) : nullptr;
  // The voice's own clip is preferred because the clip field may have been reassigned since
  // playback began, and the position must be divided by the frequency of what is heard.
  const AudioClip* c = v ? v->clip.get() : clip.get();
  if (!c || c->frequency() <= 0) return 0;
  return static_cast<float>((v ? v->position : startPosition_) / c->frequency());
}

void AudioSource::SetTimeSamples(int frames) {
  AudioMixer* m = system_ ? &system_->mixer() : nullptr;
  AudioMixer::Voice* v = m ? m->Find(mainVoice_) : nullptr;
  const AudioClip* c = v ? v->clip.get() : clip.get();
  // The last valid frame is the limit: a 100-frame clip allows 0 to 99, and no clip or an empty
  // one allows only 0.
  double limit = c ? std::max(0, c->samples() - 1) : 0;
  double pos = std::clamp(static_cast<double>(frames), 0.0, limit);
  // With a live main voice this seeks at once; otherwise the position waits for the next
  // StartMain.
  if (v) v->position = pos;
  else startPosition_ = pos;
}

void AudioSource::SetTime(float seconds) {
  AudioMixer* m = system_ ? &system_->mixer() : nullptr;
  AudioMixer::Voice* v = m ? m->Find(mainVoice_) : nullptr;
  const AudioClip* c = v ? v->clip.get() : clip.get();
  if (!c || !std::isfinite(seconds)) return;
  double limit = std::max(0, c->samples() - 1);
  // 0.5 s into a 44100 Hz clip is frame 22050; a time past the end stops at the last frame.
  double pos = std::clamp(static_cast<double>(seconds) * c->frequency(), 0.0, limit);
  if (v) v->position = pos;
  else startPosition_ = pos;
}

void AudioSource::PlayClipAtPoint(const AudioClipRef& clip, const Vector3& position, float volume) {
  Game* game = Game::CurrentOrNull();
  AudioSystem* sys = game ? game->Find<AudioSystem>() : nullptr;
  if (!sys || !clip) return;
  AudioVoiceParams p;
  p.volume = volume;
  p.spatialBlend = 1;
  p.position = position;
  // The null owner means no source's Stop or Pause reaches this voice, so it outlasts whoever
  // asked for it and stays at the given position.
  sys->mixer().Start(clip, p, sys->mixer().mixedFrames(), nullptr, true);
}

}  // namespace engine
