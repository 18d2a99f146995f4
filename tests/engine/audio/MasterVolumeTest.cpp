// The player's master volume scales every voice, also one that ignores the listener's volume.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioMixer.h"

namespace engine::test {
namespace {

TEST(AudioMixerMasterVolume, ScalesEveryVoiceAndRefusesOutOfRange) {
  AudioMixer m;
  AudioListenerState listener;
  listener.volume = 0.5f;
  m.SetListener(listener);
  AudioMixer::Voice plain, ignoring;
  ignoring.params.ignoreListenerVolume = true;
  struct Case {
    float set, master;
  };
  for (const Case& c : {Case{0.25f, 0.25f}, Case{0, 0}, Case{1, 1}, Case{-3, 0}, Case{7, 1}, Case{NAN, 1}}) {
    SCOPED_TRACE(c.set);
    m.SetMasterVolume(c.set);
    EXPECT_FLOAT_EQ(m.masterVolume(), c.master);
    float l, r;
    m.Gains(plain, l, r);
    EXPECT_FLOAT_EQ(l, 0.5f * c.master);
    EXPECT_FLOAT_EQ(r, 0.5f * c.master);
    m.Gains(ignoring, l, r);
    EXPECT_FLOAT_EQ(l, c.master);
  }
}

}  // namespace
}  // namespace engine::test
