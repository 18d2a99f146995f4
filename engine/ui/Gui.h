#pragma once
// The immediate-mode GUI, for OnGUI: each call draws through the game's painter, and a
// Button returns true on the pass that a click reaches it (see GuiSystem.h). Rects are in
// GUI coordinates (top-left origin, y down, pixels). Outside a GUI pass nothing is clicked.
#include <string_view>

#include "engine/math/Math.h"
#include "engine/ui/Rect.h"

namespace engine {

struct Gui {
  static bool Button(const Rect& rect, std::string_view label);
  static void Label(const Rect& rect, std::string_view text);
  static void Box(const Rect& rect, std::string_view text = {});
  static void DrawTexture(const Rect& rect, std::string_view texturePath);

  // Tint of what follows in this pass.
  static Color color();
  static void SetColor(Color c);
  // While disabled, buttons draw greyed and never return true.
  static bool enabled();
  static void SetEnabled(bool on);
  static int fontSize();
  static void SetFontSize(int size);
};

}  // namespace engine
