/*
 * Hands out shared sound clips, either decoded from WAV files or built in memory, and turns clips
 * into strings and back. A load resolves the path through the running game's content, looks in a
 * process-wide registry and decodes only on a miss. Clips made in code get a serial in the same
 * registry, which reference() writes out and FromReference() looks up again. One mutex guards both
 * tables, and file decoding happens outside it.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "engine/audio/Wav.h"
#include "engine/content/ContentLibrary.h"
#include "engine/runtime/Game.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// Marks a reference to a clip made in code; FromReference treats a string without it as a resource
// path.
constexpr std::string_view kMadePrefix = "#clip:";

// File clips are held strongly, so they stay until ClearCache; made clips are held weakly, so the
// registry does not prolong their lives.
struct ClipRegistry {
  std::mutex mutex;
  // Decoded files by their resolved path, so two content roots never share an entry.
  std::unordered_map<std::string, AudioClipRef> byFile;
  // Clips made in code, by serial, while they live.
  std::unordered_map<std::uint64_t, std::weak_ptr<AudioClip>> made;
  std::uint64_t nextSerial = 0;
  std::size_t pruneAt = 64;
};

ClipRegistry& Registry() {
  static ClipRegistry r;
  return r;
}

}  // namespace

AudioClip::AudioClip(std::string name, std::vector<float> data, int channels, int frequency)
    : name_(std::move(name)), data_(std::move(data)), channels_(channels == 2 ? 2 : 1), frequency_(std::max(1, frequency)) {
  // A trailing partial frame is cut off: 7 stereo samples give 3 frames, and data_ shrinks to 6,
  // so data_.size() equals frames_ * channels_.
  frames_ = static_cast<int>(data_.size() / static_cast<std::size_t>(channels_));
  data_.resize(static_cast<std::size_t>(frames_) * static_cast<std::size_t>(channels_));
}

AudioClipRef AudioClip::TryLoad(std::string_view path, std::string* error) {
  Game* game = Game::CurrentOrNull();
  if (!game) {
    if (error) *error = Str("sound \"", path, "\": no game is running to load it from");
    return nullptr;
  }
  std::string problem;
  auto file = game->content().FindResourceFile(path, ".wav", &problem);
  if (!file) {
    if (error)
      *error = problem.empty() ? Str("no sound \"", path, "\" (resources/", path, ".wav)") : Str("sound \"", path, "\": ", problem);
    return nullptr;
  }
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(*file, ec);
  // The normalized absolute path lets different spellings of one file share an entry; if
  // absolute() fails, the path as found serves as key.
  std::string key = (ec ? *file : absolute).lexically_normal().string();
  ClipRegistry& reg = Registry();
  {
    std::lock_guard lock(reg.mutex);
    if (auto it = reg.byFile.find(key); it != reg.byFile.end()) return it->second;
  }
  std::string why;
  auto wav = ReadWavFile(*file, &why);
  if (!wav) {
    if (error) *error = Str("sound \"", path, "\": ", why);
    return nullptr;
  }
  auto clip = std::make_shared<AudioClip>(file->stem().string(), std::move(wav->samples), wav->channels, wav->frequency);
  clip->resourcePath_ = std::string(path);
  std::lock_guard lock(reg.mutex);
  // The lock was released while decoding, so another thread may have added this file first.
  // emplace then keeps the earlier entry, and both callers get the same clip.
  auto [it, added] = reg.byFile.emplace(key, clip);
  return it->second;
}

AudioClipRef AudioClip::Load(std::string_view path) {
  std::string error;
  AudioClipRef clip = TryLoad(path, &error);
  if (!clip) Log::Error(error);
  return clip;
}

AudioClipRef AudioClip::Create(std::string name, int frames, int channels, int frequency) {
  channels = channels == 2 ? 2 : 1;
  frames = std::max(0, frames);
  auto clip = std::make_shared<AudioClip>(std::move(name),
                                          std::vector<float>(static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels)),
                                          channels, frequency);
  ClipRegistry& reg = Registry();
  std::lock_guard lock(reg.mutex);
  // Serials start at 1, leaving 0 for clips that were not made here.
  clip->serial_ = ++reg.nextSerial;
  // Forget clips that have died so the table does not grow with every clip ever made.
  if (reg.made.size() >= reg.pruneAt) {
    std::erase_if(reg.made, [](const auto& e) { return e.second.expired(); });
    // Doubling the survivors spaces out the sweeps: 40 live clips set the next one at 80 entries,
    // 10 set it at 64.
    reg.pruneAt = std::max<std::size_t>(64, reg.made.size() * 2);
  }
  reg.made[clip->serial_] = clip;
  return clip;
}

void AudioClip::ClearCache() {
  ClipRegistry& reg = Registry();
  std::lock_guard lock(reg.mutex);
  reg.byFile.clear();
}

void AudioClip::SetData(std::span<const float> interleaved, int offsetFrames) {
  if (offsetFrames < 0 || offsetFrames >= frames_) return;
  std::size_t start = static_cast<std::size_t>(offsetFrames) * static_cast<std::size_t>(channels_);
  // The early return guarantees start < data_.size(), so this subtraction cannot wrap. With 100
  // stereo frames and offset 90, at most 20 floats are copied.
  std::size_t n = std::min(interleaved.size(), data_.size() - start);
  std::copy_n(interleaved.begin(), n, data_.begin() + static_cast<std::ptrdiff_t>(start));
}

std::string AudioClip::reference() const {
  if (!resourcePath_.empty()) return resourcePath_;
  return Str(kMadePrefix, serial_, ":", name_);
}

AudioClipRef AudioClip::FromReference(std::string_view reference, std::string* error) {
  if (reference.starts_with(kMadePrefix)) {
    std::string_view rest = reference.substr(kMadePrefix.size());
    std::uint64_t serial = 0;
    std::size_t i = 0;
    // Reading stops at the colon, so the name after it plays no part in the lookup. i stays 0 when
    // there are no digits, which is rejected below.
    for (; i < rest.size() && rest[i] >= '0' && rest[i] <= '9'; ++i) serial = serial * 10 + static_cast<std::uint64_t>(rest[i] - '0');
    ClipRegistry& reg = Registry();
    std::lock_guard lock(reg.mutex);
    if (auto it = reg.made.find(serial); i > 0 && it != reg.made.end())
      if (auto clip = it->second.lock()) return clip;
    if (error) *error = Str("sound \"", reference, "\" no longer exists");
    return nullptr;
  }
  return TryLoad(reference, error);
}

}  // namespace engine
