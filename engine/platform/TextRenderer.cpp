/*
 * Turns a styled string into glyph quads in a batch. Measure and Draw both lay the text out at a
 * whole pixel size and scale the result to the wanted one, so the block Measure reports matches
 * the quads Draw emits. DrawInBox chains the two: it measures, aligns the block in the box, then
 * draws from its top-left corner.
 */
#include "engine/platform/TextRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/FontLibrary.h"
#include "engine/platform/GlyphAtlas.h"
#include "engine/platform/QuadBatch.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {
// Rounds to the nearest whole size and never below 1: 14.5 gives 15, 0.3 gives 1.
int PixelSize(float size) { return std::max(1, static_cast<int>(std::lround(size))); }
}  // namespace

// Relies on the anchors being numbered row by row, three to a row: value 5 leaves 2, the right
// column.
TextAlignment TextRenderer::ColumnOf(TextAnchor anchor) {
  switch (static_cast<int>(anchor) % 3) {
    case 1: return TextAlignment::Center;
    case 2: return TextAlignment::Right;
    default: return TextAlignment::Left;
  }
}

Vector2 TextRenderer::Measure(std::string_view text, const TextStyle& style) const {
  // Written as a negated comparison so that a NaN size is refused along with zero and negative
  // ones.
  if (text.empty() || !(style.size > 0)) return {0, 0};
  const int px = PixelSize(style.size);
  const int drawn = FontLibrary::ClampSize(px);
  const float scale = style.size / static_cast<float>(drawn);
  const std::vector<TextLine> lines = fonts_.Layout(text, drawn);
  float widest = 0;
  for (const TextLine& l : lines) widest = std::max(widest, l.width);
  const float lineHeight = fonts_.LineHeight("", drawn);
  // The first line counts in full and each further one adds a spaced step: three lines of height
  // 20 at spacing 1.5 give 20 + 2 × 30 = 80.
  const float height = lineHeight + static_cast<float>(lines.size() - 1) * lineHeight * style.lineSpacing;
  return Vector2(widest, height) * scale;
}

void TextRenderer::Draw(QuadBatch& batch, std::string_view text, const TextStyle& style, Vector3 topLeft, Vector3 right,
                        Vector3 up, bool snap) const {
  if (text.empty() || !(style.size > 0) || style.color.w <= 0) return;
  const int drawn = FontLibrary::ClampSize(PixelSize(style.size));
  const float scale = style.size / static_cast<float>(drawn);
  const std::vector<TextLine> lines = fonts_.Layout(text, drawn);
  float widest = 0;
  for (const TextLine& l : lines) widest = std::max(widest, l.width);
  const float lineHeight = fonts_.LineHeight("", drawn);
  // Share of the spare width put before a line: with a widest line of 100, a line of 60 starts at
  // 0, 20 or 40 before scaling.
  const float fx = style.lines == TextAlignment::Center ? 0.5f : style.lines == TextAlignment::Right ? 1.0f : 0.0f;
  auto at = [&](float x, float y) {
    if (snap) {
      x = std::round(x);
      y = std::round(y);
    }
    return topLeft + right * x + up * y;
  };
  for (std::size_t li = 0; li < lines.size(); ++li) {
    const TextLine& line = lines[li];
    const float lineTop = -static_cast<float>(li) * lineHeight * style.lineSpacing * scale;
    const float lineX = (widest - line.width) * fx * scale;
    for (std::size_t k = 0; k < line.chars.size(); ++k) {
      const AtlasGlyph& g = atlas_.Get(line.chars[k], drawn);
      // Glyphs without ink need no quad; the positions in line.x already include their advance.
      if (!g.ink) continue;
      const float x0 = lineX + (line.x[k] + g.left) * scale;
      const float y1 = lineTop - g.top * scale;
      const float x1 = x0 + g.width * scale, y0 = y1 - g.height * scale;
      const Vector3 p[4] = {at(x0, y0), at(x1, y0), at(x1, y1), at(x0, y1)};
      // Atlas rows run top-down: the picture's top is at uvMin.y.
      const Vector2 uv[4] = {{g.uvMin.x, g.uvMax.y}, {g.uvMax.x, g.uvMax.y}, {g.uvMax.x, g.uvMin.y}, {g.uvMin.x, g.uvMin.y}};
      batch.Quad(atlas_.texture(), p, uv, style.color);
    }
  }
}

void TextRenderer::DrawInBox(QuadBatch& batch, std::string_view text, TextStyle style, const Rect& box,
                             TextAnchor anchor) const {
  const Vector2 block = Measure(text, style);
  // lo is the block's bottom-left corner, while Draw starts from the top, hence the added block
  // height below.
  const Vector2 lo = Text::AlignIn(box, block, anchor);
  style.lines = ColumnOf(anchor);
  Draw(batch, text, style, Vector3(lo.x, lo.y + block.y, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), true);
}

}  // namespace engine
