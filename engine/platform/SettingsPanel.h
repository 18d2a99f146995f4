#pragma once
// The settings panel of the desktop game: look (mouse sensitivity, invert Y), fullscreen,
// the master volume, and one row per virtual button showing its keyboard/mouse and gamepad
// controls. Drawn over everything through the GUI painter; it reads no SDL itself: the
// window hands it the controls that go down (named as in the binding table), the pointer
// and the wheel, and none of those reach the game while it is open.
//
// Keys: Up/Down (or the pad's d-pad) choose a row, Left/Right change a value, Return/Space
// (Pad A) act on it, Escape (Pad B) closes the panel. Acting on a binding row waits for the
// next key, mouse button or gamepad button, which replaces that button's controls of the same
// kind (Escape cancels the wait). When the control already presses another binding, a warning
// line names both and the player swaps (the other binding takes the replaced controls) or
// keeps both; Escape drops the change.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"
#include "engine/platform/PlayerSettings.h"
#include "engine/ui/Rect.h"

namespace engine {

class GuiPainter;

enum class SettingsChange { Bindings, Fullscreen, Volume };

class SettingsPanel {
 public:
  // `settings` and `defaults` outlive the panel; `changed` applies and stores a change (it
  // runs at once, inside the call that made it).
  SettingsPanel(PlayerSettings& settings, const InputBindings& defaults, std::function<void(SettingsChange)> changed);

  void Open();
  void Close();
  bool open() const { return open_; }
  // Waiting for the control to put on a button.
  bool capturing() const { return capture_ >= 0; }
  // The conflict waiting for Swap or Keep (empty when none).
  const std::string& warning() const { return warning_; }

  // A control went down; `repeat` when it is a held key's auto-repeat.
  void Press(std::string_view control, bool repeat = false);
  // The pointer in GUI coordinates (top-left origin, pixels), a left click there, the wheel.
  void PointerMove(Vector2 point) { pointer_ = point; }
  void Click(Vector2 point);
  void Scroll(float notches);

  // Draws the panel for a screen of that size (in pixels); clicks are placed on what was
  // drawn last.
  void Draw(GuiPainter& painter, float width, float height);

 private:
  enum class RowKind { Sensitivity, InvertY, Fullscreen, Volume, Binding, Reset, Close };
  enum class Action { Select, Minus, Plus, Toggle, Capture, Reset, Close, Swap, Keep };
  struct Row {
    RowKind kind;
    std::string button;  // Binding rows
  };
  struct Widget {
    Rect rect;
    Action action;
    int row;
  };
  struct Prompt {
    std::string button, control;
    bool canSwap = false;
  };

  void BuildRows();
  void Activate(int row);
  void Adjust(int row, int direction);
  void Select(int row);
  void Do(Action action, int row);
  void Capture(std::string_view control);
  void Answer(bool swap);
  void Changed(SettingsChange c) {
    if (changed_) changed_(c);
  }

  PlayerSettings& settings_;
  const InputBindings& defaults_;
  std::function<void(SettingsChange)> changed_;
  std::vector<Row> rows_;
  std::vector<Widget> widgets_;  // as last drawn
  bool open_ = false;
  int selected_ = 0;
  int scroll_ = 0;  // first row shown
  int visible_ = 10;
  int capture_ = -1;
  bool prompting_ = false;
  Prompt prompt_;
  bool promptSwap_ = true;  // which answer Return gives
  std::string warning_;
  std::string note_;  // a line of feedback under the rows
  Vector2 pointer_{0, 0};
};

}  // namespace engine
