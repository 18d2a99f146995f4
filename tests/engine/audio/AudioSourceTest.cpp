// Sources in a running game: the audio clock, scheduling to the sample, overlap, pause,
// one-shots, the lifetime of voices, listeners, and devices that are not there.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/audio/SdlAudioDevice.h"
#include "tests/engine/audio/AudioTestSupport.h"

namespace engine::test {
namespace {

using SourceTest = AudioGameTest;

TEST_F(SourceTest, NullClockFollowsUnscaledTimeAndTheMixerKeepsUp) {
  Time::SetTimeScale(0.25f);
  for (int i = 0; i < 10; ++i) game->Frame(0.02f);
  EXPECT_NEAR(Time::dspTime(), game->time().unscaledTime, 1e-12);
  EXPECT_NEAR(Time::dspTime(), 0.2, 1e-6);
  EXPECT_EQ(audio->mixer().mixedFrames(), 9600);
  EXPECT_EQ(device->captured().size(), 2u * 9600);
}

TEST_F(SourceTest, ScheduledPlayStartsOnTheExactClockFrame) {
  AudioSource* s = MakeSource("Drum", DcClip(0.5f, 480));
  game->Frame(0.02f);
  const std::int64_t startFrame = 24000 + 37;  // mid-frame, not on a block boundary
  s->PlayScheduled(static_cast<double>(startFrame) / 48000.0);
  EXPECT_TRUE(s->isPlaying());  // scheduled counts as playing
  RunFrames(30000);
  auto left = Left();
  auto first = FirstNonZero(left);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(*first, static_cast<std::size_t>(startFrame));
  EXPECT_EQ(left[startFrame], Pcm(0.5f));
  EXPECT_EQ(CountNonZero(left), 480u);
  EXPECT_FALSE(s->isPlaying());

  // Moving the start of a scheduled play, and ending one at a set time.
  device->ClearCapture();
  const std::int64_t base = audio->mixer().mixedFrames();
  s->clip = DcClip(0.5f, 48000);
  s->PlayScheduled(static_cast<double>(base + 5000) / 48000.0);
  s->SetScheduledStartTime(static_cast<double>(base + 2000) / 48000.0);
  s->SetScheduledEndTime(static_cast<double>(base + 3000) / 48000.0);
  RunFrames(6000);
  left = Left();
  EXPECT_EQ(FirstNonZero(left), std::optional<std::size_t>(2000));
  EXPECT_EQ(CountNonZero(left), 1000u);
}

TEST_F(SourceTest, PlayDelayedWaitsThatLongAfterPlayWould) {
  AudioSource* s = MakeSource("Bell", DcClip(0.5f, 100));
  game->Frame(0.02f);
  const std::int64_t now = audio->mixer().mixedFrames();
  s->PlayDelayed(0.5f);
  RunFrames(30000);
  EXPECT_EQ(FirstNonZero(Left()), std::optional<std::size_t>(now + 24000));
}

TEST_F(SourceTest, OverlappingSourcesAreSummed) {
  AudioSource* a = MakeSource("A", DcClip(0.25f, 960 * 4));
  AudioSource* b = MakeSource("B", DcClip(0.125f, 960 * 2));
  a->Play();
  b->Play();
  RunFrames(960 * 5);
  auto left = Left();
  EXPECT_EQ(left[10], Pcm(0.375f));
  EXPECT_EQ(left[960 * 2 - 1], Pcm(0.375f));
  EXPECT_EQ(left[960 * 2], Pcm(0.25f));  // B has ended
  EXPECT_EQ(left[960 * 4], 0);
  EXPECT_EQ(device->captured()[21], Pcm(0.375f));  // right channel too

  // Loud sums clip instead of wrapping around.
  device->ClearCapture();
  a->clip = DcClip(0.75f, 960);
  b->clip = DcClip(0.75f, 960);
  a->Play();
  b->Play();
  RunFrames(960);
  EXPECT_EQ(Left()[100], 32767);
}

TEST_F(SourceTest, PauseHoldsThePositionAndUnPauseGoesOn) {
  AudioSource* s = MakeSource("Radio", DcClip(0.5f, 48000));
  s->Play();
  RunFrames(9600);
  EXPECT_EQ(s->timeSamples(), 9600);
  EXPECT_NEAR(s->time(), 0.2f, 1e-6f);
  s->Pause();
  EXPECT_FALSE(s->isPlaying());
  device->ClearCapture();
  RunFrames(9600);
  EXPECT_EQ(CountNonZero(Left()), 0u);
  EXPECT_EQ(s->timeSamples(), 9600);
  s->UnPause();
  EXPECT_TRUE(s->isPlaying());
  RunFrames(9600);
  EXPECT_EQ(s->timeSamples(), 19200);
  s->Pause();
  s->Play();  // Play on a paused source resumes it
  RunFrames(960);
  EXPECT_EQ(s->timeSamples(), 20160);
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->timeSamples(), 0);
  s->SetTime(0.5f);  // set while stopped: the next Play starts there
  s->Play();
  RunFrames(960);
  EXPECT_EQ(s->timeSamples(), 24000 + 960);
}

TEST_F(SourceTest, ListenerPauseSilencesAllButSourcesThatIgnoreIt) {
  AudioSource* music = MakeSource("Music", DcClip(0.25f, 48000));
  AudioSource* click = MakeSource("Click", DcClip(0.125f, 48000));
  click->ignoreListenerPause = true;
  music->Play();
  click->Play();
  AudioListener::pause = true;
  RunFrames(960);
  EXPECT_EQ(Left()[500], Pcm(0.125f));
  EXPECT_EQ(music->timeSamples(), 0);
  AudioListener::pause = false;
  AudioListener::volume = 0.5f;
  device->ClearCapture();
  RunFrames(960);
  EXPECT_EQ(Left()[500], Pcm(0.1875f));
}

TEST_F(SourceTest, OneShotsScaleOnTopAndStopWithTheSource) {
  AudioSource* gun = MakeSource("Gun", DcClip(0.25f, 48000));
  gun->volume = 0.8f;
  gun->PlayOneShot(DcClip(0.5f, 480), 0.5f);
  RunFrames(960);
  auto left = Left();
  EXPECT_EQ(left[0], Pcm(0.5f * 0.8f * 0.5f));
  EXPECT_EQ(CountNonZero(left), 480u);
  EXPECT_FALSE(gun->isPlaying());

  gun->Play();
  gun->PlayOneShot(DcClip(0.5f, 48000), 1);
  gun->PlayOneShot(DcClip(0.5f, 48000), 0.25f);
  device->ClearCapture();
  RunFrames(960);
  EXPECT_EQ(Left()[0], Pcm(0.8f * (0.25f + 0.5f + 0.125f)));
  EXPECT_EQ(gun->time(), 0.02f);  // one-shots leave the main voice's time alone
  gun->Stop();
  EXPECT_EQ(audio->mixer().voiceCount(), 0u);

  LogCapture log;
  gun->PlayOneShot(nullptr);
  EXPECT_TRUE(log.Contains("without a clip"));
}

TEST_F(SourceTest, DestroyedOrDisabledSourceStopsItsVoices) {
  AudioSource* a = MakeSource("A", DcClip(0.25f, 48000));
  a->loop = true;
  a->Play();
  a->PlayOneShot(DcClip(0.25f, 48000));
  AudioSource* b = MakeSource("B", DcClip(0.25f, 48000));
  b->Play();
  RunFrames(960);
  game->Destroy(a->gameObject());
  b->SetEnabled(false);
  device->ClearCapture();
  RunFrames(960);
  EXPECT_EQ(CountNonZero(Left()), 0u);
  EXPECT_EQ(audio->mixer().voiceCount(), 0u);

  LogCapture log;
  b->Play();
  EXPECT_FALSE(b->isPlaying());
  EXPECT_TRUE(log.Contains("disabled audio source"));
  b->SetEnabled(true);  // playOnAwake is off
  EXPECT_FALSE(b->isPlaying());
  b->playOnAwake = true;
  b->SetEnabled(false);
  b->SetEnabled(true);
  EXPECT_TRUE(b->isPlaying());
}

TEST_F(SourceTest, PitchTwoPlaysInHalfTheTime) {
  AudioSource* s = MakeSource("Chirp", DcClip(0.5f, 9600));
  s->pitch = 2;
  s->Play();
  RunFrames(960 * 12);
  EXPECT_NEAR(static_cast<double>(CountNonZero(Left())), 4800.0, 1.0);
}

TEST_F(SourceTest, ThreeDSourcesFallOffWithDistanceFromTheListener) {
  GameObject* ears = game->CreateObject("Player");
  ears->AddComponent<AudioListener>();
  ears->transform()->SetPosition({0, 0, 0});
  AudioSource* s = MakeSource("Far", DcClip(0.5f, 48000));
  s->spatialBlend = 1;
  s->minDistance = 2;
  s->transform()->SetPosition({0, 0, 8});  // straight ahead: centred
  s->Play();
  RunFrames(960);
  EXPECT_NEAR(Left()[500], Pcm(0.5f * 0.25f), 1);
  s->rolloffMode = AudioRolloffMode::Linear;
  s->maxDistance = 14;
  device->ClearCapture();
  RunFrames(960);
  EXPECT_NEAR(Left()[500], Pcm(0.5f * 0.5f), 1);  // ramps to the new gain within the frame

  device->ClearCapture();
  AudioSource::PlayClipAtPoint(DcClip(0.5f, 480), {3, 0, 0}, 1);  // 3 m to the right
  s->Stop();
  RunFrames(960);
  const auto& c = device->captured();
  EXPECT_GT(c[1], c[0]);
  EXPECT_NEAR(c[1], Pcm(0.5f / 3), 1);
}

TEST_F(SourceTest, SdlDeviceThatCannotOpenMeansSilenceAndAClock) {
  const char* old = std::getenv("SDL_AUDIODRIVER");
  std::string saved = old ? old : "";
  ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  AudioSource* s = MakeSource("Song", DcClip(0.5f, 48000));
  s->Play();
  RunFrames(960);
  {
    LogCapture log;
    audio->OpenDevice(AudioDeviceKind::Sdl);
    EXPECT_EQ(audio->device().name(), "null");
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.Contains("silence"));
  }
  if (old) ::setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  else ::unsetenv("SDL_AUDIODRIVER");
  const double before = Time::dspTime();
  for (int i = 0; i < 5; ++i) game->Frame(0.02f);
  EXPECT_NEAR(Time::dspTime() - before, 0.1, 1e-6);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(s->timeSamples(), 960 * 6);
}

