/*
 * Sums playing voices into a stereo float buffer and keeps a clock by counting the frames it has
 * produced. Start queues a voice at an absolute output frame; each Mix call then computes the
 * voice's gains, resamples its clip with linear interpolation, adds it to the buffer and drops it
 * once done. The clock advances only after the voices have been mixed, so they share one block
 * start. Start, the stop calls and Mix change the voice vector, so a Voice pointer from Find must
 * not be kept across them.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// Gains move to a new value over this many frames, so volume and position changes between
// mixes do not click.
constexpr int kRampFrames = 64;
// Full spatial pan keeps some of the sound in the far ear, as a head would.
constexpr float kSpatialPanDepth = 0.75f;
// Pitch is clamped to 0 up to this value, so playback never runs backwards, and at pitch 0 a voice
// holds its position.
constexpr float kMaxPitch = 3.0f;

// Sums `count` output frames of a voice; returns false when the clip ran out.
template <int Channels>
bool Accumulate(const float* data, std::int64_t frames, bool loop, double& pos, double step, float* out, int count,
                float& gl, float& gr, float dl, float dr, int ramp, float tl, float tr) {
  // The caller must pass pos in [0, frames), as the first read of data[idx] is not checked. pos,
  // gl and gr are references into the voice, so the next block continues where this one ends.
  const double length = static_cast<double>(frames);
  for (int i = 0; i < count; ++i) {
    if (ramp > 0) {
      gl += dl;
      gr += dr;
      if (--ramp == 0) {
        // Landing on the exact target removes rounding error from the repeated additions;
        // otherwise the next mix could see a difference and ramp again.
        gl = tl;
        gr = tr;
      }
    }
    const std::int64_t idx = static_cast<std::int64_t>(pos);
    const float frac = static_cast<float>(pos - static_cast<double>(idx));
    // The last frame blends toward frame 0 when looping, which keeps the seam smooth, and toward
    // silence (-1) otherwise.
    const std::int64_t next = idx + 1 < frames ? idx + 1 : (loop ? 0 : -1);
    if constexpr (Channels == 1) {
      const float s0 = data[idx];
      const float s1 = next >= 0 ? data[next] : 0.0f;
      const float s = s0 + (s1 - s0) * frac;
      out[2 * i] += s * gl;
      out[2 * i + 1] += s * gr;
    } else {
      const float l0 = data[2 * idx], r0 = data[2 * idx + 1];
      const float l1 = next >= 0 ? data[2 * next] : 0.0f, r1 = next >= 0 ? data[2 * next + 1] : 0.0f;
      out[2 * i] += (l0 + (l1 - l0) * frac) * gl;
      out[2 * i + 1] += (r0 + (r1 - r0) * frac) * gr;
    }
    pos += step;
    if (pos >= length) {
      if (!loop) return false;
      // fmod rather than one subtraction, because a step can be longer than a very short clip:
      // position 7 in a 3-frame clip wraps to 1.
      pos = std::fmod(pos, length);
    }
  }
  if (ramp > 0) {
    gl = tl;
    gr = tr;
  }
  return true;
}

}  // namespace

AudioMixer::AudioMixer(int sampleRate) : sampleRate_(std::max(1, sampleRate)) {}

std::int64_t AudioMixer::FrameAt(double dspTime) const {
  double f = (dspTime - clockBase_) * sampleRate_;
  // NaN and positive infinity map to kNever, negative infinity to the frame where the current rate
  // began. The limits below keep llround within 64 bits.
  if (!std::isfinite(f)) return f < 0 ? rateBaseFrame_ : kNever;
  if (f > 9.0e18) return kNever;
  if (f < -9.0e18) return 0;
  return rateBaseFrame_ + std::llround(f);
}

void AudioMixer::SetSampleRate(int rate) {
  rate = std::max(1, rate);
  if (rate == sampleRate_) return;
  // Scheduled frames keep their clock time under the new rate.
  auto toTime = [&](std::int64_t frame) { return clockBase_ + static_cast<double>(frame - rateBaseFrame_) / sampleRate_; };
  // Times are taken under the old rate before anything changes; -1 marks a frame to leave alone.
  // Going from 48000 to 24000 Hz at frame 48000, a voice due at frame 96000 (2 s) moves to 48000 +
  // 24000 = 72000.
  std::vector<std::pair<double, double>> times;
  for (Voice& v : voices_)
    times.emplace_back(v.startFrame > mixedFrames_ ? toTime(v.startFrame) : -1.0, v.endFrame != kNever ? toTime(v.endFrame) : -1.0);
  // dspTime() depends on the old rate and base frame, so it has to be read before the next two
  // assignments.
  clockBase_ = dspTime();
  rateBaseFrame_ = mixedFrames_;
  sampleRate_ = rate;
  for (std::size_t i = 0; i < voices_.size(); ++i) {
    if (times[i].first >= 0) voices_[i].startFrame = std::max(mixedFrames_, FrameAt(times[i].first));
    if (times[i].second >= 0) voices_[i].endFrame = FrameAt(times[i].second);
  }
}

AudioMixer::VoiceId AudioMixer::Start(std::shared_ptr<const AudioClip> clip, const AudioVoiceParams& params,
                                      std::int64_t startFrame, const void* owner, bool oneShot, float volumeScale,
                                      double clipPosition) {
  // 0 means no voice; real ids start at 1 because nextId_ is incremented before use.
  if (!clip || clip->samples() <= 0) return 0;
  if (voices_.size() >= kMaxVoices) {
    if (!warnedFull_) Log::Warning(Str("audio: ", kMaxVoices, " voices are playing; further sounds are dropped"));
    warnedFull_ = true;
    return 0;
  }
  Voice v;
  v.id = ++nextId_;
  v.owner = owner;
  v.params = params;
  v.oneShot = oneShot;
  v.volumeScale = volumeScale;
  v.startFrame = std::max(startFrame, mixedFrames_);
  double frames = clip->samples();
  // nextafter gives the largest double below the frame count, so a position at or past the end
  // still indexes a real frame.
  v.position = std::isfinite(clipPosition) ? std::clamp(clipPosition, 0.0, std::nextafter(frames, 0.0)) : 0.0;
  v.clip = std::move(clip);
  voices_.push_back(std::move(v));
  return voices_.back().id;
}

AudioMixer::Voice* AudioMixer::Find(VoiceId id) {
  if (id == 0) return nullptr;
  for (Voice& v : voices_)
    if (v.id == id) return &v;
  return nullptr;
}

const AudioMixer::Voice* AudioMixer::Find(VoiceId id) const { return const_cast<AudioMixer*>(this)->Find(id); }

void AudioMixer::StopVoice(VoiceId id) {
  std::erase_if(voices_, [id](const Voice& v) { return v.id == id; });
}

void AudioMixer::StopOwner(const void* owner) {
  // Ownerless voices all carry null, so matching on it would stop unrelated sounds.
  if (!owner) return;
  std::erase_if(voices_, [owner](const Voice& v) { return v.owner == owner; });
  if (voices_.size() < kMaxVoices) warnedFull_ = false;
}

float AudioMixer::Attenuation(AudioRolloffMode mode, float distance, float minDistance, float maxDistance) {
  // Written as a negation so that a NaN distance also yields full gain.
  if (!(distance > minDistance)) return 1.0f;
  if (mode == AudioRolloffMode::Linear) {
    if (!(maxDistance > minDistance)) return 0.0f;
    return Clamp01(1.0f - (distance - minDistance) / (maxDistance - minDistance));
  }
  if (!(minDistance > 0)) return 0.0f;
  // With min 1 and max 500, distance 4 gives 0.25, and distance 1000 is held at 1/500 = 0.002.
  float d = maxDistance > minDistance ? std::min(distance, maxDistance) : minDistance;
  return minDistance / d;
}

void AudioMixer::Gains(const Voice& v, float& left, float& right) const {
  const AudioVoiceParams& p = v.params;
  float gain = p.mute ? 0.0f : std::max(0.0f, p.volume) * std::max(0.0f, v.volumeScale);
  if (!p.ignoreListenerVolume) gain *= std::max(0.0f, listener_.volume);
  gain *= masterVolume_;
  float pan = Clamp(p.panStereo, -1.0f, 1.0f);
  const float blend = Clamp01(p.spatialBlend);
  if (blend > 0) {
    const Vector3 rel = p.position - listener_.position;
    const float d = Magnitude(rel);
    const float att = Attenuation(p.rolloffMode, d, p.minDistance, p.maxDistance);
    // Blends between no attenuation and the full amount: att 0.25 at blend 0.5 gives a factor of
    // 0.625.
    gain *= 1.0f + (att - 1.0f) * blend;
    // A source practically on top of the listener has no usable direction, so it is centred
    // instead of dividing by a near-zero distance.
    float side = d > 1e-4f ? Clamp(Dot(rel / d, listener_.right), -1.0f, 1.0f) * kSpatialPanDepth : 0.0f;
    pan = Clamp(pan * (1.0f - blend) + side * blend, -1.0f, 1.0f);
  }
  if (!std::isfinite(gain) || !std::isfinite(pan)) gain = pan = 0;
  // Balance law: the centre keeps both channels at full gain, so 2D sounds are not quieter.
  left = gain * std::min(1.0f, 1.0f - pan);
  // A sound fully to the right has pan 0.75, which gives left 0.25 and right 1 times the gain.
  right = gain * std::min(1.0f, 1.0f + pan);
}

void AudioMixer::MixVoice(Voice& v, float* out, int frames) {
  if (v.done) return;
  // Returning before the end-frame test means a paused voice keeps its position and is not
  // retired, even if its end time passes; that happens on the first mix after it resumes.
  if (v.paused || (listener_.paused && !v.params.ignoreListenerPause)) return;
  const std::int64_t blockStart = mixedFrames_, blockEnd = mixedFrames_ + frames;
  if (v.endFrame <= blockStart) {
    v.done = true;
    return;
  }
  if (v.startFrame >= blockEnd) return;
  // Schedules become offsets inside the block: for a block starting at frame 1000, a voice due at
  // 1100 is written from offset 100, which makes starts exact to the frame.
  const int begin = static_cast<int>(std::max<std::int64_t>(0, v.startFrame - blockStart));
  const int end = static_cast<int>(std::min<std::int64_t>(frames, v.endFrame - blockStart));
  const AudioClip& clip = *v.clip;
  const std::int64_t clipFrames = clip.samples();
  if (clipFrames <= 0 || clip.data().size() < static_cast<std::size_t>(clipFrames * clip.channels())) {
    v.done = true;
    return;
  }
  if (!(v.position < static_cast<double>(clipFrames))) {
    if (!v.params.loop) {
      v.done = true;
      return;
    }
    v.position = std::fmod(v.position, static_cast<double>(clipFrames));
  }

  float tl, tr;
  Gains(v, tl, tr);
  // A voice's first block begins at its target gains; ramping up from 0 would soften the attack.
  if (!v.gainSet) {
    v.gainL = tl;
    v.gainR = tr;
    v.gainSet = true;
  }
  const int count = end - begin;
  const int ramp = (v.gainL != tl || v.gainR != tr) ? std::min(kRampFrames, count) : 0;
  const float dl = ramp ? (tl - v.gainL) / static_cast<float>(ramp) : 0.0f;
  const float dr = ramp ? (tr - v.gainR) / static_cast<float>(ramp) : 0.0f;
  float pitch = std::isfinite(v.params.pitch) ? Clamp(v.params.pitch, 0.0f, kMaxPitch) : 1.0f;
  // Clip frames consumed per output frame: a 24000 Hz clip at pitch 1 on a 48000 Hz output
  // advances by 0.5.
  const double step = static_cast<double>(pitch) * clip.frequency() / sampleRate_;
  bool more = clip.channels() == 2
                  ? Accumulate<2>(clip.data().data(), clipFrames, v.params.loop, v.position, step, out + 2 * begin, count,
                                  v.gainL, v.gainR, dl, dr, ramp, tl, tr)
                  : Accumulate<1>(clip.data().data(), clipFrames, v.params.loop, v.position, step, out + 2 * begin, count,
                                  v.gainL, v.gainR, dl, dr, ramp, tl, tr);
  if (!more || v.endFrame <= blockEnd) v.done = true;
  v.startFrame = std::max(v.startFrame, blockStart);
}

void AudioMixer::Mix(float* out, int frames) {
  if (frames <= 0) return;
  std::fill_n(out, static_cast<std::size_t>(frames) * 2, 0.0f);
  for (Voice& v : voices_) MixVoice(v, out, frames);
  mixedFrames_ += frames;
  // Finished voices are only flagged during the loop and erased here, since erasing inside it
  // would invalidate the iteration.
  std::erase_if(voices_, [](const Voice& v) { return v.done; });
  if (voices_.size() < kMaxVoices) warnedFull_ = false;
}

void AudioMixer::SetMasterVolume(float volume) { masterVolume_ = std::isnan(volume) ? 1.0f : Clamp(volume, 0.0f, 1.0f); }

void AudioMixer::ToInt16(const float* in, std::int16_t* out, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    float x = in[i];
    if (!(x == x)) x = 0;  // NaN
    x = Clamp(x, -1.0f, 1.0f);
    // Scaling by 32767 keeps both ends in range: 1 becomes 32767 and -1 becomes -32767.
    out[i] = static_cast<std::int16_t>(std::lrint(x * 32767.0f));
  }
}

}  // namespace engine
