/*
 * Turns pointer reports into events on UI objects. Each report rebuilds the draw list by walking
 * the root canvases and searches it from the back for the graphic that catches the pointer;
 * presses, drags, clicks and scrolls then climb from there to an object that handles them. A press
 * stores its down, click and drag targets, which later moves and the release use until the release
 * or a scene load clears them. Handlers run in the middle of these methods and may destroy
 * objects, so the stored targets are Refs that are tested again before use.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <exception>
#include <memory>

#include "engine/core/Log.h"
#include "engine/reflect/Reflect.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GuiSystem.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiModule.h"

namespace engine {
// Any part of the UI used brings in all of it (see UiModule.h).
[[gnu::used]] static void (*const kLinkUi)() = &LinkUiModule;
namespace {
// Runs during static initialisation; the comma expression lets the registration call serve as the
// initialiser of a bool.
[[maybe_unused]] const bool registered =
    (Game::RegisterSystem(SystemOrder::EventSystem, [](Game& g) { return std::make_unique<EventSystem>(g); }), true);

Value PositionValue(Vector2 p) { return Value::List{p.x, p.y}; }
}  // namespace

const char* PointerMessageName(PointerEventKind kind) {
  switch (kind) {
    case PointerEventKind::Enter:
      return "OnPointerEnter";
    case PointerEventKind::Exit:
      return "OnPointerExit";
    case PointerEventKind::Down:
      return "OnPointerDown";
    case PointerEventKind::Up:
      return "OnPointerUp";
    case PointerEventKind::Click:
      return "OnPointerClick";
    case PointerEventKind::BeginDrag:
      return "OnBeginDrag";
    case PointerEventKind::Drag:
      return "OnDrag";
    case PointerEventKind::EndDrag:
      return "OnEndDrag";
    case PointerEventKind::Drop:
      return "OnDrop";
    case PointerEventKind::Scroll:
      return "OnScroll";
  }
  return "";
}

// ---------------------------------------------------------------- canvases and layout

void EventSystem::RegisterCanvas(Canvas* canvas) {
  // Drops canvases that have died since, then adds this one unless it is listed, as a second entry
  // would draw it twice.
  std::erase_if(canvases_, [](const Ref<Canvas>& r) { return !r; });
  if (std::find(canvases_.begin(), canvases_.end(), canvas) == canvases_.end()) canvases_.emplace_back(canvas);
}

void EventSystem::UnregisterCanvas(Canvas* canvas) {
  std::erase_if(canvases_, [canvas](const Ref<Canvas>& r) { return !r || r.get() == canvas; });
}

// Returns the member list that Raycast refills as well, so the contents a caller holds are
// replaced by the next pointer report.
const std::vector<UiDrawItem>& EventSystem::BuildDrawList() {
  items_.clear();
  roots_.clear();
  for (const Ref<Canvas>& r : canvases_)
    if (Canvas* c = r.get(); c && !c->worldSpace() && c->isActiveAndEnabled() && c->isRootCanvas()) roots_.push_back(c);
  // The sort must be stable to keep registration order among equals: A, B and C with orders 1, 0
  // and 1 are drawn as B, A, C.
  std::stable_sort(roots_.begin(), roots_.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  const Vector2 screen = game_.Require<Screen>().size();
  for (Canvas* c : roots_) {
    UiSpace space;
    space.rect = Rect(0, 0, screen.x, screen.y);
    space.scale = Vector2(c->scaleFactor());
    Traverse(c->transform(), space, GroupState{}, Rect(), false, true);
  }
  return items_;
}

// Appends the graphics of this object, then those of its children, which gives the depth-first
// draw order. Space, group state and clip are passed down by value or const reference, so what one
// child changes doesn't reach its siblings.
void EventSystem::Traverse(Transform* t, const UiSpace& parent, const GroupState& inherited, const Rect& inClip,
                           bool inClipped, bool root) {
  GameObject* go = t->gameObject();
  if (!go->activeInHierarchy()) return;
  static const TypeInfo* const rectType = &TypeOf<RectTransform>();
  static const TypeInfo* const groupType = &TypeOf<CanvasGroup>();
  static const TypeInfo* const canvasType = &TypeOf<Canvas>();
  static const TypeInfo* const maskType = &TypeOf<Mask>();
  static const TypeInfo* const graphicType = &TypeOf<Graphic>();

  // One pass for the layout-relevant components; graphics after the space is known.
  const RectTransform* rt = nullptr;
  const Mask* mask = nullptr;
  GroupState group = inherited;
  bool hasGraphic = false;
  for (const auto& c : go->components()) {
    const TypeInfo* type = &c->type();
    if (type == rectType) {
      rt = static_cast<const RectTransform*>(c.get());
    } else if (type == groupType) {
      if (c->enabled()) group = static_cast<const CanvasGroup*>(c.get())->Apply(group);
    } else if (type == canvasType) {
      // Returning here is early enough to hide the object's own graphics too, since items are
      // added only after this loop. The root was already checked by BuildDrawList.
      if (!root && !c->enabled()) return;  // a disabled nested canvas hides its subtree
    } else if (type == maskType) {
      if (c->enabled()) mask = static_cast<const Mask*>(c.get());
    } else if (type->base && type->IsA(*graphicType)) {
      hasGraphic = true;
    }
  }
  // A root canvas keeps the full-screen space it was given; its own RectTransform isn't applied.
  const UiSpace space = (!root && rt) ? RectTransform::ChildSpace(parent, *rt, t->localScale()) : parent;
  if (hasGraphic) {
    for (const auto& c : go->components()) {
      if (!c->enabled() || !c->type().IsA(*graphicType)) continue;
      auto* g = static_cast<Graphic*>(c.get());
      UiDrawItem item;
      item.graphic = g;
      item.rect = space.rect;
      // The clip from above, not the one of a mask on this same object: a mask limits its
      // children, not its own graphic.
      item.clip = inClip;
      item.clipped = inClipped;
      item.alpha = group.alpha;
      item.raycast = g->raycastTarget && group.blocksRaycasts;
      // A hidden mask graphic stays in the list, because HitInList looks at raycast and not at
      // visible, so it can still catch the pointer.
      item.visible = !(mask && !mask->showMaskGraphic);
      items_.push_back(item);
    }
  }
  Rect clip = inClip;
  bool clipped = inClipped;
  if (mask) {
    // Nested masks narrow each other: one spanning x 0 to 100 with one spanning 50 to 150 inside
    // it leaves 50 to 100 for the children.
    clip = clipped ? clip.Intersect(space.rect) : space.rect;
    clipped = true;
  }
  for (Transform* child : t->children()) Traverse(child, space, group, clip, clipped, false);
}

// Searches items_ as the last BuildDrawList left it, so Raycast rebuilds the list first. Going
// backwards makes the last drawn graphic win.
GameObject* EventSystem::HitInList(Vector2 p) const {
  for (auto it = items_.rbegin(); it != items_.rend(); ++it)
    if (it->raycast && it->rect.Contains(p) && (!it->clipped || it->clip.Contains(p))) return it->graphic->gameObject();
  return nullptr;
}

GameObject* EventSystem::Raycast(Vector2 p) {
  BuildDrawList();
  return HitInList(p);
}

// ---------------------------------------------------------------- delivery

bool EventSystem::Handles(const GameObject& go, PointerEventKind kind) const {
  // Engine widgets answer for themselves through PointerHandler; other components count as
  // handlers when their type has a method with the event's message name.
  const char* message = PointerMessageName(kind);
  for (const auto& c : go.components()) {
    if (auto* h = dynamic_cast<PointerHandler*>(c.get())) {
      if (c->isActiveAndEnabled() && h->HandlesPointer(kind)) return true;
    } else if (c->type().FindMethod(message)) {
      return true;
    }
  }
  return false;
}

GameObject* EventSystem::FindHandler(GameObject* from, PointerEventKind kind) const {
  for (Transform* t = from ? from->transform() : nullptr; t; t = t->parent())
    if (Handles(*t->gameObject(), kind)) return t->gameObject();
  return nullptr;
}

void EventSystem::Send(GameObject* go, PointerEventKind kind, const PointerEvent& e) {
  if (!go || !go->activeInHierarchy()) return;
  // A handler may destroy the object or change its components, which would break a loop over the
  // live list. The loop therefore runs over a copy of Refs, and keep tells afterwards whether the
  // object still exists.
  Ref<GameObject> keep(go);
  std::vector<Ref<Component>> comps;
  for (const auto& c : go->components()) comps.emplace_back(c.get());
  for (const Ref<Component>& r : comps) {
    Component* c = r.get();
    auto* h = c ? dynamic_cast<PointerHandler*>(c) : nullptr;
    if (!h || !c->isActiveAndEnabled() || !h->HandlesPointer(kind)) continue;
    // Caught for each component, so that one failing handler doesn't keep the event from the
    // others or leave the caller's pointer state half updated.
    try {
      h->OnPointerEvent(kind, e);
    } catch (const std::exception& ex) {
      Log::Error(
          Str("exception in ", c->type().name, " ", PointerMessageName(kind), " on \"", go->path(), "\": ", ex.what()));
    }
  }
  // Game components: the engine message of that name (engine widgets register none).
  if (GameObject* alive = keep.get()) {
    try {
      alive->SendMessage(PointerMessageName(kind), PositionValue(e.position));
    } catch (const std::exception& ex) {
      Log::Error(Str("exception in ", PointerMessageName(kind), " on \"", alive->path(), "\": ", ex.what()));
    }
  }
}

PointerEvent EventSystem::MakeEvent(Vector2 p, GameObject* hit) const {
  PointerEvent e;
  e.position = p;
  // Measured from the last stored position, so PointerMove has to build its event before it
  // overwrites position_.
  e.delta = p - position_;
  e.pressPosition = pressPosition_;
  e.clickCount = clickCount_;
  e.time = game_.time().unscaledTime;
  e.hit = hit;
  return e;
}

// Sends Enter and Exit to each object whose place in the hovered chain changed, without looking
// for a single handler. Moving from button A to its sibling B under panel P sends Exit to A and
// Enter to B, and nothing to P.
void EventSystem::UpdateHover(Vector2 p, GameObject* hit) {
  chain_.clear();
  for (Transform* t = hit ? hit->transform() : nullptr; t; t = t->parent()) chain_.push_back(t->gameObject());
  // The old chain is copied and hovered_ replaced before anything is sent, so a handler that asks
  // IsPointerOverUi gets the new answer.
  const auto old = hovered_;
  hovered_.assign(chain_.begin(), chain_.end());
  const PointerEvent e = MakeEvent(p, hit);
  // Leaving: deepest first. Entering: outermost first.
  for (const Ref<GameObject>& r : old)
    if (GameObject* o = r.get(); o && std::find(chain_.begin(), chain_.end(), o) == chain_.end())
      Send(o, PointerEventKind::Exit, e);
  for (auto it = chain_.rbegin(); it != chain_.rend(); ++it)
    if (std::find(old.begin(), old.end(), *it) == old.end()) {
      Ref<GameObject> target(*it);
      if (target) Send(target.get(), PointerEventKind::Enter, e);
    }
}

// ---------------------------------------------------------------- feeding

void EventSystem::PointerMove(Vector2 p) {
  game_.MakeCurrent();
  game_.input().SetMousePosition(p);
  GameObject* hit = Raycast(p);
  // Held as a Ref because the Enter and Exit handlers run by UpdateHover may destroy the hit
  // object.
  Ref<GameObject> hitRef(hit);
  UpdateHover(p, hitRef.get());
  const PointerEvent e = MakeEvent(p, hitRef.get());
  position_ = p;
  if (!down_ || !dragTarget_) return;
  // With a threshold of 10, a press at (0, 0) that moves to (6, 8) has gone exactly 10 pixels and
  // becomes a drag. BeginDrag and the first Drag are then sent in the same call.
  if (!dragging_ && glm::length(p - pressPosition_) >= dragThreshold) {
    dragging_ = true;
    Send(dragTarget_.get(), PointerEventKind::BeginDrag, e);
    // A drag taken by another object (a list under a button) cancels the press.
    if (dragTarget_ != clickTarget_) eligibleForClick_ = false;
    // The pressed object gets its Up now, and clearing downTarget_ keeps PointerUp from sending it
    // a second one.
    if (downTarget_ && downTarget_ != dragTarget_) {
      Send(downTarget_.get(), PointerEventKind::Up, e);
      downTarget_ = nullptr;
    }
  }
  if (dragging_) Send(dragTarget_.get(), PointerEventKind::Drag, e);
}

void EventSystem::PointerDown(Vector2 p) {
  game_.MakeCurrent();
  if (down_) PointerUp(position_);  // the front end lost a release
  game_.input().SetMousePosition(p);
  Ref<GameObject> hit(Raycast(p));
  UpdateHover(p, hit.get());
  position_ = p;
  pressPosition_ = p;
  down_ = true;
  dragging_ = false;
  eligibleForClick_ = true;
  // The three targets are looked up separately from the same hit, so a button inside a scrolling
  // list can be the click target while the list is the drag target.
  downTarget_ = FindHandler(hit.get(), PointerEventKind::Down);
  clickTarget_ = FindHandler(hit.get(), PointerEventKind::Click);
  dragTarget_ = FindHandler(hit.get(), PointerEventKind::BeginDrag);
  if (!dragTarget_) dragTarget_ = FindHandler(hit.get(), PointerEventKind::Drag);
  if (downTarget_) Send(downTarget_.get(), PointerEventKind::Down, MakeEvent(p, hit.get()));
}

void EventSystem::PointerUp(Vector2 p) {
  game_.MakeCurrent();
  if (!down_) {
    PointerMove(p);
    return;
  }
  if (p != position_) PointerMove(p);  // drags see where the pointer ended
  // Looked up again, since the move above may have run handlers that changed the UI.
  Ref<GameObject> hit(Raycast(p));
  const double now = game_.time().unscaledTime;
  GameObject* clickAtUp = FindHandler(hit.get(), PointerEventKind::Click);
  const bool click = eligibleForClick_ && clickTarget_ && clickAtUp == clickTarget_.get();
  if (click) {
    // With a window of 0.3 seconds, clicks on one target at 1.0, 1.2 and 1.6 count 1, 2 and 1:
    // each gap is measured from the click before. This comes before MakeEvent so that the event
    // carries the new count.
    clickCount_ = (lastClickTarget_ == clickTarget_ && now - lastClickTime_ <= doubleClickTime) ? clickCount_ + 1 : 1;
    lastClickTime_ = now;
    lastClickTarget_ = clickTarget_;
  }
  const PointerEvent e = MakeEvent(p, hit.get());
  const bool wasDragging = dragging_;
  // The targets move to locals and the press state is cleared before any event goes out, so
  // handlers see the press as finished. If the Up handler destroys the click target, clicked turns
  // null and no Click is sent.
  Ref<GameObject> down = downTarget_, clicked = click ? clickTarget_ : Ref<GameObject>(), drag = dragTarget_;
  down_ = false;
  dragging_ = false;
  downTarget_ = clickTarget_ = dragTarget_ = nullptr;
  position_ = p;

  if (down) Send(down.get(), PointerEventKind::Up, e);
  lastClick_ = ClickReport{};
  lastClick_.hit = hit;
  if (GameObject* h = hit.get()) lastClick_.hitPath = h->path();
  if (clicked) {
    // Handle and path are read before the Click is sent, while the target is sure to exist.
    lastClick_.clickTarget = clicked;
    lastClick_.clickHandle = clicked->handle();
    lastClick_.clickPath = clicked->path();
    Send(clicked.get(), PointerEventKind::Click, e);
  }
  if (wasDragging) {
    Send(drag.get(), PointerEventKind::EndDrag, e);
    if (GameObject* drop = FindHandler(hit.get(), PointerEventKind::Drop)) Send(drop, PointerEventKind::Drop, e);
  } else {
    // Only a release that ends no drag is passed on to the immediate-mode GUI, whether or not a
    // graphic was hit.
    game_.Require<GuiSystem>().QueueClick(game_.Require<Screen>().ScreenToGui(p));
  }
}

void EventSystem::Scroll(Vector2 p, Vector2 delta) {
  game_.MakeCurrent();
  Ref<GameObject> hit(Raycast(p));
  PointerEvent e = MakeEvent(p, hit.get());
  e.scrollDelta = delta;
  if (GameObject* target = FindHandler(hit.get(), PointerEventKind::Scroll)) Send(target, PointerEventKind::Scroll, e);
}

// Press and release share one point, so no move comes between them and no drag can start.
ClickReport EventSystem::Click(Vector2 p) {
  PointerDown(p);
  PointerUp(p);
  return lastClick_;
}

// Leaves lastClick_ alone, so Click can still return its report when the click's handler caused a
// scene load.
void EventSystem::Reset() {
  hovered_.clear();
  down_ = dragging_ = eligibleForClick_ = false;
  downTarget_ = clickTarget_ = dragTarget_ = lastClickTarget_ = nullptr;
  clickCount_ = 0;
}

void EventSystem::SceneLoaded(Scene&) { Reset(); }

}  // namespace engine
