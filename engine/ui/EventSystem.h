#pragma once
// The game's pointer: the front end (or a scenario) reports presses, moves, releases and
// the wheel in screen pixels (bottom-left origin); the event system finds what is under the
// pointer and tells it. Events are handled at once, inside the call, and do not depend on
// the time scale (times are unscaled), so menus work while the game is paused.
//
// What is hit: the topmost raycast-target graphic (raycastTarget, enabled, on an active
// object, inside an enabled canvas, no canvas group above with blocksRaycasts off, inside
// every Mask above it) whose box contains the point. Draw order decides "topmost": canvases
// by sortingOrder (equal orders in the order they woke), then the hierarchy depth first
// (parents before children, siblings in order); the last drawn is on top.
//
// Who is told: each kind of event goes to the nearest object, from the hit object up, that
// handles that kind — an engine widget (Button, Toggle, Slider, Scrollbar, ScrollRect) or a
// game component that registered a method named after the event: OnPointerEnter,
// OnPointerExit, OnPointerDown, OnPointerUp, OnPointerClick, OnBeginDrag, OnDrag, OnEndDrag,
// OnDrop, OnScroll. Game components receive it as an engine message (SendMessage) with the
// pointer's screen position as a Vector2 argument (a method may also take no parameter).
// A click needs the press and the release on the same click handler and no drag started
// by another object in between; a non-interactable widget receives it and does nothing,
// so it still blocks what is behind it.
#include <string>
#include <vector>

#include "engine/runtime/Game.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/Rect.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Canvas;
class Graphic;

// One graphic of the laid-out UI, in draw order.
struct UiDrawItem {
  Graphic* graphic = nullptr;  // valid until objects are created or destroyed
  Rect rect;                   // screen pixels, bottom-left origin
  Rect clip;                   // the intersection of the masks above, when clipped
  float alpha = 1;             // of the canvas groups above
  bool clipped = false;
  bool raycast = false;  // catches the pointer
  bool visible = true;   // false for a mask's hidden graphic
};

struct ClickReport {
  Ref<GameObject> hit;          // what was under the pointer at the release
  Ref<GameObject> clickTarget;  // what received the click; null when nothing did
  // The same, kept when the click destroys them (a button that unloads its scene).
  ObjectHandle clickHandle;
  std::string hitPath, clickPath;
};

class EventSystem final : public GameSystem {
 public:
  explicit EventSystem(Game& game) : game_(game) {}

  // ---- Feeding ----
  void PointerMove(Vector2 position);
  void PointerDown(Vector2 position);
  void PointerUp(Vector2 position);
  void Scroll(Vector2 position, Vector2 delta);
  // A press and release at one point.
  ClickReport Click(Vector2 position);

  // ---- Reading ----
  // The topmost raycast target at a point, or null.
  GameObject* Raycast(Vector2 position);
  // Whether the pointer was over a raycast target at its last reported position.
  bool IsPointerOverUi() const { return !hovered_.empty() && hovered_.front(); }
  Vector2 pointerPosition() const { return position_; }
  bool pointerDown() const { return down_; }
  bool dragging() const { return dragging_; }
  const ClickReport& lastClick() const { return lastClick_; }
  // Lays out every canvas and lists its graphics in draw order (the front end draws this).
  const std::vector<UiDrawItem>& BuildDrawList();

  float dragThreshold = 10;      // pixels a press must move before it becomes a drag
  float doubleClickTime = 0.3f;  // unscaled seconds

  // ---- Canvases (called by Canvas) ----
  void RegisterCanvas(Canvas* canvas);
  void UnregisterCanvas(Canvas* canvas);

  void SceneLoaded(Scene&) override;

 private:
  void Traverse(Transform* t, const UiSpace& parent, const GroupState& group, const Rect& clip, bool clipped,
                bool root);
  GameObject* HitInList(Vector2 p) const;
  void UpdateHover(Vector2 p, GameObject* hit);
  PointerEvent MakeEvent(Vector2 p, GameObject* hit) const;
  bool Handles(const GameObject& go, PointerEventKind kind) const;
  GameObject* FindHandler(GameObject* from, PointerEventKind kind) const;
  void Send(GameObject* go, PointerEventKind kind, const PointerEvent& e);
  void Reset();

  Game& game_;
  std::vector<Ref<Canvas>> canvases_;
  std::vector<Canvas*> roots_;
  std::vector<UiDrawItem> items_;
  std::vector<Ref<GameObject>> hovered_;  // the hit object, then its parents
  std::vector<GameObject*> chain_;

  Vector2 position_{0, 0};
  Vector2 pressPosition_{0, 0};
  bool down_ = false;
  bool dragging_ = false;
  bool eligibleForClick_ = false;
  Ref<GameObject> downTarget_, clickTarget_, dragTarget_;
  Ref<GameObject> lastClickTarget_;
  double lastClickTime_ = -1;
  int clickCount_ = 0;
  ClickReport lastClick_;
};

}  // namespace engine