// With SDL's dummy driver (as in CI) the real device opens and the clock counts mixed frames.
TEST_F(SourceTest, SdlDeviceClockCountsMixedFrames) {
  if (!SdlAudioDevice::available()) GTEST_SKIP() << "built without SDL";
  const char* old = std::getenv("SDL_AUDIODRIVER");
  std::string saved = old ? old : "";
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  audio->OpenDevice(AudioDeviceKind::Sdl);
  if (old) ::setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  else ::unsetenv("SDL_AUDIODRIVER");
  if (audio->device().name() != "sdl") GTEST_SKIP() << "no SDL dummy audio driver";
  AudioSource* s = MakeSource("Song", DcClip(0.5f, 96000));
  s->Play();
  const double start = audio->mixer().dspTime();
  for (int i = 0; i < 5; ++i) game->Frame(0.016f);
  EXPECT_GT(audio->mixer().dspTime(), start);
  // The clock a frame reads is what had been mixed when it began.
  const double mixedBefore = audio->mixer().dspTime();
  game->Frame(0.016f);
  EXPECT_DOUBLE_EQ(Time::dspTime(), mixedBefore);
  EXPECT_TRUE(s->isPlaying());
  // Asked again for the device it has, the game keeps it: a second open fails on drivers that
  // allow one device (the window asked once more at every start and fell back to silence).
  {
    LogCapture log;
    const AudioDevice* before = &audio->device();
    audio->OpenDevice(AudioDeviceKind::Sdl);
    EXPECT_EQ(&audio->device(), before);
    EXPECT_FALSE(log.Contains("already open"));
    EXPECT_FALSE(log.Contains("playing silence"));
  }
  audio->OpenDevice(AudioDeviceKind::Null);
  EXPECT_EQ(audio->device().name(), "null");
}

}  // namespace
}  // namespace engine::test
