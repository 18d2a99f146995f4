#pragma once
// What the immediate-mode GUI asks to be drawn. The front end implements a painter; headless
// runs use the RecordingPainter so tests can look at what would have been drawn.
// Rects are in GUI coordinates: top-left origin, y down, screen pixels.
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "engine/ui/Rect.h"
#include "engine/ui/UiEnums.h"

namespace engine {

struct GuiDrawCall {
  enum class Kind { Box, Label, Button, Texture, Text };
  Kind kind = Kind::Label;
  Rect rect;
  std::string text;  // label, caption, or texture path for Texture
  Color color{1, 1, 1, 1};
  int fontSize = 0;  // 0: the painter's default
  TextAnchor alignment = TextAnchor::UpperLeft;
  std::string font;
  bool enabled = true;  // buttons drawn while Gui is disabled
};

class GuiPainter {
 public:
  virtual ~GuiPainter() = default;
  virtual void Draw(const GuiDrawCall& call) = 0;
};

class RecordingPainter final : public GuiPainter {
 public:
  void Draw(const GuiDrawCall& call) override { calls.push_back(call); }
  std::vector<GuiDrawCall> calls;
};

}  // namespace engine
