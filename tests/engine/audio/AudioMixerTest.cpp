// The mixer on its own: roll-off, spatial pan, pitch and resampling, clipping.
#include <gtest/gtest.h>

#include "engine/audio/AudioMixer.h"
#include "tests/engine/audio/AudioTestSupport.h"

namespace engine::test {
namespace {

// Tests the mixer without a game: static helpers are called directly, and voices are started and
// pulled through Mix block by block. Roll-off and gain tests compare computed numbers, while pitch
// and voice tests look at the interleaved stereo output, where sample 2 * i is the left channel of
// frame i. Logarithmic roll-off is min / d with d held between min and max, so d = 10 and min = 2
// give 0.2. Linear is 1 - (d - min) / (max - min), so 8.5 between 1 and 11 gives 0.25.
TEST(AudioMixerRolloff, BothModesFollowTheirCurves) {
  using M = AudioRolloffMode;
  struct Case {
    M mode;
    float d, min, max, gain;
  };
  const Case cases[] = {
      {M::Logarithmic, 0, 1, 500, 1},       {M::Logarithmic, 1, 1, 500, 1},     {M::Logarithmic, 2, 1, 500, 0.5f},
      {M::Logarithmic, 10, 2, 500, 0.2f},   {M::Logarithmic, 500, 1, 500, 1.0f / 500},
      {M::Logarithmic, 5000, 1, 500, 1.0f / 500},  // stops falling at maxDistance
      {M::Logarithmic, 4, 5, 2, 1},         {M::Logarithmic, 8, 4, 2, 1},       // max below min: no fall
      {M::Linear, 0, 1, 11, 1},             {M::Linear, 1, 1, 11, 1},           {M::Linear, 6, 1, 11, 0.5f},
      {M::Linear, 8.5f, 1, 11, 0.25f},      {M::Linear, 11, 1, 11, 0},          {M::Linear, 50, 1, 11, 0},
      {M::Linear, 3, 2, 2, 0},              // degenerate range: in or out
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.mode == M::Linear ? "linear" : "log") << " d=" << c.d << " min=" << c.min
                                      << " max=" << c.max);
    EXPECT_NEAR(AudioMixer::Attenuation(c.mode, c.d, c.min, c.max), c.gain, 1e-6f);
  }
}

// A blend of 0 makes the voice 2D and 1 makes it fully spatial. With minDistance 1, the expected
// distance gain is simply 1 / d.
AudioMixer::Voice VoiceAt(Vector3 position, float blend) {
  AudioMixer::Voice v;
  v.params.spatialBlend = blend;
  v.params.position = position;
  v.params.minDistance = 1;
  v.params.maxDistance = 100;
  return v;
}

TEST(AudioMixerSpatial, BlendAndPanFollowTheListener) {
  AudioMixer m;
  AudioListenerState listener;
  listener.position = {10, 0, 0};
  listener.right = {0, 0, -1};  // turned so that world -Z is to its right
  m.SetListener(listener);
  float l, r;
  m.Gains(VoiceAt({10, 0, -4}, 1), l, r);  // 4 m to the right
  EXPECT_GT(r, 0.2f);
  EXPECT_LT(l, r * 0.5f);
  // Panning only lowers the far channel; the near one keeps the whole distance gain, 1 / 4.
  EXPECT_NEAR(std::max(l, r), 0.25f, 1e-5f);
  m.Gains(VoiceAt({10, 0, -4}, 0), l, r);  // 2D ignores position
  EXPECT_FLOAT_EQ(l, 1);
  EXPECT_FLOAT_EQ(r, 1);
  m.Gains(VoiceAt({10, 0, 4}, 0.5f), l, r);  // half way: gain 1 + (0.25 - 1) / 2
  EXPECT_NEAR(std::max(l, r), 0.625f, 1e-5f);
  EXPECT_GT(l, r);
  m.Gains(VoiceAt({10, 0, 0}, 1), l, r);  // at the listener: centred, full
  EXPECT_FLOAT_EQ(l, 1);
  EXPECT_FLOAT_EQ(r, 1);

  // A 2D voice leaves just the volumes to multiply: source, voice scale and listener, 0.5 * 0.5 *
  // 0.5 = 0.125. Without the listener's share it is 0.25.
  AudioMixer::Voice v = VoiceAt({0, 0, 0}, 0);
  v.params.volume = 0.5f;
  v.volumeScale = 0.5f;
  listener.volume = 0.5f;
  m.SetListener(listener);
  m.Gains(v, l, r);
  EXPECT_FLOAT_EQ(l, 0.125f);
  v.params.ignoreListenerVolume = true;
  m.Gains(v, l, r);
  EXPECT_FLOAT_EQ(l, 0.25f);
  v.params.mute = true;
  m.Gains(v, l, r);
  EXPECT_FLOAT_EQ(l, 0);
}

