#pragma once
// The window's GUI painter: the immediate-mode pass runs inside Game::Frame, before the
// frame is drawn, so the painter keeps the calls and the UI renderer draws them after the
// world and the canvases.
#include <vector>

#include "engine/ui/GuiPainter.h"

namespace engine {

class DesktopGuiPainter final : public GuiPainter {
 public:
  void Draw(const GuiDrawCall& call) override { calls_.push_back(call); }
  const std::vector<GuiDrawCall>& calls() const { return calls_; }
  void Clear() { calls_.clear(); }

 private:
  std::vector<GuiDrawCall> calls_;
};

}  // namespace engine
