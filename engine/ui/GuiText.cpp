/*
 * Works out where a text lands on screen and enters it in the game's GuiSystem while it is
 * enabled. The box is computed from the transform, the Screen and the current text measurer on
 * each call, so HitTest follows a changed text or a resized screen without any cached state.
 */
#include "engine/ui/GuiText.h"

#include "engine/runtime/Game.h"
#include "engine/reflect/Reflect.h"
#include "engine/ui/GuiSystem.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextMeasurer.h"
#include "engine/ui/UiReflect.h"

namespace engine {

Vector2 GuiText::screenPosition() const {
  const Vector2 screen = game().Require<Screen>().size();
  const Vector3 p = transform()->position();
  return Vector2(p.x, p.y) * screen + pixelOffset;
}

Rect GuiText::guiRect() const {
  const Screen& screen = game().Require<Screen>();
  const Vector2 block = TextMeasurer::current().Measure(text, font, effectiveFontSize());
  // The anchor point of the block sits on the position: place the block in a zero box.
  const Vector2 at = screenPosition();
  const Vector2 lo = Text::AlignIn(Rect(at.x, at.y, 0, 0), block, anchor);
  // Flipping y makes the block's top edge the GUI minimum, so the height is added first: lo.y 500
  // with a 20-pixel block on a 720-pixel screen gives 720 - 520 = 200.
  const Vector2 topLeft = screen.ScreenToGui(Vector2(lo.x, lo.y + block.y));
  return Rect(topLeft.x, topLeft.y, block.x, block.y);
}

bool GuiText::HitTest(Vector2 screenPoint) const {
  return guiRect().Contains(game().Require<Screen>().ScreenToGui(screenPoint));
}

void GuiText::OnEnable() { game().Require<GuiSystem>().Register(this); }
void GuiText::OnDisable() { game().Require<GuiSystem>().Unregister(this); }

TOVAK_REGISTER(GuiText, Component) {
  t.Field("text", &GuiText::text);
  t.Field("font", &GuiText::font);
  t.Field("pixelOffset", &GuiText::pixelOffset);
  t.Field("fontSize", &GuiText::fontSize);
  t.Field("color", &GuiText::color);
  t.Field("anchor", &GuiText::anchor);
  t.Field("alignment", &GuiText::alignment);
  t.Field("lineSpacing", &GuiText::lineSpacing);
}

}  // namespace engine
