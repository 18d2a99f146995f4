/*
 * Drives a game's sound: it owns the mixer and the current output device, and turns the device's
 * demand for frames into mixed 16-bit blocks. Before mixing, the present settings of the sources
 * are copied onto their voices and the listener is read; then the blocks go from mixer to device
 * in order. Sources and listeners are held by raw pointer, so they have to be removed before they
 * die. The clock given to the game asks whichever device is open, so a switch of device hands the
 * time over.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/audio/SdlAudioDevice.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr int kMixBlockFrames = 1024;

[[maybe_unused]] const bool kRegistered = [] {
  Game::RegisterSystem(SystemOrder::Audio, [](Game& game) { return std::make_unique<AudioSystem>(game); });
  return true;
}();

}  // namespace

// The null device comes first so that dspTime() has a device to ask at once; if SDL then cannot
// open, OpenDevice finds this one and keeps it.
AudioSystem::AudioSystem(Game& game) : game_(game), mixer_(kSampleRate) {
  device_ = std::make_unique<NullAudioDevice>(kSampleRate);
  device_->Attach(game_.time().unscaledTime, mixer_);
  game_.SetDspClock([this] { return dspTime(); });
  OpenDevice(AudioDeviceKind::Default);
}

// The clock callback captures this, and sources and listeners may outlive the system, so each link
// back is cut here.
AudioSystem::~AudioSystem() {
  game_.SetDspClock(nullptr);
  for (AudioSource* s : sources_) s->system_ = nullptr;
  for (AudioListener* l : listeners_) l->system_ = nullptr;
}

double AudioSystem::dspTime() const { return device_->Clock(game_.time().unscaledTime, mixer_); }

void AudioSystem::OpenDevice(AudioDeviceKind kind) {
  if (kind == AudioDeviceKind::Default) {
    const char* env = std::getenv("TOVAK_AUDIO");
    std::string choice = env ? env : "";
    if (choice == "null") kind = AudioDeviceKind::Null;
    else if (choice == "sdl") kind = AudioDeviceKind::Sdl;
    else {
      if (!choice.empty()) Log::Warning(Str("audio: TOVAK_AUDIO=\"", choice, "\" is neither null nor sdl; using the default"));
      kind = game_.config().headless ? AudioDeviceKind::Null : AudioDeviceKind::Sdl;
    }
  }
  // A device of the asked kind is already open: keep it (a second SDL device cannot be
  // opened on every driver, and the clock would restart).
  if (kind == AudioDeviceKind::Sdl && device_ && device_->name() == "sdl") return;
  std::unique_ptr<AudioDevice> next;
  if (kind == AudioDeviceKind::Sdl) {
    std::string error;
    next = SdlAudioDevice::Open(kSampleRate, &error);
    if (!next) Log::Warning(Str("audio: ", error, "; playing silence"));
  }
  if (!next) {
    if (device_ && device_->name() == "null") return;  // already there; keep its clock base
    next = std::make_unique<NullAudioDevice>(mixer_.sampleRate());
  }
  // The rate is set before Attach because the null device takes the mixer's clock at that moment
  // as its base.
  mixer_.SetSampleRate(next->sampleRate());
  next->Attach(game_.time().unscaledTime, mixer_);
  device_ = std::move(next);
}

void AudioSystem::AddSource(AudioSource* s) {
  if (std::find(sources_.begin(), sources_.end(), s) == sources_.end()) sources_.push_back(s);
}

void AudioSystem::RemoveSource(AudioSource* s) {
  mixer_.StopOwner(s);
  std::erase(sources_, s);
}

void AudioSystem::AddListener(AudioListener* l) {
  if (std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end()) listeners_.push_back(l);
}

void AudioSystem::RemoveListener(AudioListener* l) { std::erase(listeners_, l); }

void AudioSystem::SyncVoices() {
  const AudioSource* last = nullptr;
  AudioVoiceParams params;
  for (AudioMixer::Voice& v : mixer_.voices()) {
    if (!v.owner) continue;  // detached one-shots keep the settings they started with
    // Every voice with an owner belongs to a live source: sources stop theirs when they go.
    const auto* s = static_cast<const AudioSource*>(v.owner);
    // Neighbouring voices of one source share a single voiceParams() call. The loop flag is
    // cleared on the voice's copy, so a one-shot from a looping source still ends and the next
    // voice keeps the source's own flag.
    if (s != last) {
      params = s->voiceParams();
      last = s;
    }
    v.params = params;
    if (v.oneShot) v.params.loop = false;
  }
}

AudioListenerState AudioSystem::ListenerState() {
  AudioListenerState state;
  state.volume = AudioListener::volume;
  state.paused = AudioListener::pause;
  // The first enabled listener in registration order wins. With none, position and right keep
  // their defaults, while volume and pause still apply.
  AudioListener* active = nullptr;
  int count = 0;
  for (AudioListener* l : listeners_)
    if (l->isActiveAndEnabled()) {
      if (!active) active = l;
      ++count;
    }
  if (count > 1 && !warnedListeners_) {
    Log::Warning(Str("audio: ", count, " audio listeners are enabled; \"", active->gameObject()->path(), "\" is used"));
    warnedListeners_ = true;
  }
  if (active) {
    state.position = active->transform()->position();
    state.right = active->transform()->right();
  }
  return state;
}

void AudioSystem::MixPending(float unscaledDt) {
  std::int64_t wanted = device_->FramesWanted(game_.time().unscaledTime, unscaledDt, mixer_);
  if (wanted <= 0) return;
  // A stall longer than this is not made up for: the clock would only fall further behind.
  wanted = std::min<std::int64_t>(wanted, 2 * static_cast<std::int64_t>(mixer_.sampleRate()));
  SyncVoices();
  mixer_.SetListener(ListenerState());
  mixBuffer_.resize(2 * kMixBlockFrames);
  outBuffer_.resize(2 * kMixBlockFrames);
  // A demand for 2500 frames goes out as blocks of 1024, 1024 and 452. The buffers hold two
  // samples per frame, hence the doubled sizes.
  while (wanted > 0) {
    int n = static_cast<int>(std::min<std::int64_t>(wanted, kMixBlockFrames));
    mixer_.Mix(mixBuffer_.data(), n);
    AudioMixer::ToInt16(mixBuffer_.data(), outBuffer_.data(), 2 * static_cast<std::size_t>(n));
    device_->Submit(outBuffer_.data(), n);
    wanted -= n;
  }
}

void AudioSystem::FrameEnd() { MixPending(game_.time().unscaledDeltaTime); }

}  // namespace engine
