/*
 * Forwards immediate-mode calls to the GuiSystem of the current game. Draw copies the system's
 * tint, font size and enabled flag into a draw call and hands it to the painter at once, so a
 * setter affects only the calls after it.
 */
#include "engine/ui/Gui.h"

#include <string>

#include "engine/runtime/Game.h"
#include "engine/ui/GuiSystem.h"

namespace engine {
namespace {
GuiSystem& Sys() { return Game::Current().Require<GuiSystem>(); }

void Draw(GuiDrawCall::Kind kind, const Rect& r, std::string_view text, TextAnchor align) {
  GuiSystem& s = Sys();
  GuiDrawCall call;
  call.kind = kind;
  call.rect = r;
  // Copied because a painter may keep the call, as RecordingPainter does, longer than the caller's
  // text lives.
  call.text = std::string(text);
  call.color = s.color;
  call.fontSize = s.fontSize;
  call.alignment = align;
  call.enabled = s.enabled;
  s.painter().Draw(call);
}
}  // namespace

bool Gui::Button(const Rect& rect, std::string_view label) {
  Draw(GuiDrawCall::Kind::Button, rect, label, TextAnchor::MiddleCenter);
  GuiSystem& s = Sys();
  // Enabled is tested first so that a disabled button doesn't use up a click, which stays
  // available to later buttons.
  return s.enabled && s.TakeClick(rect, label);
}

void Gui::Label(const Rect& rect, std::string_view text) {
  Draw(GuiDrawCall::Kind::Label, rect, text, TextAnchor::UpperLeft);
}
void Gui::Box(const Rect& rect, std::string_view text) {
  Draw(GuiDrawCall::Kind::Box, rect, text, TextAnchor::UpperCenter);
}
void Gui::DrawTexture(const Rect& rect, std::string_view path) {
  Draw(GuiDrawCall::Kind::Texture, rect, path, TextAnchor::MiddleCenter);
}

Color Gui::color() { return Sys().color; }
void Gui::SetColor(Color c) { Sys().color = c; }
bool Gui::enabled() { return Sys().enabled; }
void Gui::SetEnabled(bool on) { Sys().enabled = on; }
int Gui::fontSize() { return Sys().fontSize; }
void Gui::SetFontSize(int size) { Sys().fontSize = size; }

}  // namespace engine
