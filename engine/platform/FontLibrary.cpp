/*
 * Serves one font file at many pixel sizes. Open sets the file and proves it by loading size 16;
 * FaceFor then loads each size on first use and keeps it for the metric, layout, raster and
 * measuring methods. Sizes above kMaxSize are laid out at that size and scaled up by Measure and
 * LineHeight. Before a successful Open, measuring falls back to the TextMeasurer base class.
 */
#include "engine/platform/FontLibrary.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/platform/Utf8.h"

namespace engine {

struct FontLibrary::Face {
  TTF_Font* font = nullptr;
  float ascent = 0;
  float lineSkip = 0;
  ~Face() {
    if (font) TTF_CloseFont(font);
  }
};

FontLibrary::FontLibrary() = default;

FontLibrary::~FontLibrary() {
  // Open fonts must be closed before TTF_Quit, so the faces go first.
  faces_.clear();
  if (ttfStarted_) TTF_Quit();
}

bool FontLibrary::Open(const FontLocation& where) {
  faces_.clear();
  metrics_.clear();
  file_.clear();
  location_ = where;
  if (where.file.empty()) {
    error_ = where.error.empty() ? "no font file" : where.error;
    return false;
  }
  if (!ttfStarted_) {
    if (TTF_Init() != 0) {
      error_ = Str("SDL_ttf cannot start: ", TTF_GetError());
      return false;
    }
    ttfStarted_ = true;
  }
  file_ = where.file.string();
  // FaceFor refuses an empty file_, so file_ is set first and cleared again on failure, which
  // keeps ready() false.
  if (!FaceFor(16)) {
    error_ = Str("cannot open the font ", file_, ": ", TTF_GetError());
    file_.clear();
    return false;
  }
  error_.clear();
  return true;
}

int FontLibrary::ClampSize(int size) { return std::clamp(size, kMinSize, kMaxSize); }

// A request for 512 is measured at 256 and multiplied by 2; up to 256 the factor is 1.
float FontLibrary::SizeScale(int size) {
  return size > kMaxSize ? static_cast<float>(size) / static_cast<float>(kMaxSize) : 1.0f;
}

FontLibrary::Face* FontLibrary::FaceFor(int size) const {
  if (file_.empty() || size <= 0) return nullptr;
  size = ClampSize(size);
  auto it = faces_.find(size);
  if (it != faces_.end()) return it->second.get();
  auto face = std::make_unique<Face>();
  face->font = TTF_OpenFontIndex(file_.c_str(), size, location_.faceIndex);
  if (!face->font) {
    Log::Error(Str("cannot open the font ", file_, " at size ", size, ": ", TTF_GetError()));
    // The failure is remembered as null, so a bad size is tried and logged once, not for every
    // glyph.
    faces_[size] = nullptr;
    return nullptr;
  }
  TTF_SetFontHinting(face->font, TTF_HINTING_LIGHT);
  face->ascent = static_cast<float>(TTF_FontAscent(face->font));
  // The larger of the two is used, so lines do not overlap in a font whose skip is below its
  // height.
  face->lineSkip = static_cast<float>(std::max(TTF_FontLineSkip(face->font), TTF_FontHeight(face->font)));
  return (faces_[size] = std::move(face)).get();
}

float FontLibrary::Ascent(int size) const {
  const Face* f = FaceFor(size);
  return f ? f->ascent : 0.0f;
}

GlyphMetrics FontLibrary::Metrics(char32_t cp, int size) const {
  if (size <= 0) return {};
  size = ClampSize(size);
  // The size takes the upper 32 bits and the code point the lower, so no two pairs share a key.
  const std::uint64_t key = (static_cast<std::uint64_t>(size) << 32) | cp;
  if (auto it = metrics_.find(key); it != metrics_.end()) return it->second;
  GlyphMetrics m;
  if (const Face* f = FaceFor(size)) {
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    m.provided = TTF_GlyphIsProvided32(f->font, cp) != 0;
    const char32_t drawn = m.provided ? cp : kReplacementChar;
    if (TTF_GlyphMetrics32(f->font, drawn, &minx, &maxx, &miny, &maxy, &advance) == 0)
      m.advance = static_cast<float>(advance);
    else
      m.advance = static_cast<float>(size) * 0.5f;
  }
  metrics_.emplace(key, m);
  return m;
}

// Returns at least one line: empty text gives one empty line, and a single letter followed by a
// newline gives two lines. Widths are for the clamped size, so Measure applies SizeScale
// afterwards.
std::vector<TextLine> FontLibrary::Layout(std::string_view utf8, int size) const {
  std::vector<TextLine> lines(1);
  if (size <= 0) return lines;
  const float tab = Metrics(' ', size).advance * 4;
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t cp = NextUtf8(utf8, i);
    if (cp == '\r') continue;
    if (cp == '\n') {
      lines.emplace_back();
      continue;
    }
    TextLine& line = lines.back();
    line.chars.push_back(cp);
    line.x.push_back(line.width);
    line.width += cp == '\t' ? tab : Metrics(cp, size).advance;
  }
  return lines;
}

