#pragma once
// A screen picture placed by its Transform: position in viewport units is the centre of a
// box of localScale × screen size, moved and grown by pixelInset (x, y, width, height in
// pixels). With a zero scale the box is exactly pixelInset from the position.
#include <string>

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/ui/Rect.h"

namespace engine {

class GuiTexture final : public Component {
 public:
  std::string texture;                  // resource path
  Color color{0.5f, 0.5f, 0.5f, 0.5f};  // 0.5 grey is the picture's own colour
  Rect pixelInset;

  // The box on screen (bottom-left origin) and in GUI coordinates (top-left origin).
  Rect screenRect() const;
  Rect guiRect() const;
  bool HitTest(Vector2 screenPoint) const { return screenRect().Contains(screenPoint); }

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
