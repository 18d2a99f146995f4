#pragma once
// The game's font at every pixel size it is asked for, over SDL2_ttf: glyph metrics for
// layout (it is the front end's TextMeasurer) and glyph pictures for the atlas. Every font
// name a widget gives ("Default", "Arial"...) draws with the one CJK-capable font found by
// FontLocator. Works without a window (metrics need no GL).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/math/Math.h"
#include "engine/platform/FontLocator.h"
#include "engine/ui/TextMeasurer.h"

namespace engine {

struct GlyphMetrics {
  float advance = 0;
  bool provided = false;  // the font has a picture for it (else the replacement box is drawn)
};

// A glyph's coverage, cropped to its ink: `alpha` is width × height, rows from the top;
// (left, top) is where its top-left corner sits from the pen position at the line's top.
struct GlyphBitmap {
  int width = 0, height = 0;
  int left = 0, top = 0;
  std::vector<std::uint8_t> alpha;
};

// One laid-out line: code points and the pen x of each, in pixels from the line start.
struct TextLine {
  std::vector<char32_t> chars;
  std::vector<float> x;
  float width = 0;
};

class FontLibrary final : public TextMeasurer {
 public:
  static constexpr int kMinSize = 1;
  static constexpr int kMaxSize = 256;  // larger requests draw at this size

  FontLibrary();
  ~FontLibrary() override;
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // Finds and opens the font; false (error() says why, naming the package) when there is none.
  bool Open(const FontLocation& where);
  bool Open() { return Open(FontLocator::Find()); }
  bool ready() const { return !file_.empty(); }
  const std::string& error() const { return error_; }
  const FontLocation& location() const { return location_; }

  static int ClampSize(int size);
  // What pixel metrics of the clamped size are multiplied by for the size asked (above kMaxSize).
  static float SizeScale(int size);
  // Pixel metrics at the clamped size; size 0 or less measures nothing.
  float Ascent(int size) const;
  GlyphMetrics Metrics(char32_t cp, int size) const;
  // Splits at '\n' and places every character; a tab advances four spaces.
  std::vector<TextLine> Layout(std::string_view utf8, int size) const;
  // Rasterises one glyph; an empty bitmap for whitespace or on failure.
  GlyphBitmap Rasterize(char32_t cp, int size) const;

  // ---- TextMeasurer ----
  Vector2 Measure(std::string_view utf8, std::string_view font, int fontSize) const override;
  float LineHeight(std::string_view font, int fontSize) const override;

 private:
  struct Face;
  Face* FaceFor(int size) const;

  FontLocation location_;
  std::string file_;
  std::string error_;
  bool ttfStarted_ = false;
  mutable std::unordered_map<int, std::unique_ptr<Face>> faces_;
  mutable std::unordered_map<std::uint64_t, GlyphMetrics> metrics_;
};

}  // namespace engine
