// Mixing cost: 64 voices (mixed rates, pitches, 2D and 3D, some looping) into 48 kHz
// stereo. The budget is 5 % of a core: one second of audio in at most 50 ms.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/runtime/Game.h"

namespace {

// `frames` counts per channel, so the buffer holds frames times channels samples. The contents
// depend on the index alone and are the same in every run.
engine::AudioClipRef Tone(int frames, int rate, int channels) {
  auto clip = engine::AudioClip::Create("tone", frames, channels, rate);
  std::vector<float> data(static_cast<std::size_t>(frames) * channels);
  // The remainder runs from 0 to 1999, which maps to -1.0 up to 0.999; sample 1 gives 1919 and so
  // 0.919.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<float>((i * 7919) % 2000) / 1000.0f - 1.0f;
  clip->SetData(data);
  return clip;
}

void StartVoices(engine::AudioMixer& m, const std::vector<engine::AudioClipRef>& clips) {
  for (int i = 0; i < 64; ++i) {
    engine::AudioVoiceParams p;
    // Looping keeps the voices alive however many iterations are timed.
    p.loop = true;
    // Runs from 0.75 for the first voice to 1.38 for the last.
    p.pitch = 0.75f + 0.01f * static_cast<float>(i);
    p.volume = 0.1f;
    p.spatialBlend = (i % 2) ? 1.0f : 0.0f;
    p.position = engine::Vector3(static_cast<float>(i % 8) - 4, 0, static_cast<float>(i / 8));
    // Taken modulo 4 so that the odd voices, the spatial ones, are split between both rolloff
    // modes: voice 1 is logarithmic, voice 3 linear.
    p.rolloffMode = (i % 4) < 2 ? engine::AudioRolloffMode::Logarithmic : engine::AudioRolloffMode::Linear;
    m.Start(clips[static_cast<std::size_t>(i) % clips.size()], p, 0, nullptr);
  }
}

// One iteration mixes one second of audio in 1024-frame blocks.
void BM_Mix64VoicesOneSecond(benchmark::State& state) {
  // Four clips over 64 voices give each clip 16. The stereo clip at index 2 falls to even voices,
  // which are all 2D.
  std::vector<engine::AudioClipRef> clips = {Tone(22050, 22050, 1), Tone(44100, 44100, 1), Tone(48000, 48000, 2),
                                             Tone(11025, 22050, 1)};
  engine::AudioMixer m(48000);
  StartVoices(m, clips);
  // Room for a full block of 1024 stereo frames, two samples each.
  std::vector<float> buf(2 * 1024);
  std::vector<std::int16_t> out(2 * 1024);
  for (auto _ : state) {
    for (int done = 0; done < 48000; done += 1024) {
      // 48000 is not a multiple of 1024: after 46 full blocks the last one has 896 frames.
      int n = std::min(1024, 48000 - done);
      m.Mix(buf.data(), n);
      engine::AudioMixer::ToInt16(buf.data(), out.data(), 2 * static_cast<std::size_t>(n));
    }
    benchmark::DoNotOptimize(out.data());
  }
  // Read after the timing; fewer than 64 would mean that some voices ended and the result covers
  // less work.
  state.counters["voices"] = static_cast<double>(m.voiceCount());
}
BENCHMARK(BM_Mix64VoicesOneSecond)->Unit(benchmark::kMillisecond);

// The same through the game: 64 sources on objects, 60 frames of 1/60 s (one second).
void BM_Game64SourcesOneSecond(benchmark::State& state) {
  engine::Game game;
  auto clip = Tone(22050, 22050, 1);
  for (int i = 0; i < 64; ++i) {
    auto* go = game.CreateObject("Source");
    go->transform()->SetPosition(engine::Vector3(static_cast<float>(i), 0, 0));
    auto* s = go->AddComponent<engine::AudioSource>();
    s->clip = clip;
    s->loop = true;
    // Every source is fully 3D here, unlike the half of the voices above, and they stand in a row
    // from x = 0 to 63.
    s->spatialBlend = 1;
    s->Play();
  }
  // Times whole game frames, so the result includes the engine's other per-frame work besides the
  // audio.
  for (auto _ : state)
    for (int f = 0; f < 60; ++f) game.Frame(1.0f / 60.0f);
  state.counters["voices"] = static_cast<double>(game.Find<engine::AudioSystem>()->mixer().voiceCount());
}
BENCHMARK(BM_Game64SourcesOneSecond)->Unit(benchmark::kMillisecond);

}  // namespace
