#pragma once
// Shared drawing of the vitals texts ("Health : 100"): a screen text placed at offsets
// relative to the screen size, with a font size relative to its height, redrawn only when
// the value or the screen width changed. Needs a GuiText on the same object.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace engine {
class GuiText;
}

namespace game {

class VitalText : public engine::Component {
 public:
  float horizontalOffset = 0.0425f;
  float verticalOffset = 0.075f;
  float fontScale = 0.032f;
  engine::Color textColor{1, 1, 1, 1};  // the display's own colour

  void Start() override;
  void Update() override;
  // The colour the text is drawn in now (the vitals pick it from the value).
  void SetColor(engine::Color c);
  // The text as drawn now.
  std::string Compose() const;

 protected:
  virtual const char* Label() const = 0;
  virtual float Value() const = 0;

 private:
  void Redraw();
  engine::Ref<engine::GuiText> gui_;
  float drawnValue_ = 0;
  int drawnWidth_ = -1;
  bool drawn_ = false;
};

}  // namespace game
