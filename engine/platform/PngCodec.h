#pragma once
// PNG files in and out: sprites read from content (untrusted bytes: sizes are checked and
// capped, a bad file is an error message, never a crash) and screenshots written.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace engine {

// Pixels as 8-bit RGBA, rows from the top.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width × height × 4

  bool empty() const { return width <= 0 || height <= 0; }
  // The pixel at (x, y) from the top-left; {0,0,0,0} outside.
  std::uint32_t At(int x, int y) const;
};

struct PngLimits {
  std::size_t maxFileBytes = 64u << 20;
  int maxSide = 8192;
  std::uint64_t maxPixels = 16u << 20;
};

// Decodes any PNG (palette, grey, 16-bit, interlaced, with or without alpha) to RGBA.
// False with `error` set when the data is not a PNG, is damaged or exceeds the limits.
bool DecodePng(std::span<const std::uint8_t> data, RgbaImage& out, std::string& error, const PngLimits& limits = {});
bool ReadPngFile(const std::filesystem::path& file, RgbaImage& out, std::string& error, const PngLimits& limits = {});

// Writes RGBA rows from the top; false with `error` set when the file cannot be written.
// The file appears whole or not at all (written beside it, then renamed).
bool WritePngFile(const std::filesystem::path& file, const RgbaImage& image, std::string& error);

}  // namespace engine
