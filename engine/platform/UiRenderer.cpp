/*
 * Paints the flat layers through one shared batch. A pass with something to draw sets the
 * viewport, begins the batch, queues quads, ends it and adds its draw calls to the frame's total,
 * which BeginFrame resets. Screen passes work in pixels from the bottom-left; the world passes use
 * the camera's matrix and turn depth testing off when done. Both kinds of canvas go through
 * DrawGraphic, which picks the image or text path.
 */
#include "engine/platform/UiRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/content/ContentLibrary.h"
#include "engine/runtime/Game.h"
#include "engine/platform/ImageFill.h"
#include "engine/platform/SceneRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextMesh.h"

namespace engine {
namespace {

// Sprite rows run top-down, the batch's v from the bottom: the sprite's top is v = 0.
Vector2 SpriteUv(Vector2 unit) { return {unit.x, 1.0f - unit.y}; }

// Largest rectangle of that aspect (width over height) centred in the box: a 200 × 100 box at
// aspect 1 becomes 100 × 100, moved right by 50. A useless aspect or an empty box comes back
// unchanged.
Rect FitAspect(const Rect& box, float aspect) {
  if (!(aspect > 0) || box.width <= 0 || box.height <= 0) return box;
  if (box.width / box.height > aspect) {
    const float w = box.height * aspect;
    return Rect(box.x + (box.width - w) * 0.5f, box.y, w, box.height);
  }
  const float h = box.width / aspect;
  return Rect(box.x, box.y + (box.height - h) * 0.5f, box.width, h);
}

// Flips from a top-left to a bottom-left origin: on a screen 600 high, y 10 with height 20 becomes
// y 570, the rectangle's lower edge.
Rect GuiToScreenRect(const Rect& r, int height) {
  return Rect(r.x, static_cast<float>(height) - r.y - r.height, r.width, r.height);
}

// A graphic's colour as drawn: faded by the canvas groups above, tinted by the state of a
// selectable widget that targets it (hovered, pressed, disabled).
Color DrawnColor(const Graphic& g, float alpha) {
  Color c = g.color;
  c.w *= alpha;
  // Tints multiply, so several enabled selectables targeting the same graphic combine.
  for (const Selectable* s : g.gameObject()->GetComponents<Selectable>())
    if (s->enabled() && s->targetGraphic.get() == &g) c *= s->tint();
  return c;
}

}  // namespace

// The fonts are held by reference and must outlive the renderer; text_ also refers to this
// object's own atlas_.
UiRenderer::UiRenderer(const FontLibrary& fonts) : fonts_(fonts), atlas_(fonts), text_(fonts, atlas_) {}

bool UiRenderer::Init() { return batch_.Init() && atlas_.Init(); }

void UiRenderer::BeginScreen(int width, int height) {
  glViewport(0, 0, width, height);
  // One unit is one pixel with y up, so rectangles can be passed to the batch in screen pixels.
  batch_.Begin(glm::ortho(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height), -1.0f, 1.0f), width, height);
}

void UiRenderer::DrawTextMeshes(const std::vector<TextMesh*>& texts, const ViewProjection& view, int width, int height) {
  if (texts.empty() || !fonts_.ready()) return;
  glViewport(0, 0, width, height);
  batch_.Begin(view.viewProjection, width, height, true);
  for (const TextMesh* t : texts) {
    if (t->text.empty() || t->color.w <= 0) continue;
    const int size = t->fontSize > 0 ? t->fontSize : 13;
    const Vector3 s = t->transform()->lossyScale();
    // World length of one text pixel. With characterSize 1 and a y scale of 1 it is 0.1, so a
    // block 30 pixels high stands 3 units tall. Only the y scale counts, and its sign is dropped
    // so that mirrored objects keep upright text.
    const float unit = t->characterSize * 0.1f * std::fabs(s.y);
    if (!(unit > 0)) continue;
    TextStyle style;
    style.size = static_cast<float>(size);
    style.color = t->color;
    style.lineSpacing = t->lineSpacing;
    style.lines = t->alignment;
    const Vector2 block = text_.Measure(t->text, style);
    const int a = static_cast<int>(t->anchor);
    // Splits the anchor number into column and row, each as a fraction of the block. Value 7 gives
    // ax 0.5 and ay 1, so the block's top-left goes half a width left and a full height up,
    // leaving the object's position at the middle of the bottom edge.
    const float ax = static_cast<float>(a % 3) * 0.5f, ay = static_cast<float>(a / 3) * 0.5f;
    const Vector3 right = view.right * unit, up = view.up * unit;
    // The offset runs along the view direction, not the object's own z axis.
    const Vector3 at = t->transform()->position() - view.forward * t->offsetZ;
    const Vector3 topLeft = at - right * (ax * block.x) + up * (ay * block.y);
    // Snapping would round to whole text pixels, which do not line up with screen pixels in this
    // plane, so it stays off.
    text_.Draw(batch_, t->text, style, topLeft, right, up, false);
  }
  batch_.End();
  drawCalls_ += batch_.drawCalls();
  glDisable(GL_DEPTH_TEST);
}