// Counts output frames until the voice ends, mixing in blocks.
std::int64_t PlayedFrames(AudioMixer& m, AudioMixer::VoiceId id, std::vector<float>* left = nullptr) {
  std::vector<float> buf(2 * 512);
  std::int64_t heard = 0;
  // Ends only when the mixer drops the voice, so a looping voice would hang here.
  while (m.Find(id)) {
    m.Mix(buf.data(), 512);
    for (int i = 0; i < 512; ++i) {
      // Silence after the voice's end in the last block is not counted, but neither is a zero
      // inside the clip, so counting needs a clip that is never zero.
      if (buf[2 * i] != 0) ++heard;
      if (left) left->push_back(buf[2 * i]);
    }
  }
  return heard;
}

TEST(AudioMixerPitch, PitchAndClipRateSetTheLength) {
  struct Case {
    float pitch;
    int clipRate;
    std::int64_t frames;  // output frames at 48 kHz
  };
  // Each clip lasts 0.1 s at its own rate, so the output length is 4800 / pitch whatever the rate.
  // At 22050 Hz and pitch 2, 2205 samples are read 0.91875 at a time, which takes 2400 frames.
  const Case cases[] = {{1, 48000, 4800}, {2, 48000, 2400}, {0.5f, 48000, 9600}, {1, 24000, 4800}, {2, 24000, 2400}, {2, 22050, 2400}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "pitch " << c.pitch << " clip " << c.clipRate << " Hz");
    AudioMixer m(48000);
    AudioVoiceParams p;
    p.pitch = c.pitch;
    // Multiplying before dividing keeps the integer sum exact; 22050 / 48000 on its own would be
    // 0.
    auto id = m.Start(DcClip(0.5f, 4800 * c.clipRate / 48000, c.clipRate), p, 0, nullptr);
    EXPECT_NEAR(static_cast<double>(PlayedFrames(m, id)), static_cast<double>(c.frames), 1.0);
  }
}

TEST(AudioMixerPitch, InterpolatesBetweenSamples) {
  AudioMixer m(48000);
  auto clip = AudioClip::Create("ramp", 4, 1, 24000);
  const float ramp[] = {0, 0.2f, 0.4f, 0.6f};
  clip->SetData(ramp);
  auto id = m.Start(clip, {}, 0, nullptr);
  std::vector<float> left;
  PlayedFrames(m, id, &left);
  // A 24 kHz clip moves half a sample per output frame, so every second value is a midpoint. Past
  // the last sample it blends towards silence: 0.3 is halfway from 0.6 to 0.
  const float expected[] = {0, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.3f, 0};
  for (std::size_t i = 0; i < std::size(expected); ++i) EXPECT_NEAR(left[i], expected[i], 1e-6f) << i;
}

TEST(AudioMixerOutput, ClipsToSixteenBits) {
  const float in[] = {0, 0.5f, -0.5f, 1, -1, 3, -7, NAN};
  std::int16_t out[std::size(in)];
  AudioMixer::ToInt16(in, out, std::size(in));
  // Full scale is 32767 both ways, so -32768 does not appear even for -7. 0.5 * 32767 = 16383.5
  // rounds away from zero, and NaN becomes silence.
  const std::int16_t want[] = {0, 16384, -16384, 32767, -32767, 32767, -32767, 0};
  for (std::size_t i = 0; i < std::size(in); ++i) EXPECT_EQ(out[i], want[i]) << i;
}

TEST(AudioMixerVoices, LoopsUntilStoppedAndCapsVoiceCount) {
  AudioMixer m(48000);
  AudioVoiceParams p;
  p.loop = true;
  auto id = m.Start(DcClip(0.5f, 100), p, 0, nullptr);
  std::vector<float> buf(2 * 4096);
  m.Mix(buf.data(), 4096);
  ASSERT_NE(m.Find(id), nullptr);
  EXPECT_EQ(buf[2 * 4095], 0.5f);
  // The position wraps with the loop: 4096 frames are 40 passes of 100 and 96 more.
  EXPECT_NEAR(m.Find(id)->position, 4096 % 100, 1e-9);
  // Id 0 means that no voice was started, here because the clip has no samples.
  EXPECT_EQ(m.Start(AudioClip::Create("empty", 0, 1, 48000), {}, 0, nullptr), 0u);

  LogCapture log;
  // Counting from voiceCount leaves room for the loop already playing, so this fills the mixer
  // exactly to its cap and the next Start is refused.
  for (std::size_t i = m.voiceCount(); i < AudioMixer::kMaxVoices; ++i) EXPECT_NE(m.Start(DcClip(0.1f, 10), {}, 0, nullptr), 0u);
  EXPECT_EQ(m.Start(DcClip(0.1f, 10), {}, 0, nullptr), 0u);
  EXPECT_TRUE(log.Contains("voices are playing"));
  m.Mix(buf.data(), 64);  // the short ones end; the loop stays
  EXPECT_EQ(m.voiceCount(), 1u);
}

}  // namespace
}  // namespace engine::test
