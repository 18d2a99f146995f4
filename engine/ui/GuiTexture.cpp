/*
 * Computes a picture's box from its transform, the screen size and pixelInset on each call, and
 * keeps the component registered with GuiSystem between OnEnable and OnDisable.
 */
#include "engine/ui/GuiTexture.h"

#include "engine/runtime/Game.h"
#include "engine/reflect/Reflect.h"
#include "engine/ui/GuiSystem.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiReflect.h"

namespace engine {

Rect GuiTexture::screenRect() const {
  const Vector2 screen = game().Require<Screen>().size();
  const Vector3 p = transform()->position();
  const Vector3 s = transform()->localScale();
  const Vector2 size = Vector2(s.x, s.y) * screen;
  // The inset's width and height are absent here, so they move only the right and top edges. At
  // 1280x720, position (0.5, 0.5), zero scale and inset (-64, -32, 128, 64) give the corner (576,
  // 328) and a 128x64 box.
  const Vector2 lo = Vector2(p.x, p.y) * screen - size * 0.5f + Vector2(pixelInset.x, pixelInset.y);
  return Rect(lo.x, lo.y, size.x + pixelInset.width, size.y + pixelInset.height);
}

Rect GuiTexture::guiRect() const {
  const Rect r = screenRect();
  const Vector2 topLeft = game().Require<Screen>().ScreenToGui(Vector2(r.x, r.yMax()));
  return Rect(topLeft.x, topLeft.y, r.width, r.height);
}

void GuiTexture::OnEnable() { game().Require<GuiSystem>().Register(this); }
void GuiTexture::OnDisable() { game().Require<GuiSystem>().Unregister(this); }

TOVAK_REGISTER(GuiTexture, Component) {
  t.Field("texture", &GuiTexture::texture);
  t.Field("color", &GuiTexture::color);
  t.Field("pixelInset", &GuiTexture::pixelInset);
}

}  // namespace engine
