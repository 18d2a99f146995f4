/*
 * Packs glyph coverage into rows, left to right and top to bottom, and remembers each glyph's
 * place under its size and code point. Get returns a remembered glyph or rasterises, uploads and
 * records a new one; Init must have made the texture first. A glyph that finds no room sets full_,
 * and from then on only remembered glyphs are served until BeginFrame clears the table and the
 * pen. References from Get into the table last until that clearing.
 */
#include "engine/platform/GlyphAtlas.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/FontLibrary.h"

namespace engine {

GlyphAtlas::~GlyphAtlas() {
  if (texture_) glDeleteTextures(1, &texture_);
}

bool GlyphAtlas::Init() {
  if (texture_) return true;
  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  std::vector<std::uint8_t> zero(static_cast<std::size_t>(kSize) * kSize, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kSize, kSize, 0, GL_RED, GL_UNSIGNED_BYTE, zero.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Coverage reads as white with that alpha, so the batch's one shader tints it.
  const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
  glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
  return true;
}

void GlyphAtlas::Clear() {
  glyphs_.clear();
  penX_ = penY_ = 1;
  rowHeight_ = 0;
  full_ = false;
}

void GlyphAtlas::BeginFrame() {
  if (full_) {
    Log::Info(Str("glyph atlas full after ", glyphs_.size(), " glyphs; starting it over"));
    Clear();
  }
}

const AtlasGlyph& GlyphAtlas::Get(char32_t cp, int size) {
  size = FontLibrary::ClampSize(size);
  // Size in the upper 32 bits, code point in the lower: size 16 with U+0041 gives 0x1000000041.
  // Clamping first lets sizes that clamp to the same value share one entry.
  const std::uint64_t key = (static_cast<std::uint64_t>(size) << 32) | cp;
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
  static const AtlasGlyph kNone{};
  if (full_ || !texture_) return kNone;
  const GlyphBitmap bmp = fonts_.Rasterize(cp, size);
  AtlasGlyph g;
  if (bmp.width > 0 && bmp.height > 0) {
    // A picture too big even for an empty atlas is recorded without ink; marking the atlas full
    // for it would start it over again and again.
    if (bmp.width + 2 > kSize || bmp.height + 2 > kSize) return glyphs_[key] = g;
    // Starts a new row when the glyph and its one-texel gap pass the right edge: at penX_ 2040 a
    // width of 10 needs 2051, more than 2048. The new row lies below the tallest glyph of the old
    // one.
    if (penX_ + bmp.width + 1 > kSize) {
      penX_ = 1;
      penY_ += rowHeight_ + 1;
      rowHeight_ = 0;
    }
    if (penY_ + bmp.height + 1 > kSize) {
      full_ = true;  // not cached: it is drawn once the atlas has started over
      return kNone;
    }
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, penX_, penY_, bmp.width, bmp.height, GL_RED, GL_UNSIGNED_BYTE, bmp.alpha.data());
    g.ink = true;
    g.left = static_cast<float>(bmp.left);
    g.top = static_cast<float>(bmp.top);
    g.width = static_cast<float>(bmp.width);
    g.height = static_cast<float>(bmp.height);
    const float inv = 1.0f / static_cast<float>(kSize);
    g.uvMin = Vector2(static_cast<float>(penX_) * inv, static_cast<float>(penY_) * inv);
    g.uvMax = Vector2(static_cast<float>(penX_ + bmp.width) * inv, static_cast<float>(penY_ + bmp.height) * inv);
    penX_ += bmp.width + 1;
    rowHeight_ = std::max(rowHeight_, bmp.height);
  }
  // Glyphs without a picture, such as spaces, are recorded too, so they are rasterised once.
  return glyphs_[key] = g;
}

}  // namespace engine
