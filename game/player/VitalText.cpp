/*
 * Writes a label and a rounded value into a GuiText. Update compares the value and screen width
 * with those of the last draw and calls Redraw on a difference.
 */
#include "game/player/VitalText.h"

#include <cmath>
#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/reflect/Reflect.h"
#include "engine/ui/GuiText.h"
#include "engine/ui/Screen.h"

namespace game {

void VitalText::Start() {
  gui_ = GetComponent<engine::GuiText>();
  if (gui_) gui_->color = textColor;
  Redraw();
}

void VitalText::Update() {
  if (!drawn_ || Value() != drawnValue_ || engine::Screen::width() != drawnWidth_) Redraw();
}

void VitalText::SetColor(engine::Color c) {
  // Redraw never touches the colour, so one set here lasts until the next call.
  if (gui_) gui_->color = c;
}

std::string VitalText::Compose() const {
  const float v = Value();
  char buf[32];
  // A non-finite value shows as 0, and snprintf cuts very large ones to fit the buffer.
  std::snprintf(buf, sizeof buf, "%.0f", std::isfinite(v) ? v : 0.0f);
  return std::string(Label()) + buf;
}

void VitalText::Redraw() {
  // Recorded before the null check, so a missing GuiText does not cause a new attempt every frame.
  drawn_ = true;
  drawnValue_ = Value();
  drawnWidth_ = engine::Screen::width();
  engine::GuiText* g = gui_.get();
  if (!g) return;
  const float w = static_cast<float>(engine::Screen::width());
  const float h = static_cast<float>(engine::Screen::height());
  g->pixelOffset = {horizontalOffset * w, verticalOffset * h};
  g->fontSize = static_cast<int>(engine::RoundHalfEven(fontScale * h));
  g->text = Compose();
}

TOVAK_REGISTER(VitalText, engine::Component) {
  t.Field("horizontalOffset", &VitalText::horizontalOffset);
  t.Field("verticalOffset", &VitalText::verticalOffset);
  t.Field("fontScale", &VitalText::fontScale);
  t.Field("textColor", &VitalText::textColor);
}

}  // namespace game