void UiRenderer::DrawImage(Game& game, const Image& image, const Rect& box, const Color& color) {
  const SpriteTexture* sprite = image.sprite.empty() ? nullptr : &textures_.Get(game.content(), image.sprite);
  const unsigned tex = sprite ? sprite->texture : 0;
  Rect r = box;
  // The texture check also keeps out entries whose width and height are 0, which would make the
  // division meaningless.
  if (image.preserveAspect && sprite && sprite->texture)
    r = FitAspect(r, static_cast<float>(sprite->width) / static_cast<float>(sprite->height));
  if (image.type != ImageType::Filled) {
    batch_.Rect2D(tex, r, color, SpriteUv({0, 0}), SpriteUv({1, 1}));
    return;
  }
  // The triangles come in unit coordinates. The same point gives both the position and the texture
  // coordinate, so a partial fill cuts the sprite off instead of squeezing it: in a box at x 10
  // and 200 wide, 0.25 lands at x 60 and samples a quarter of the way across.
  const std::vector<Vector2> tris = FillTriangles(image.fillMethod, image.fillOrigin, image.fillClockwise, image.fillAmount());
  for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
    BatchVertex v[3];
    for (int k = 0; k < 3; ++k) {
      const Vector2 u = tris[i + k];
      v[k] = QuadBatch::Vertex({r.x + u.x * r.width, r.y + u.y * r.height, 0}, SpriteUv(u), color);
    }
    batch_.Triangle(tex, v[0], v[1], v[2]);
  }
}

void UiRenderer::DrawText(const Text& text, const Rect& box, float scale, const Color& color) {
  if (text.text.empty() || !fonts_.ready()) return;
  TextStyle style;
  // Font size 20 at scale 1.5 is laid out at 30, so glyphs are picked for the size shown rather
  // than stretched.
  style.size = static_cast<float>(text.fontSize) * scale;
  style.color = color;
  style.lineSpacing = text.lineSpacing;
  text_.DrawInBox(batch_, text.text, style, box, text.alignment);
}

// Graphics that are neither Image nor Text draw nothing, nor do those whose final alpha is zero or
// less.
void UiRenderer::DrawGraphic(Game& game, const Graphic& g, const Rect& box, float scale, float alpha) {
  const Color c = DrawnColor(g, alpha);
  if (c.w <= 0) return;
  if (const auto* image = dynamic_cast<const Image*>(&g)) DrawImage(game, *image, box, c);
  else if (const auto* text = dynamic_cast<const Text*>(&g)) DrawText(*text, box, scale, c);
}

void UiRenderer::DrawCanvases(Game& game, int width, int height) {
  const std::vector<UiDrawItem>& items = game.Require<EventSystem>().BuildDrawList();
  if (items.empty()) return;
  BeginScreen(width, height);
  for (const UiDrawItem& item : items) {
    const Graphic* g = item.graphic;
    if (!g || !item.visible || item.alpha <= 0) continue;
    // Set for each drawn item, with no clip when it has none, so one item's mask does not carry
    // over to the next.
    batch_.SetClip(item.clipped ? std::optional<Rect>(item.clip) : std::nullopt);
    DrawGraphic(game, *g, item.rect, RectTransform::SpaceOf(*g->transform()).scale.y, item.alpha);
  }
  batch_.SetClip(std::nullopt);
  batch_.End();
  drawCalls_ += batch_.drawCalls();
}

void UiRenderer::DrawWorldCanvases(Game& game, const ViewProjection& view, int width, int height) {
  WorldCanvases* canvases = game.Find<WorldCanvases>();
  if (!canvases) return;
  const std::vector<Canvas*>& order = canvases->InDrawOrder(view.position);
  if (order.empty()) return;
  glViewport(0, 0, width, height);
  for (const Canvas* canvas : order) {
    // The list is a member so its storage is reused from canvas to canvas; it must be emptied
    // before each layout.
    worldItems_.clear();
    canvas->BuildWorldLayout(worldItems_);
    if (worldItems_.empty()) continue;
    // The canvas's plane is its transform's local XY plane: the same painting as the overlay,
    // mapped into the world and depth-tested against it.
    batch_.Begin(view.viewProjection * canvas->planeToWorld(), width, height, true);
    for (const WorldUiItem& item : worldItems_)
      if (item.graphic && item.alpha > 0) DrawGraphic(game, *item.graphic, item.rect, item.scale.y, item.alpha);
    // Each canvas has its own plane matrix, so its batch has to end before the next one begins.
    batch_.End();
    drawCalls_ += batch_.drawCalls();
  }
  glDisable(GL_DEPTH_TEST);
}

