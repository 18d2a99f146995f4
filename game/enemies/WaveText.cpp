/*
 * Shows the kill count that WaveManager writes into waveGui2. Update compares the count, the
 * screen width and the robot flag with what was last drawn, and rebuilds text, place, size and
 * colour only when one differs.
 */
#include "game/enemies/WaveText.h"

#include <string>

#include "engine/reflect/Reflect.h"
#include "engine/ui/GuiText.h"
#include "engine/ui/Screen.h"

namespace game {

void WaveText::OnEnable() {
  guiTextComponent = GetComponent<engine::GuiText>();
  horizontalOffsetAmt = horizontalOffset;
  verticalOffsetAmt = verticalOffset;
  const float h = static_cast<float>(engine::Screen::height());
  if (engine::GuiText* g = guiTextComponent.get()) g->fontSize = static_cast<int>(engine::RoundHalfEven(h * fontScale));
  oldWidth = engine::Screen::width();
  // No kill count is -1, so even a count of 0 differs and gets drawn.
  oldWave = oldWave2 = -1;  // drawn on the next frame
}

void WaveText::Update() {
  const int width = engine::Screen::width();
  if (waveGui2 == oldWave && waveGui2 == oldWave2 && width == oldWidth && robot == robotShown_) return;
  engine::GuiText* g = guiTextComponent.get();
  // Leaves before the old values are stored, so the drawing is tried again each frame until there
  // is a text to draw on.
  if (!g) return;
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(engine::Screen::height());
  std::string text = robot ? "Destroyed Robots: " : "Killed Zombies: ";
  text += std::to_string(waveGui2);
  g->text = std::move(text);
  // At a height of 1080 the vertical offset is 108 pixels, or about 76 for robots.
  g->pixelOffset = {w * horizontalOffsetAmt, h * (robot ? 0.07f : 0.1f)};
  // Height 1080 with fontScale 0.032 gives 34.56, rounded to 35.
  g->fontSize = static_cast<int>(engine::RoundHalfEven(h * fontScale));
  oldWidth = width;
  g->color = textColor;
  oldWave = oldWave2 = waveGui2;
  // WaveManager may set robot after the first drawing; remembering the shown value makes that
  // change redraw the label.
  robotShown_ = robot;
}

TOVAK_REGISTER(WaveText, engine::Component) {
  t.State("waveGui2", &WaveText::waveGui2);
  t.State("oldWave", &WaveText::oldWave);
  t.State("oldWave2", &WaveText::oldWave2);
  t.State("oldWidth", &WaveText::oldWidth);
  t.Field("textColor", &WaveText::textColor);
  t.Field("horizontalOffset", &WaveText::horizontalOffset);
  t.Field("verticalOffset", &WaveText::verticalOffset);
  t.State("horizontalOffsetAmt", &WaveText::horizontalOffsetAmt);
  t.State("verticalOffsetAmt", &WaveText::verticalOffsetAmt);
  t.Field("fontScale", &WaveText::fontScale);
  t.State("guiTextComponent", &WaveText::guiTextComponent);
  t.Field("robot", &WaveText::robot);
}

}  // namespace game
