#pragma once
// Lays out and batches text: UTF-8, line feeds, per-line alignment, line spacing, glyphs
// from the atlas. A block is placed by the corner of its top-left in a 2D basis (screen
// pixels for the UI, a camera-facing plane for world text).
#include <string_view>

#include "engine/math/Math.h"
#include "engine/ui/Rect.h"
#include "engine/ui/UiEnums.h"

namespace engine {

class FontLibrary;
class GlyphAtlas;
class QuadBatch;

struct TextStyle {
  float size = 14;       // pixels (drawn at the nearest whole size, scaled to this one)
  Color color{1, 1, 1, 1};
  float lineSpacing = 1;
  TextAlignment lines = TextAlignment::Left;  // of the lines within the block
};

class TextRenderer {
 public:
  TextRenderer(const FontLibrary& fonts, GlyphAtlas& atlas) : fonts_(fonts), atlas_(atlas) {}

  // Size of the block in pixels at that style.
  Vector2 Measure(std::string_view text, const TextStyle& style) const;
  // The block with its top-left corner at `topLeft` + right × x + up × y (y up, pixels).
  void Draw(QuadBatch& batch, std::string_view text, const TextStyle& style, Vector3 topLeft, Vector3 right, Vector3 up,
            bool snap) const;
  // Screen text inside a box (bottom-left origin), placed by the anchor; lines aligned by
  // the anchor's column.
  void DrawInBox(QuadBatch& batch, std::string_view text, TextStyle style, const Rect& box, TextAnchor anchor) const;

  static TextAlignment ColumnOf(TextAnchor anchor);

 private:
  const FontLibrary& fonts_;
  GlyphAtlas& atlas_;
};

}  // namespace engine
