#pragma once
// Draws everything flat over the world: the canvases (images with sprites, fill amounts and
// colours, texts, button tints, canvas group alpha, masks as clip rects), the world's text
// meshes as camera-facing billboards, the immediate-mode GUI calls, and the front end's own
// overlay lines (frame statistics). World-space canvases are painted the same way, in their
// own planes, during the 3D pass.
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "engine/platform/FontLibrary.h"
#include "engine/platform/GlyphAtlas.h"
#include "engine/platform/QuadBatch.h"
#include "engine/platform/TextRenderer.h"
#include "engine/platform/TextureCache.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GuiPainter.h"

namespace engine {

class Game;
class Graphic;
class Image;
class Text;
class TextMesh;
struct UiDrawItem;
struct ViewProjection;

class UiRenderer {
 public:
  static constexpr int kGuiDefaultFontSize = 14;

  explicit UiRenderer(const FontLibrary& fonts);
  bool Init();

  void BeginFrame() {
    atlas_.BeginFrame();
    drawCalls_ = 0;
  }
  // World text, depth-tested against the scene just drawn.
  void DrawTextMeshes(const std::vector<TextMesh*>& texts, const ViewProjection& view, int width, int height);
  void DrawCanvases(Game& game, int width, int height);
  // World-space canvases in the world's depth buffer (tested, not written): call after the
  // opaque meshes.
  void DrawWorldCanvases(Game& game, const ViewProjection& view, int width, int height);
  // GUI calls (top-left origin); `mouse` in screen pixels (bottom-left) for button hover.
  void DrawGui(Game& game, const std::vector<GuiDrawCall>& calls, int width, int height, Vector2 mouse);
  // Lines of plain text at the top-left on a dark band.
  void DrawOverlay(const std::vector<std::string>& lines, int width, int height);

  const GlyphAtlas& atlas() const { return atlas_; }
  TextureCache& textures() { return textures_; }
  int drawCalls() const { return drawCalls_; }

 private:
  // `box` in the batch's units; `scale` turns the text's font size into them.
  void DrawGraphic(Game& game, const Graphic& g, const Rect& box, float scale, float alpha);
  void DrawImage(Game& game, const Image& image, const Rect& box, const Color& color);
  void DrawText(const Text& text, const Rect& box, float scale, const Color& color);
  void BeginScreen(int width, int height);

  const FontLibrary& fonts_;
  GlyphAtlas atlas_;
  QuadBatch batch_;
  TextRenderer text_;
  TextureCache textures_;
  std::vector<WorldUiItem> worldItems_;
  int drawCalls_ = 0;
};

}  // namespace engine
