#pragma once
// A headless game whose null audio device keeps what was mixed, and clips of known shape.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/runtime/Game.h"
#include "engine/core/Log.h"

namespace engine::test {

// A clip holding one value throughout, so output levels read back directly.
inline AudioClipRef DcClip(float value, int frames, int frequency = 48000, int channels = 1) {
  AudioClipRef clip = AudioClip::Create("dc", frames, channels, frequency);
  std::vector<float> data(static_cast<std::size_t>(frames) * channels, value);
  clip->SetData(data);
  return clip;
}

inline std::int16_t Pcm(float v) { return static_cast<std::int16_t>(std::lrint(v * 32767.0f)); }

// Mutes the log echo for tests that provoke errors, and collects the lines.
class LogCapture {
 public:
  LogCapture() : from_(Log::NextLineNumber()), echo_(Log::echo()) { Log::SetEcho(false); }
  ~LogCapture() { Log::SetEcho(echo_); }
  std::vector<std::string> lines() const { return Log::LinesSince(from_); }
  bool Contains(const std::string& needle) const {
    for (const auto& l : lines())
      if (l.find(needle) != std::string::npos) return true;
    return false;
  }

 private:
  std::size_t from_;
  bool echo_;
};

class AudioGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AudioListener::volume = 1;
    AudioListener::pause = false;
    game = std::make_unique<Game>(Config());
    audio = game->Find<AudioSystem>();
    ASSERT_NE(audio, nullptr);
    ASSERT_EQ(audio->device().name(), "null");
    device = static_cast<NullAudioDevice*>(&audio->device());
    device->SetCapture(true);
  }
  void TearDown() override {
    game.reset();
    AudioListener::volume = 1;
    AudioListener::pause = false;
  }
  virtual GameConfig Config() { return GameConfig{}; }

  AudioSource* MakeSource(const std::string& name, AudioClipRef clip = nullptr) {
    GameObject* go = game->CreateObject(name);
    auto* s = go->AddComponent<AudioSource>();
    s->playOnAwake = false;
    s->clip = std::move(clip);
    return s;
  }
  // Runs frames of exactly `frames` output frames each (at 48 kHz) until `total` are mixed.
  void RunFrames(std::int64_t total, int framesPerStep = 960) {
    std::int64_t target = audio->mixer().mixedFrames() + total;
    while (audio->mixer().mixedFrames() < target)
      game->Frame(static_cast<float>(framesPerStep) / AudioSystem::kSampleRate);
  }
  // Left channel of everything mixed so far.
  std::vector<std::int16_t> Left() const {
    std::vector<std::int16_t> out;
    const auto& c = device->captured();
    for (std::size_t i = 0; i < c.size(); i += 2) out.push_back(c[i]);
    return out;
  }
  static std::optional<std::size_t> FirstNonZero(const std::vector<std::int16_t>& s, std::size_t from = 0) {
    for (std::size_t i = from; i < s.size(); ++i)
      if (s[i] != 0) return i;
    return std::nullopt;
  }
  static std::size_t CountNonZero(const std::vector<std::int16_t>& s) {
    std::size_t n = 0;
    for (auto v : s) n += v != 0;
    return n;
  }

  std::unique_ptr<Game> game;
  AudioSystem* audio = nullptr;
  NullAudioDevice* device = nullptr;
};

}  // namespace engine::test
