/*
 * Turns PNG bytes into 8-bit RGBA pixels and back through libpng. ReadPngFile loads a file and
 * hands its bytes to DecodePng, which checks size and signature, creates the libpng structs and
 * leaves the reading to DecodeInto; WritePngFile pairs with EncodeInto in the same way. libpng
 * reports errors by longjmp: the handlers store the message in a state struct and jump to the
 * setjmp in DecodeInto or EncodeInto, which then returns false. The owning structs live in the
 * calling function, so their destructors run on success and failure alike.
 */
#include "engine/platform/PngCodec.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {
namespace {

// Serves libpng as both its error pointer and its read source. offset never passes data.size(),
// which the subtraction in ReadFromSpan relies on.
struct ReadState {
  std::span<const std::uint8_t> data;
  std::size_t offset = 0;
  std::string error;
};

// libpng requires that an error handler does not return. The text is copied first because the
// message may sit in a buffer that is gone after the jump.
void OnPngError(png_structp png, png_const_charp message) {
  auto* state = static_cast<ReadState*>(png_get_error_ptr(png));
  if (state) state->error = message ? message : "libpng error";
  png_longjmp(png, 1);
}

// Dropping warnings keeps libpng from printing them to stderr; only errors stop a decode or an
// encode.
void OnPngWarning(png_structp, png_const_charp) {}

void ReadFromSpan(png_structp png, png_bytep out, png_size_t length) {
  auto* state = static_cast<ReadState*>(png_get_io_ptr(png));
  if (length > state->data.size() - state->offset) png_error(png, "the file ends inside the image");
  std::memcpy(out, state->data.data() + state->offset, length);
  state->offset += length;
}

// Everything the decoder allocates lives outside the setjmp frame, so a longjmp leaks nothing.
struct Decoder {
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::vector<png_bytep> rows;
  ~Decoder() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

bool DecodeInto(Decoder& d, ReadState& state, RgbaImage& out, const PngLimits& limits) {
  // Must come before the other libpng calls here, since OnPngError jumps to this point and makes
  // setjmp return 1.
  if (setjmp(png_jmpbuf(d.png))) return false;
  png_set_read_fn(d.png, &state, ReadFromSpan);
  png_set_user_limits(d.png, static_cast<png_uint_32>(limits.maxSide), static_cast<png_uint_32>(limits.maxSide));
  // Caps the memory one chunk may ask for at 8 MiB, separately from the image size limits.
  png_set_chunk_malloc_max(d.png, 8u << 20);
  png_read_info(d.png, d.info);
  const png_uint_32 w = png_get_image_width(d.png, d.info), h = png_get_image_height(d.png, d.info);
  // The product is taken in 64 bits. With the default limits 4096x4096 is exactly 16,777,216
  // pixels and passes, while 8192x8192 passes the side check but fails this one.
  if (w == 0 || h == 0 || w > static_cast<png_uint_32>(limits.maxSide) || h > static_cast<png_uint_32>(limits.maxSide) ||
      static_cast<std::uint64_t>(w) * h > limits.maxPixels) {
    state.error = Str("image size ", w, "x", h, " is outside the limits (", limits.maxSide, " a side, ", limits.maxPixels,
                      " pixels)");
    return false;
  }
  const int colorType = png_get_color_type(d.png, d.info);
  const int depth = png_get_bit_depth(d.png, d.info);
  // These calls only register conversions that together bring each colour type to four 8-bit
  // channels. Palette entries become RGB, and low-depth grey is scaled to the full range, so a
  // 2-bit value of 2 becomes 170.
  if (depth == 16) png_set_strip_16(d.png);
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(d.png);
  if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(d.png);
  if (png_get_valid(d.png, d.info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(d.png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(d.png);
  // Images with neither an alpha channel nor a tRNS chunk get an opaque fourth byte.
  if (!(colorType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(d.png, d.info, PNG_INFO_tRNS))
    png_set_filler(d.png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(d.png);
  // Applies the registered conversions to info, so the row size checked next is that of the
  // output. The check protects the buffer, whose rows are exactly w * 4 bytes apart.
  png_read_update_info(d.png, d.info);
  if (png_get_rowbytes(d.png, d.info) != static_cast<png_size_t>(w) * 4) {
    state.error = "unsupported pixel layout";
    return false;
  }
  out.width = static_cast<int>(w);
  out.height = static_cast<int>(h);
  out.pixels.assign(static_cast<std::size_t>(w) * h * 4, 0);
  d.rows.resize(h);
  for (png_uint_32 y = 0; y < h; ++y) d.rows[y] = out.pixels.data() + static_cast<std::size_t>(y) * w * 4;
  png_read_image(d.png, d.rows.data());
  // Reads the chunks after the pixels; an error here still fails the decode, although the rows are
  // already filled.
  png_read_end(d.png, nullptr);
  return true;
}

}  // namespace

std::uint32_t RgbaImage::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  const std::uint8_t* p = pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4;
  // Packs red into the top byte and alpha into the lowest: bytes 255, 128, 0, 255 give 0xFF8000FF.
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

bool DecodePng(std::span<const std::uint8_t> data, RgbaImage& out, std::string& error, const PngLimits& limits) {
  // Cleared here and again after a failed decode, so the caller never receives a half-filled
  // image.
  out = RgbaImage{};
  if (data.size() > limits.maxFileBytes) {
    error = Str("file of ", data.size(), " bytes is larger than the limit of ", limits.maxFileBytes);
    return false;
  }
  if (data.size() < 8 || png_sig_cmp(data.data(), 0, 8) != 0) {
    error = "not a PNG file";
    return false;
  }
  // Declared before the Decoder so that it is destroyed after it; libpng holds a pointer to this
  // state.
  ReadState state{data, 0, {}};
  Decoder d;
  d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, OnPngError, OnPngWarning);
  if (d.png) d.info = png_create_info_struct(d.png);
  if (!d.png || !d.info) {
    error = "out of memory";
    return false;
  }
  if (!DecodeInto(d, state, out, limits)) {
    error = state.error.empty() ? "damaged PNG" : state.error;
    out = RgbaImage{};
    return false;
  }
  return true;
}

bool ReadPngFile(const std::filesystem::path& file, RgbaImage& out, std::string& error, const PngLimits& limits) {
  out = RgbaImage{};
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) {
    error = Str("cannot read ", file.string(), ": ", ec.message());
    return false;
  }
  // Checked before the buffer is allocated, so an oversized file is never loaded.
  if (size > limits.maxFileBytes) {
    error = Str(file.string(), ": file of ", size, " bytes is larger than the limit of ", limits.maxFileBytes);
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
    error = Str("cannot read ", file.string());
    return false;
  }
  if (!DecodePng(bytes, out, error, limits)) {
    error = Str(file.string(), ": ", error);
    return false;
  }
  return true;
}

namespace {
struct WriteState {
  std::string error;
};

void OnWriteError(png_structp png, png_const_charp message) {
  auto* state = static_cast<WriteState*>(png_get_error_ptr(png));
  if (state) state->error = message ? message : "libpng error";
  png_longjmp(png, 1);
}

struct Encoder {
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::FILE* file = nullptr;
  std::vector<png_bytep> rows;
  ~Encoder() {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    if (file) std::fclose(file);
  }
};

bool EncodeInto(Encoder& e, const RgbaImage& image) {
  if (setjmp(png_jmpbuf(e.png))) return false;
  png_init_io(e.png, e.file);
  png_set_IHDR(e.png, e.info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(e.png, 3);  // screenshots: fast beats small
  png_write_info(e.png, e.info);
  e.rows.resize(static_cast<std::size_t>(image.height));
  for (int y = 0; y < image.height; ++y)
    e.rows[y] = const_cast<png_bytep>(image.pixels.data() + static_cast<std::size_t>(y) * image.width * 4);
  png_write_image(e.png, e.rows.data());
  png_write_end(e.png, nullptr);
  return true;
}
}  // namespace

bool WritePngFile(const std::filesystem::path& file, const RgbaImage& image, std::string& error) {
  // The exact size match keeps the row pointers in EncodeInto inside the buffer: a 10x5 image
  // needs 200 bytes.
  if (image.empty() || image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
    error = "no pixels to write";
    return false;
  }
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  // The temporary name stays in the target's directory, so the final rename does not cross file
  // systems.
  const std::filesystem::path temp = file.string() + ".part";
  WriteState state;
  {
    Encoder e;
    e.file = std::fopen(temp.c_str(), "wb");
    if (!e.file) {
      error = Str("cannot write ", temp.string(), ": ", std::strerror(errno));
      return false;
    }
    e.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, OnWriteError, OnPngWarning);
    if (e.png) e.info = png_create_info_struct(e.png);
    bool ok = e.png && e.info && EncodeInto(e, image);
    // Buffered bytes may reach the disk only now, so a full disk can show up here or in fclose
    // after the encoder has succeeded.
    if (ok && (std::fflush(e.file) != 0 || std::ferror(e.file))) {
      state.error = std::strerror(errno);
      ok = false;
    }
    if (ok) {
      ok = std::fclose(e.file) == 0;
      // fclose gives up the handle even when it fails; clearing the pointer stops ~Encoder from
      // closing it twice.
      e.file = nullptr;
      if (!ok) state.error = std::strerror(errno);
    }
    if (!ok) {
      error = Str("cannot write ", file.string(), ": ", state.error.empty() ? "PNG encoder failed" : state.error);
      if (e.file) std::fclose(e.file);
      e.file = nullptr;
      std::filesystem::remove(temp, ec);
      return false;
    }
  }
  std::filesystem::rename(temp, file, ec);
  if (ec) {
    error = Str("cannot write ", file.string(), ": ", ec.message());
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

}  // namespace engine
