/*
 * Turns WAVE bytes into interleaved float samples, and float samples into 16-bit WAVE bytes.
 * ReadWavFile checks the size, loads the file whole and hands it to DecodeWav. That walks the
 * chunks once, noting the format fields and where the data lies, and checks the format and
 * converts only after the walk, so the two chunks may come in either order. Failures return
 * nullopt and leave a message when the caller passed a string for it.
 */
#include "engine/audio/Wav.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "engine/core/Log.h"

namespace engine {
namespace {

// No game sound comes near this; a larger file is a mistake, not a sound.
constexpr std::uintmax_t kMaxFileBytes = 256u * 1024u * 1024u;
// This bound also keeps the rate within int, to which DecodeWav casts it.
constexpr int kMaxFrequency = 768000;

// WAVE numbers are little-endian; building them byte by byte works on any host and at any
// alignment.
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t U32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

struct Format {
  std::uint16_t tag = 0;
  int channels = 0;
  std::uint32_t frequency = 0;
  int blockAlign = 0;
  int bits = 0;
};

constexpr std::uint16_t kPcm = 1, kFloat = 3, kExtensible = 0xFFFE;

// Maps one stored sample to the range -1 to 1. DecodeWav has already limited the sizes, so a float
// that is not 32 bits is 64, and the default of the switch is the 32-bit integer. Floats are
// clamped, and NaN or infinity becomes silence, so neither reaches the mixer.
float DecodeSample(const std::uint8_t* p, int bits, bool isFloat) {
  if (isFloat) {
    if (bits == 32) {
      float f;
      std::uint32_t u = U32(p);
      std::memcpy(&f, &u, 4);
      return std::isfinite(f) ? std::clamp(f, -1.0f, 1.0f) : 0.0f;
    }
    std::uint64_t u = static_cast<std::uint64_t>(U32(p)) | (static_cast<std::uint64_t>(U32(p + 4)) << 32);
    double d;
    std::memcpy(&d, &u, 8);
    return std::isfinite(d) ? static_cast<float>(std::clamp(d, -1.0, 1.0)) : 0.0f;
  }
  switch (bits) {
    // Byte 0 gives -1, 128 gives 0 and 255 gives about 0.992.
    case 8: return (static_cast<int>(p[0]) - 128) / 128.0f;  // 8-bit WAVE is unsigned
    case 16: return static_cast<std::int16_t>(U16(p)) / 32768.0f;
    case 24: {
      // The bytes go into the top 24 bits so that the shift back by 8 carries the sign down: FF FF
      // FF becomes 0xFFFFFF00 and then -1.
      std::int32_t v = static_cast<std::int32_t>((p[0] << 8) | (p[1] << 16) | (static_cast<std::uint32_t>(p[2]) << 24)) >> 8;
      return static_cast<float>(v) / 8388608.0f;
    }
    default: return static_cast<float>(static_cast<std::int32_t>(U32(p)) / 2147483648.0);
  }
}

}  // namespace

std::optional<WavData> DecodeWav(std::span<const std::uint8_t> bytes, std::string_view sourceName, std::string* error) {
  auto fail = [&](std::string_view why) -> std::optional<WavData> {
    if (error) *error = Str(sourceName, ": ", why);
    return std::nullopt;
  };
  const std::uint8_t* base = bytes.data();
  const std::size_t size = bytes.size();
  if (size < 12) return fail("not a WAVE file (shorter than a RIFF header)");
  if (std::memcmp(base, "RIFF", 4) != 0 || std::memcmp(base + 8, "WAVE", 4) != 0)
    return fail("not a WAVE file (no RIFF/WAVE header)");
  // Writers often get the RIFF size wrong; the chunks themselves are checked against the
  // bytes that exist, so the smaller of the two bounds the walk.
  std::uint64_t end = std::min<std::uint64_t>(size, static_cast<std::uint64_t>(U32(base + 4)) + 8);

  std::optional<Format> fmt;
  const std::uint8_t* data = nullptr;
  std::uint64_t dataSize = 0;
  std::uint64_t pos = 12;
  while (pos + 8 <= end) {
    const std::uint8_t* chunk = base + pos;
    std::uint64_t chunkSize = U32(chunk + 4);
    std::uint64_t bodyStart = pos + 8;
    bool isFmt = std::memcmp(chunk, "fmt ", 4) == 0;
    bool isData = std::memcmp(chunk, "data", 4) == 0;
    // The loop condition puts bodyStart at or below size, so the subtraction cannot wrap. The body
    // is held against the bytes present, not against the RIFF size, so a chunk that begins before
    // end may run beyond it.
    if (chunkSize > size - bodyStart) {
      if (isData) return fail(Str("truncated: the data chunk declares ", chunkSize, " bytes, ", size - bodyStart, " remain"));
      return fail(Str("truncated: chunk \"", std::string(reinterpret_cast<const char*>(chunk), 4), "\" declares ", chunkSize,
                      " bytes, ", size - bodyStart, " remain"));
    }
    const std::uint8_t* body = base + bodyStart;
    if (isFmt) {
      if (fmt) return fail("two fmt chunks");
      if (chunkSize < 16) return fail(Str("fmt chunk too short (", chunkSize, " bytes)"));
      Format f;
      f.tag = U16(body);
      f.channels = U16(body + 2);
      f.frequency = U32(body + 4);
      f.blockAlign = U16(body + 12);
      f.bits = U16(body + 14);
      if (f.tag == kExtensible) {
        // The real format is the first two bytes of the sub-format GUID.
        if (chunkSize < 40 || U16(body + 16) < 22) return fail("extensible fmt chunk too short");
        // The sub-format follows the 16 common bytes and 8 bytes of extension fields. From here on
        // the tag is treated like a plain one and must pass the same check below.
        f.tag = U16(body + 24);
      }
      fmt = f;
    } else if (isData) {
      if (data) return fail("two data chunks");
      data = body;
      dataSize = chunkSize;
    }
    // A 5-byte chunk at position 12 has its body at 20 and the next header at 26. With 64-bit
    // positions, a 32-bit chunk size cannot make the sum wrap.
    pos = bodyStart + chunkSize + (chunkSize & 1);  // chunks are padded to even sizes
  }
  if (!fmt) return fail("no fmt chunk");
  if (!data) return fail("no data chunk");

  const Format& f = *fmt;
  bool isFloat = f.tag == kFloat;
  if (f.tag != kPcm && f.tag != kFloat) return fail(Str("unsupported sample format ", f.tag, " (PCM or float only)"));
  if (f.channels != 1 && f.channels != 2) return fail(Str("unsupported channel count ", f.channels, " (mono or stereo only)"));
  if (f.frequency == 0 || f.frequency > static_cast<std::uint32_t>(kMaxFrequency))
    return fail(Str("sample rate ", f.frequency, " out of range"));
  bool bitsOk = isFloat ? (f.bits == 32 || f.bits == 64) : (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32);
  if (!bitsOk) return fail(Str("unsupported sample size ", f.bits, " bits", isFloat ? " for float" : ""));
  const int bytesPerSample = f.bits / 8;
  // 16-bit stereo must give 4. Equality also keeps blockAlign from being zero in the division
  // below, and means samples lie without gaps, as the decode loop assumes.
  if (f.blockAlign != bytesPerSample * f.channels)
    return fail(Str("block size ", f.blockAlign, " does not match ", f.channels, " x ", f.bits, "-bit samples"));

  WavData out;
  out.channels = f.channels;
  out.frequency = static_cast<int>(f.frequency);
  out.bitsPerSample = f.bits;
  out.isFloat = isFloat;
  // A trailing partial frame is dropped rather than read past.
  const std::uint64_t frames = dataSize / static_cast<std::uint64_t>(f.blockAlign);
  // Ten data bytes of 16-bit stereo make 2 frames, so 4 samples are read and the last 2 bytes are
  // left.
  const std::uint64_t count = frames * static_cast<std::uint64_t>(f.channels);
  out.samples.resize(count);
  for (std::uint64_t i = 0; i < count; ++i) out.samples[i] = DecodeSample(data + i * bytesPerSample, f.bits, isFloat);
  return out;
}

std::optional<WavData> ReadWavFile(const std::filesystem::path& file, std::string* error) {
  const std::string name = file.string();
  std::error_code ec;
  std::uintmax_t fileSize = std::filesystem::file_size(file, ec);
  if (ec) {
    if (error) *error = Str(name, ": cannot read (", ec.message(), ")");
    return std::nullopt;
  }
  if (fileSize > kMaxFileBytes) {
    if (error) *error = Str(name, ": too large for a sound (", fileSize, " bytes)");
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(fileSize));
  // A file that shrank after its size was taken fails here. An empty one reads nothing and is then
  // refused by DecodeWav as too short.
  if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
    if (error) *error = Str(name, ": cannot read");
    return std::nullopt;
  }
  return DecodeWav(bytes, name, error);
}

