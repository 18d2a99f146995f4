/*
 * Lays out the warm-up text from its fields on enable and again every frame. WaveManager changes
 * the colour, the flags and the working offsets, and Apply turns them into pixels for the current
 * screen size.
 */
#include "game/enemies/WarmupDisplay.h"

#include "engine/reflect/Reflect.h"
#include "engine/ui/GuiText.h"
#include "engine/ui/Screen.h"

namespace game {

void WarmupDisplay::OnEnable() {
  guiTextComponent = GetComponent<engine::GuiText>();
  // The working copies are what WaveManager shifts during the fade; the configured offsets stay
  // intact so it can restore them.
  horizontalOffsetAmt = horizontalOffset;
  verticalOffsetAmt = verticalOffset;
  Apply();
}

void WarmupDisplay::Update() { Apply(); }

void WarmupDisplay::Apply() {
  engine::GuiText* g = guiTextComponent.get();
  if (!g) return;
  const float w = static_cast<float>(engine::Screen::width());
  const float h = static_cast<float>(engine::Screen::height());
  if (!g->text.empty()) g->text.clear();
  // On a screen 1080 high with fontScale 0.05 this gives 54, and 81 once the wave begins.
  g->fontSize = static_cast<int>(engine::RoundHalfEven(h * fontScale * (waveBegins ? 1.5f : 1.0f)));
  // For a robot wave under way, 1080 pixels of height add 54 to the vertical offset.
  const float lower = robot && waveBegins ? 0.05f * h : 0.0f;
  g->pixelOffset = {horizontalOffsetAmt * w, verticalOffsetAmt * h + lower};
  g->color = textColor;
}

TOVAK_REGISTER(WarmupDisplay, engine::Component) {
  t.State("countDown", &WarmupDisplay::countDown);
  t.State("waveBegins", &WarmupDisplay::waveBegins);
  t.State("waveComplete", &WarmupDisplay::waveComplete);
  t.Field("robot", &WarmupDisplay::robot);
  t.Field("textColor", &WarmupDisplay::textColor);
  t.Field("horizontalOffset", &WarmupDisplay::horizontalOffset);
  t.Field("verticalOffset", &WarmupDisplay::verticalOffset);
  t.State("horizontalOffsetAmt", &WarmupDisplay::horizontalOffsetAmt);
  t.State("verticalOffsetAmt", &WarmupDisplay::verticalOffsetAmt);
  t.Field("fontScale", &WarmupDisplay::fontScale);
  t.State("guiTextComponent", &WarmupDisplay::guiTextComponent);
  t.Method("Apply", &WarmupDisplay::Apply);
}

}  // namespace game
