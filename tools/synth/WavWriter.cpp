/*
 * Assembles the whole WAVE image in memory, a 44-byte header followed by two bytes per sample,
 * then writes it in one call. The small lambdas share the cursor `at`, so the order of their calls
 * is the file layout.
 */
#include "WavWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>

namespace synth {

bool WriteWav16(const std::filesystem::path& file, const std::vector<double>& samples, int rate, std::string* error) {
  std::vector<std::uint8_t> out(44 + samples.size() * 2);
  std::size_t at = 0;
  auto put16 = [&](std::uint32_t v) {
    out[at++] = static_cast<std::uint8_t>(v);
    out[at++] = static_cast<std::uint8_t>(v >> 8);
  };
  // Low half first, matching the little-endian order of put16.
  auto put32 = [&](std::uint32_t v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) out[at++] = static_cast<std::uint8_t>(t[i]);
  };
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  tag("RIFF");
  // The RIFF size leaves out its own tag and size field: 44 - 8 = 36.
  put32(36 + dataBytes);
  tag("WAVE");
  tag("fmt ");
  put32(16);
  put16(1);  // PCM
  put16(1);  // mono
  put32(static_cast<std::uint32_t>(rate));
  put32(static_cast<std::uint32_t>(rate * 2));
  put16(2);
  put16(16);
  tag("data");
  put32(dataBytes);
  for (double s : samples) {
    // Without the clamp, a sample above 1 would wrap to a negative value in the 16-bit cast.
    long v = std::lround(std::clamp(s, -1.0, 1.0) * 32767.0);
    put16(static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
  }
  std::ofstream f(file, std::ios::binary | std::ios::trunc);
  if (!f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()))) {
    if (error) *error = "cannot write " + file.string();
    return false;
  }
  return true;
}

}  // namespace synth