std::vector<std::uint8_t> EncodeWav16(std::span<const float> interleaved, int channels, int frequency) {
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(interleaved.size() * 2);
  std::vector<std::uint8_t> out(44 + static_cast<std::size_t>(dataBytes));
  std::size_t at = 0;
  auto put16 = [&](std::uint32_t v) {
    out[at++] = static_cast<std::uint8_t>(v);
    out[at++] = static_cast<std::uint8_t>(v >> 8);
  };
  auto put32 = [&](std::uint32_t v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) out[at++] = static_cast<std::uint8_t>(t[i]);
  };
  tag("RIFF");
  // The RIFF size counts what follows its own field: 36 header bytes plus the data. DecodeWav adds
  // the missing 8 back.
  put32(36 + dataBytes);
  tag("WAVE");
  tag("fmt ");
  put32(16);
  put16(1);
  put16(static_cast<std::uint32_t>(channels));
  put32(static_cast<std::uint32_t>(frequency));
  put32(static_cast<std::uint32_t>(frequency * channels * 2));
  put16(static_cast<std::uint32_t>(channels * 2));
  put16(16);
  tag("data");
  put32(dataBytes);
  for (float s : interleaved) {
    // Scaling by 32767 keeps both ends in range: 1 gives 32767 and -1 gives -32767. Decoding
    // divides by 32768, so full scale comes back as about 0.99997.
    long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
    put16(static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
  }
  return out;
}

}  // namespace engine
