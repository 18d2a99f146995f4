#pragma once
// Per-game state of the immediate-mode GUI pass (phase 9 of the frame): the painter, the
// style of the pass, the clicks waiting for a Gui::Button, and the GuiText/GuiTexture
// components to draw. The pass opens in Render (before OnGUI) and closes in FrameEnd.
//
// A Gui::Button returns true in the pass when a click waits for it: a click armed by label
// (ArmClick, for scenarios: the first enabled button drawn with that label takes it) or a
// pointer click whose point lies in its rect (QueueClick; the event system queues every
// pointer click that was not a drag). An armed label no enabled button took by the end of
// the pass is logged and kept for TakeMissedClicks.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/runtime/Game.h"
#include "engine/core/Ref.h"
#include "engine/ui/GuiPainter.h"

namespace engine {

class GuiText;
class GuiTexture;

class GuiSystem final : public GameSystem {
 public:

  // Not owned; null draws into the recorder.
  void SetPainter(GuiPainter* painter) { painter_ = painter; }
  GuiPainter& painter() { return painter_ ? *painter_ : recorder_; }
  // What the last (or current) pass drew, when no painter is set.
  const std::vector<GuiDrawCall>& recorded() const { return recorder_.calls; }

  void ArmClick(std::string label);
  void QueueClick(Vector2 guiPoint);
  std::vector<std::string> TakeMissedClicks() { return std::exchange(missed_, {}); }
  bool inPass() const { return inPass_; }

  // Takes the waiting click for a button (see above).
  bool TakeClick(const Rect& rect, std::string_view label);

  // ---- Style of the pass, reset when it opens ----
  Color color{1, 1, 1, 1};
  bool enabled = true;
  int fontSize = 0;

  void Register(GuiText* text);
  void Register(GuiTexture* texture);
  void Unregister(const Component* c);

  void Render() override;
  void FrameEnd() override;

 private:
  GuiPainter* painter_ = nullptr;
  RecordingPainter recorder_;
  std::vector<std::string> armed_, active_, missed_;
  std::vector<Vector2> queuedPoints_, activePoints_;
  std::vector<Ref<GuiTexture>> textures_;
  std::vector<Ref<GuiText>> texts_;
  bool inPass_ = false;
};

}  // namespace engine