void UiRenderer::DrawGui(Game& game, const std::vector<GuiDrawCall>& calls, int width, int height, Vector2 mouse) {
  if (calls.empty()) return;
  BeginScreen(width, height);
  for (const GuiDrawCall& call : calls) {
    const Rect r = GuiToScreenRect(call.rect, height);
    TextStyle style;
    style.size = static_cast<float>(call.fontSize > 0 ? call.fontSize : kGuiDefaultFontSize);
    style.color = call.color;
    switch (call.kind) {
      case GuiDrawCall::Kind::Label:
      case GuiDrawCall::Kind::Text:
        if (fonts_.ready()) text_.DrawInBox(batch_, call.text, style, r, call.alignment);
        break;
      case GuiDrawCall::Kind::Box:
        batch_.Rect2D(0, r, Color(0.08f, 0.08f, 0.1f, 0.7f) * call.color);
        // With y up, taking 4 off the height lowers the top edge, which brings top-aligned titles
        // down from the border.
        if (fonts_.ready()) text_.DrawInBox(batch_, call.text, style, Rect(r.x, r.y, r.width, r.height - 4), call.alignment);
        break;
      case GuiDrawCall::Kind::Button: {
        // Both r and the mouse count from the bottom-left here; testing call.rect would mirror the
        // hover vertically.
        const bool hover = call.enabled && r.Contains(mouse);
        Color bg = hover ? Color(0.36f, 0.38f, 0.42f, 0.92f) : Color(0.22f, 0.23f, 0.26f, 0.88f);
        Color fg = call.color;
        if (!call.enabled) {
          bg.w *= 0.5f;
          fg.w *= 0.5f;
        }
        batch_.Rect2D(0, r, bg * Color(call.color.x, call.color.y, call.color.z, call.color.w));
        // A one-pixel dark line along the button's lower edge, since r.y is the bottom.
        batch_.Rect2D(0, Rect(r.x, r.y, r.width, 1), Color(0, 0, 0, 0.5f * fg.w));
        // The label stays white whatever the call's colour and takes only its alpha, already
        // halved when disabled.
        style.color = Color(1, 1, 1, fg.w);
        if (fonts_.ready()) text_.DrawInBox(batch_, call.text, style, r, TextAnchor::MiddleCenter);
        break;
      }
      case GuiDrawCall::Kind::Texture: {
        const SpriteTexture& t = textures_.Get(game.content(), call.text);
        // A GuiTexture's colour is neutral at 0.5 grey (the GUI pass sends those with the
        // default alignment); Gui::DrawTexture tints with the plain GUI colour.
        const bool halfNeutral = call.alignment == TextAnchor::UpperLeft;
        // Doubling makes 0.5 neutral: 0.25 darkens to half, and anything above 0.5 is capped at 1.
        const Color c = halfNeutral ? glm::min(call.color * 2.0f, Color(1)) : call.color;
        batch_.Rect2D(t.texture, r, c, SpriteUv({0, 0}), SpriteUv({1, 1}));
        break;
      }
    }
  }
  batch_.End();
  drawCalls_ += batch_.drawCalls();
}

void UiRenderer::DrawOverlay(const std::vector<std::string>& lines, int width, int height) {
  if (lines.empty() || !fonts_.ready()) return;
  BeginScreen(width, height);
  TextStyle style;
  style.size = 14;
  float widest = 0;
  std::string all;
  for (const std::string& l : lines) {
    widest = std::max(widest, text_.Measure(l, style).x);
    all += l;
    all += '\n';
  }
  // The last line feed would otherwise count as an extra empty line and make the band taller.
  all.pop_back();
  const Vector2 block = text_.Measure(all, style);
  const float pad = 6;
  // The band touches the top of the screen: with height 600 and a block 40 high it starts at 548
  // and is 52 high.
  batch_.Rect2D(0, Rect(0, static_cast<float>(height) - block.y - 2 * pad, widest + 2 * pad, block.y + 2 * pad),
                Color(0, 0, 0, 0.6f));
  text_.Draw(batch_, all, style, Vector3(pad, static_cast<float>(height) - pad, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), true);
  batch_.End();
  drawCalls_ += batch_.drawCalls();
}

}  // namespace engine
