#pragma once
// RIFF/WAVE decoding into float samples. The bytes come from files anyone can drop into
// the content folder, so every size in them is checked against what is really there.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct WavData {
  int channels = 0;    // 1 or 2
  int frequency = 0;   // frames per second
  int bitsPerSample = 0;
  bool isFloat = false;
  std::vector<float> samples;  // interleaved, -1..1
  std::size_t frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
};

// Decodes PCM 8/16/24/32-bit integer and 32/64-bit float WAVE data, mono or stereo.
// On failure returns nullopt and sets *error to a message that starts with `sourceName`.
std::optional<WavData> DecodeWav(std::span<const std::uint8_t> bytes, std::string_view sourceName, std::string* error);
// Reads and decodes a file (refusing files too large to be a game sound).
std::optional<WavData> ReadWavFile(const std::filesystem::path& file, std::string* error);

// Encodes 16-bit PCM (used by tests and tools that write sounds).
std::vector<std::uint8_t> EncodeWav16(std::span<const float> interleaved, int channels, int frequency);

}  // namespace engine
