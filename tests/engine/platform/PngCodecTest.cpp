// PNG in and out: a written image reads back pixel for pixel (the screenshot path), the other
// colour types decode to RGBA, and damaged or oversized files are refused with a message.
#include <gtest/gtest.h>

#include <png.h>

#include <filesystem>
#include <fstream>

#include "engine/platform/PngCodec.h"

namespace engine::test {
namespace {

// Binary mode keeps the bytes as they are; the empty braces make the end-of-stream iterator.
std::vector<std::uint8_t> ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A PNG of one colour type written with libpng directly (grey, palette, 16-bit...).
std::vector<std::uint8_t> Encode(int w, int h, int colorType, int depth, const std::vector<std::uint8_t>& rows,
                                 bool withPalette = false) {
  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(
      png, &out, [](png_structp p, png_bytep d, png_size_t n) {
        // The pointer given to png_set_write_fn comes back here. The output arrives in several
        // pieces, so each is appended.
        auto* v = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
        v->insert(v->end(), d, d + n);
      },
      nullptr);
  png_set_IHDR(png, info, w, h, depth, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Index 0 is red and 1 is blue, so the palette case with rows {1, 0} decodes to blue, then red.
  png_color palette[2] = {{255, 0, 0}, {0, 0, 255}};
  // The palette must be set before png_write_info, which writes the chunks that come ahead of the
  // pixels.
  if (withPalette) png_set_PLTE(png, info, palette, 2);
  png_write_info(png, info);
  // The row length follows from the data: 16 bytes in one row for two 16-bit RGBA pixels.
  const std::size_t stride = rows.size() / h;
  for (int y = 0; y < h; ++y) png_write_row(png, const_cast<png_bytep>(rows.data() + y * stride));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

TEST(PngCodec, WrittenImageReadsBackExactly) {
  RgbaImage img;
  img.width = 37;  // odd width: rows are not 4-byte multiples of anything convenient
  img.height = 5;
  // Each channel follows its own formula, so swapped channels, rows or columns would show. The
  // largest value, 36 * 6 = 216, still fits a byte.
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x)
      img.pixels.insert(img.pixels.end(), {std::uint8_t(x * 6), std::uint8_t(y * 50), std::uint8_t(x + y), std::uint8_t(255 - x)});
  const auto file = std::filesystem::temp_directory_path() / "tovak-png-roundtrip.png";
  std::string error;
  ASSERT_TRUE(WritePngFile(file, img, error)) << error;
  // The temporary name must be gone once the write has succeeded.
  EXPECT_FALSE(std::filesystem::exists(file.string() + ".part"));
  RgbaImage back;
  ASSERT_TRUE(ReadPngFile(file, back, error)) << error;
  EXPECT_EQ(back.width, img.width);
  EXPECT_EQ(back.height, img.height);
  EXPECT_EQ(back.pixels, img.pixels);
  // Pixel x 0, y 4 by the formulas above: red 0, green 4 * 50 = 200, blue 0 + 4 = 4, alpha 255 - 0
  // = 255.
  EXPECT_EQ(back.At(0, 4), (0u << 24) | (200u << 16) | (4u << 8) | 255u);
  std::filesystem::remove(file);
  // A folder that cannot be written: an error, no crash.
  EXPECT_FALSE(WritePngFile("/proc/no-such-dir/x.png", img, error));
  EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
  // An image without pixels is refused, though the same path was writable before.
  EXPECT_FALSE(WritePngFile(file, RgbaImage{}, error));
}

TEST(PngCodec, OtherColourTypesDecodeToRgba) {
  struct Case {
    const char* name;
    int colorType, depth;
    std::vector<std::uint8_t> rows;  // 2 × 1 pixels
    bool palette;
    std::uint32_t first, second;
  };
  // Expected values are packed red, green, blue, alpha from the top byte down. Grey 200 is C8 in
  // all three colours, and a type without alpha gets FF. The 16-bit samples have their high byte
  // first, so 255, 0 reads as FF00 and comes down to FF.
  const Case cases[] = {
      {"grey", PNG_COLOR_TYPE_GRAY, 8, {0, 200}, false, 0x000000FF, 0xC8C8C8FF},
      {"grey alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, {10, 20, 30, 40}, false, 0x0A0A0A14, 0x1E1E1E28},
      {"rgb", PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6}, false, 0x010203FF, 0x040506FF},
      {"palette", PNG_COLOR_TYPE_PALETTE, 8, {1, 0}, true, 0x0000FFFF, 0xFF0000FF},
      {"16-bit rgba", PNG_COLOR_TYPE_RGB_ALPHA, 16, {255, 0, 0, 0, 0, 0, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0}, false, 0xFF0000FF,
       0x00000000},
  };
  for (const Case& c : cases) {
    const auto bytes = Encode(2, 1, c.colorType, c.depth, c.rows, c.palette);
    RgbaImage img;
    std::string error;
    ASSERT_TRUE(DecodePng(bytes, img, error)) << c.name << ": " << error;
    EXPECT_EQ(img.At(0, 0), c.first) << c.name;
    EXPECT_EQ(img.At(1, 0), c.second) << c.name;
  }
}

TEST(PngCodec, BadFilesAreRefusedWithAReason) {
  RgbaImage good;
  good.width = good.height = 16;
  // Four bytes for each of the 16 × 16 pixels.
  good.pixels.assign(16 * 16 * 4, 128);
  const auto file = std::filesystem::temp_directory_path() / "tovak-png-bad.png";
  std::string error;
  ASSERT_TRUE(WritePngFile(file, good, error));
  const std::vector<std::uint8_t> bytes = ReadAll(file);
  // The file can go now, as the cases decode from memory.
  std::filesystem::remove(file);

  auto truncated = bytes;
  truncated.resize(bytes.size() / 2);
  auto corrupt = bytes;
  // Byte 40 is past the 8-byte signature and the 25-byte IHDR chunk, and the last 12 bytes are the
  // IEND chunk, so both ends stay whole and only the middle is damaged.
  for (std::size_t i = 40; i < corrupt.size() - 12; i += 3) corrupt[i] ^= 0x5A;
  auto huge = bytes;  // IHDR claims 100000 × 100000
  // After the signature come 4 bytes of length and 4 of type, so the width starts at 16 and the
  // height at 20, high byte first: 0x000186A0 is 100000.
  for (int k : {16, 20}) {
    huge[k] = 0x00;
    huge[k + 1] = 0x01;
    huge[k + 2] = 0x86;
    huge[k + 3] = 0xA0;
  }
  struct Case {
    const char* name;
    std::vector<std::uint8_t> data;
    PngLimits limits;
  };
  PngLimits small;
  // Below the good image's side of 16, so valid bytes are refused by the limit alone.
  small.maxSide = 8;
  PngLimits tinyFile;
  tinyFile.maxFileBytes = 10;
  const Case cases[] = {
      {"empty", {}, {}},
      {"not a png", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0}, {}},
      {"truncated", truncated, {}},
      {"corrupt data", corrupt, {}},
      {"huge dimensions", huge, {}},
      {"over the side limit", bytes, small},
      {"over the file limit", bytes, tinyFile},
  };
  for (const Case& c : cases) {
    RgbaImage img;
    // Cleared so that a message from the previous case cannot pass for this one's.
    error.clear();
    EXPECT_FALSE(DecodePng(c.data, img, error, c.limits)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
    // A failure part way through, as with the truncated file, must leave no half-filled image
    // behind.
    EXPECT_TRUE(img.empty() && img.pixels.empty()) << c.name;
  }
  RgbaImage img;
  EXPECT_FALSE(ReadPngFile("/no/such/file.png", img, error));
  // The message has to name the path that could not be read.
  EXPECT_NE(error.find("/no/such/file.png"), std::string::npos);
}

}  // namespace
}  // namespace engine::test
