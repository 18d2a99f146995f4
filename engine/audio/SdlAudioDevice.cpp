/*
 * Plays 16-bit stereo through SDL's queue when the build has SDL2; otherwise Open gives an error
 * and returns null. Open starts the audio subsystem and a device, and the destructor undoes both.
 * FramesWanted compares a target fill with what is still queued, the caller mixes that many
 * frames, and Submit appends them. No callback pulls samples, so the queue runs dry when frames
 * stop coming.
 */
#include "engine/audio/SdlAudioDevice.h"

#include <algorithm>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Log.h"

#if defined(TOVAK_HAS_SDL2)
// When TOVAK_HAS_SDL2 is defined its value decides, so 0 turns SDL off even where the header
// exists.
#define TOVAK_AUDIO_SDL TOVAK_HAS_SDL2
#elif __has_include(<SDL2/SDL.h>)
#define TOVAK_AUDIO_SDL 1
#else
#define TOVAK_AUDIO_SDL 0
#endif

#if TOVAK_AUDIO_SDL
#include <SDL2/SDL.h>
#endif

namespace engine {

#if TOVAK_AUDIO_SDL

bool SdlAudioDevice::available() { return true; }

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::Open(int wantedRate, std::string* error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (error) *error = Str("SDL audio unavailable: ", SDL_GetError());
    return nullptr;
  }
  SDL_AudioSpec want{};
  want.freq = wantedRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = nullptr;  // fed with SDL_QueueAudio from the game thread
  SDL_AudioSpec have{};
  // Only the rate may differ from the request; SDL converts format and channels itself, so Submit
  // can go on sending 16-bit stereo.
  SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (id == 0) {
    if (error) *error = Str("no SDL audio device: ", SDL_GetError());
    // SDL counts subsystem starts, so the failed open gives back the one made above.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  std::unique_ptr<SdlAudioDevice> dev(new SdlAudioDevice());
  dev->device_ = id;
  dev->sampleRate_ = have.freq > 0 ? have.freq : wantedRate;
  dev->bufferFrames_ = have.samples > 0 ? have.samples : 1024;
  // SDL opens devices paused; without this call the queue would fill and nothing would be heard.
  SDL_PauseAudioDevice(id, 0);
  Log::Info(Str("audio: SDL device \"", SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?", "\" at ",
                dev->sampleRate_, " Hz, ", dev->bufferFrames_, "-frame buffer"));
  return dev;
}

SdlAudioDevice::~SdlAudioDevice() {
  if (device_) {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

// A stereo frame is 4 bytes, so 8192 queued bytes are 2048 frames.
std::int64_t SdlAudioDevice::queuedFrames() const { return SDL_GetQueuedAudioSize(device_) / (2 * sizeof(std::int16_t)); }

void SdlAudioDevice::Submit(const std::int16_t* interleaved, int frames) {
  if (frames <= 0) return;
  if (SDL_QueueAudio(device_, interleaved, static_cast<Uint32>(frames) * 2 * sizeof(std::int16_t)) != 0) {
    static bool warned = false;
    if (!warned) Log::Warning(Str("audio: SDL queue refused samples: ", SDL_GetError()));
    warned = true;
  }
}

#else

bool SdlAudioDevice::available() { return false; }

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::Open(int, std::string* error) {
  if (error) *error = "this build has no SDL audio";
  return nullptr;
}

SdlAudioDevice::~SdlAudioDevice() = default;
std::int64_t SdlAudioDevice::queuedFrames() const { return 0; }
void SdlAudioDevice::Submit(const std::int16_t*, int) {}

#endif

std::int64_t SdlAudioDevice::FramesWanted(double, float unscaledDt, const AudioMixer&) {
  // Keep enough queued to ride over the next frame (and two device buffers), but no more
  // than a quarter second, so sounds started now are heard soon.
  const double frameFrames = 1.5 * static_cast<double>(std::max(0.0f, unscaledDt)) * sampleRate_;
  // At 48000 Hz with a 1024-frame buffer, a 16 ms step compares 2048, 2400 and 1152 and takes
  // 2400. A 100 ms step gives 7200, and a 200 ms step gives 14400, which is cut to 12000.
  const std::int64_t target = std::min<std::int64_t>(
      sampleRate_ / 4, std::max<std::int64_t>({2 * static_cast<std::int64_t>(bufferFrames_), sampleRate_ / 20,
                                               static_cast<std::int64_t>(frameFrames)}));
  return std::max<std::int64_t>(0, target - queuedFrames());
}

double SdlAudioDevice::Clock(double, const AudioMixer& mixer) const { return mixer.dspTime(); }

}  // namespace engine
