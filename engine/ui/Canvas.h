#pragma once
// The root of a UI. An overlay canvas's box covers the screen, its widgets draw in
// hierarchy order and canvases draw by sortingOrder (higher on top; equal orders in the
// order they woke). A canvas under another canvas lays out like any RectTransform; disabling
// it hides its subtree. The scale factor comes from a CanvasScaler on the same object, else 1.
//
// A world-space canvas is a flat panel in the 3D world. Its box is its own RectTransform's
// (sizeDelta wide and high, the pivot at the transform's position), in canvas units that
// its transform turns into the world: with a scale of 0.01 a box of 100 × 10 units is one
// metre by ten centimetres, and it faces wherever the transform's rotation turns it (its
// plane is the transform's local XY plane; it is visible from both sides). Its widgets lay
// out in that box as on screen; masks do not clip there, and it catches no pointer. The
// front end draws it depth-tested among the opaque world (see WorldCanvases).
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/runtime/Game.h"
#include "engine/ui/Rect.h"
#include "engine/ui/UiEnums.h"

namespace engine {

class Graphic;

// One graphic of a world-space canvas, in draw order.
struct WorldUiItem {
  Graphic* graphic = nullptr;  // valid until objects are created or destroyed
  Rect rect;                   // canvas units in the canvas's plane (its pivot at the origin)
  Vector2 scale{1.0f, 1.0f};   // canvas units per unit of the graphic's own box (nested scales)
  float alpha = 1;             // of the canvas groups above
};

class Canvas final : public Component {
 public:
  // Overlay and world space are laid out; screen space with a camera is drawn as an overlay
  // (logged once when the canvas wakes).
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  int sortingOrder = 0;

  // Screen pixels per canvas unit (1 for a world-space canvas: its transform scales it).
  float scaleFactor() const;
  // True when no canvas is above this one.
  bool isRootCanvas() const;
  bool worldSpace() const { return renderMode == RenderMode::WorldSpace; }

  // World-space layout: the canvas's own box in its plane, the matrix from its plane to the
  // world, and its visible graphics in draw order (appended to `out`).
  Rect planeRect() const;
  Matrix4x4 planeToWorld() const;
  void BuildWorldLayout(std::vector<WorldUiItem>& out) const;

  void Awake() override;
  void OnDestroy() override;
};

// The world-space root canvases of a game, for the front end's world pass.
class WorldCanvases final : public GameSystem {
 public:
  // Active and enabled world-space root canvases in draw order: far to near from `eye` (they
  // blend and write no depth, so a nearer panel must come later), then panels at the same
  // place by sortingOrder (a bar's fill over its background), then in the order they woke.
  const std::vector<Canvas*>& InDrawOrder(Vector3 eye);

  // Called by Canvas.
  void Register(Canvas* canvas);
  void Unregister(Canvas* canvas);

 private:
  std::vector<Ref<Canvas>> canvases_;
  std::vector<Canvas*> order_;
};

}  // namespace engine
