#pragma once
// A sound: float samples (interleaved when stereo) at a frequency. Loaded from the
// content's resources by path and shared, or made in code. Voices hold their clip, so a
// clip stays valid while it plays even if every field that named it moved on.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/reflect/Reflect.h"

namespace engine {

class AudioClip;
// How fields, voices and game code hold clips.
using AudioClipRef = std::shared_ptr<AudioClip>;

class AudioClip {
 public:
  // "Sounds/Shot_Pistol" → resources/Sounds/Shot_Pistol.wav of the running game's content,
  // decoded once per file and cached. Null (and a logged error naming the file) when the
  // resource is missing or not a readable WAVE file.
  static AudioClipRef Load(std::string_view path);
  // The same without logging; *error says what went wrong.
  static AudioClipRef TryLoad(std::string_view path, std::string* error);
  // A silent clip of `frames` sample frames to fill with SetData.
  static AudioClipRef Create(std::string name, int frames, int channels, int frequency);
  // Drops the load cache (tests that rewrite files; clips in use stay alive).
  static void ClearCache();

  const std::string& name() const { return name_; }
  // Resource path it was loaded from; empty for clips made in code.
  const std::string& resourcePath() const { return resourcePath_; }
  int channels() const { return channels_; }
  int frequency() const { return frequency_; }
  // Sample frames per channel.
  int samples() const { return frames_; }
  float length() const { return frequency_ > 0 ? static_cast<float>(frames_) / static_cast<float>(frequency_) : 0.0f; }
  // Interleaved samples, samples() × channels() of them.
  const std::vector<float>& data() const { return data_; }
  // Copies interleaved samples in from frame `offsetFrames`; what does not fit is dropped.
  void SetData(std::span<const float> interleaved, int offsetFrames = 0);

  // How a field writes this clip so that reading it back gives the same clip: the resource
  // path, or for clips made in code a key valid while the clip lives.
  std::string reference() const;
  static AudioClipRef FromReference(std::string_view reference, std::string* error);

  AudioClip(std::string name, std::vector<float> data, int channels, int frequency);

 private:
  std::string name_;
  std::string resourcePath_;
  std::uint64_t serial_ = 0;
  std::vector<float> data_;
  int channels_ = 1;
  int frequency_ = 44100;
  int frames_ = 0;
};

// Clip fields are written in content as resource path strings ("Sounds/Shot_Pistol") or null.
template <>
struct ValueTraits<AudioClipRef> {
  static Value To(const AudioClipRef& clip) { return clip ? Value(clip->reference()) : Value(); }
  static std::string From(const Value& v, AudioClipRef& out, const ResolveContext&) {
    if (v.isNull() || (v.isString() && v.asString().empty())) {
      out = nullptr;
      return {};
    }
    if (!v.isString()) return ExpectedError("a sound resource path", v);
    std::string error;
    AudioClipRef clip = AudioClip::FromReference(v.asString(), &error);
    if (!clip) return error;
    out = std::move(clip);
    return {};
  }
  static std::string name() { return "AudioClip"; }
};

}  // namespace engine
