#pragma once
// Glyph pictures of the FontLibrary packed into one single-channel texture, rasterised on
// first use. When the texture fills up, glyphs that do not fit are skipped for the rest of
// the frame and the atlas starts over at the next BeginFrame (so batched UVs stay valid).
#include <cstdint>
#include <unordered_map>

#include "engine/math/Math.h"

namespace engine {

class FontLibrary;

struct AtlasGlyph {
  bool ink = false;             // false for whitespace and glyphs that did not fit
  float left = 0, top = 0;      // offset of the picture from the pen at the line's top
  float width = 0, height = 0;  // pixels
  Vector2 uvMin{0, 0}, uvMax{0, 0};  // uvMin at the picture's top-left
};

class GlyphAtlas {
 public:
  static constexpr int kSize = 2048;

  explicit GlyphAtlas(const FontLibrary& fonts) : fonts_(fonts) {}
  ~GlyphAtlas();
  GlyphAtlas(const GlyphAtlas&) = delete;
  GlyphAtlas& operator=(const GlyphAtlas&) = delete;

  bool Init();
  void BeginFrame();
  const AtlasGlyph& Get(char32_t cp, int size);
  unsigned texture() const { return texture_; }
  int glyphCount() const { return static_cast<int>(glyphs_.size()); }

 private:
  void Clear();

  const FontLibrary& fonts_;
  unsigned texture_ = 0;
  std::unordered_map<std::uint64_t, AtlasGlyph> glyphs_;
  int penX_ = 1, penY_ = 1, rowHeight_ = 0;
  bool full_ = false;
};

}  // namespace engine