GlyphBitmap FontLibrary::Rasterize(char32_t cp, int size) const {
  GlyphBitmap out;
  const Face* f = FaceFor(size);
  if (!f || cp == ' ' || cp == '\t' || cp == 0x3000) return out;
  const char32_t drawn = TTF_GlyphIsProvided32(f->font, cp) ? cp : kReplacementChar;
  SDL_Surface* s = TTF_RenderGlyph32_Blended(f->font, drawn, SDL_Color{255, 255, 255, 255});
  if (!s) return out;
  SDL_Surface* argb = s->format->format == SDL_PIXELFORMAT_ARGB8888 ? s : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  if (argb && SDL_LockSurface(argb) == 0) {
    // Crop to the ink so the atlas holds no empty margins.
    int x0 = argb->w, y0 = argb->h, x1 = -1, y1 = -1;
    auto alphaAt = [&](int x, int y) {
      const auto* row = static_cast<const std::uint8_t*>(argb->pixels) + static_cast<std::size_t>(y) * argb->pitch;
      std::uint32_t p;
      // memcpy reads the pixel without assuming alignment; ARGB8888 keeps alpha in the top byte of
      // the value whatever the machine's byte order.
      std::memcpy(&p, row + static_cast<std::size_t>(x) * 4, 4);
      return static_cast<std::uint8_t>(p >> 24);
    };
    for (int y = 0; y < argb->h; ++y)
      for (int x = 0; x < argb->w; ++x)
        if (alphaAt(x, y)) {
          x0 = std::min(x0, x);
          x1 = std::max(x1, x);
          y0 = std::min(y0, y);
          y1 = std::max(y1, y);
        }
    // With no ink x1 is still -1 and the bitmap stays empty. Ink in columns 2 to 6 gives left 2
    // and width 5.
    if (x1 >= x0 && y1 >= y0) {
      out.width = x1 - x0 + 1;
      out.height = y1 - y0 + 1;
      out.left = x0;
      out.top = y0;
      out.alpha.resize(static_cast<std::size_t>(out.width) * out.height);
      for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) out.alpha[static_cast<std::size_t>(y) * out.width + x] = alphaAt(x0 + x, y0 + y);
    }
    SDL_UnlockSurface(argb);
  }
  // s may itself be the ARGB surface, so this test prevents freeing it twice.
  if (argb && argb != s) SDL_FreeSurface(argb);
  SDL_FreeSurface(s);
  return out;
}

// Takes the widest line and the line count. At font size 300 a widest line of 128, laid out at
// 256, measures 150 wide.
Vector2 FontLibrary::Measure(std::string_view utf8, std::string_view font, int fontSize) const {
  if (!ready()) return TextMeasurer::Measure(utf8, font, fontSize);
  if (utf8.empty() || fontSize <= 0) return {0, 0};
  float widest = 0;
  const std::vector<TextLine> lines = Layout(utf8, fontSize);
  for (const TextLine& l : lines) widest = std::max(widest, l.width);
  return {widest * SizeScale(fontSize), static_cast<float>(lines.size()) * LineHeight(font, fontSize)};
}

float FontLibrary::LineHeight(std::string_view font, int fontSize) const {
  if (!ready()) return TextMeasurer::LineHeight(font, fontSize);
  const Face* f = FaceFor(fontSize);
  return f ? f->lineSkip * SizeScale(fontSize) : 0.0f;
}

}  // namespace engine
