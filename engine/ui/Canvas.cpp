/*
 * Sizes canvases, lays out world-space ones and decides the order they draw in. A canvas registers
 * with WorldCanvases when it wakes and leaves when it is destroyed. InDrawOrder picks and sorts
 * the panels to show, and BuildWorldLayout then walks one panel's hierarchy into a flat list of
 * graphics.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/runtime/Game.h"
#include "engine/core/Log.h"
#include "engine/reflect/Reflect.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiModule.h"
#include "engine/ui/UiReflect.h"

namespace engine {
// Any part of the UI used brings in all of it (see UiModule.h).
[[gnu::used]] static void (*const kLinkUi)() = &LinkUiModule;

namespace {

[[maybe_unused]] const bool kRegistered =
    (Game::RegisterSystem(After(SystemOrder::EventSystem), [](Game&) { return std::make_unique<WorldCanvases>(); }),
     true);

// Lays out one object of a world-space canvas and its subtree, like the overlay walk but in
// the canvas's plane; masks do not clip.
void WalkWorld(const Transform& t, const UiSpace& parent, const GroupState& inherited, bool root,
               std::vector<WorldUiItem>& out) {
  const GameObject* go = t.gameObject();
  if (!go->activeInHierarchy()) return;
  const RectTransform* rt = nullptr;
  GroupState group = inherited;
  // All components are read before any graphic is emitted, so a group's alpha reaches graphics on
  // the same object whichever was added first.
  for (const auto& c : go->components()) {
    if (auto* r = dynamic_cast<const RectTransform*>(c.get())) rt = r;
    else if (auto* g = dynamic_cast<const CanvasGroup*>(c.get()); g && g->enabled()) group = g->Apply(group);
    else if (dynamic_cast<const Canvas*>(c.get()) && !root && !c->enabled()) return;  // hides its subtree
  }
  // The root keeps the box it was given, since planeRect already applied its size and pivot. An
  // object without a RectTransform passes its parent's space on unchanged.
  const UiSpace space = (!root && rt) ? RectTransform::ChildSpace(parent, *rt, t.localScale()) : parent;
  for (const auto& c : go->components()) {
    auto* g = dynamic_cast<Graphic*>(c.get());
    if (!g || !g->enabled()) continue;
    WorldUiItem item;
    item.graphic = g;
    item.rect = space.rect;
    item.scale = space.scale;
    item.alpha = group.alpha;
    out.push_back(item);
  }
  // Children follow their parent's own graphics, so they draw over them.
  for (const Transform* child : t.children()) WalkWorld(*child, space, group, false, out);
}

}  // namespace

float Canvas::scaleFactor() const {
  if (worldSpace()) return 1;
  auto* scaler = GetComponent<CanvasScaler>();
  if (!scaler || !scaler->enabled()) return 1;
  return scaler->ComputeScaleFactor(game().Require<Screen>().size());
}

bool Canvas::isRootCanvas() const {
  const Transform* p = transform()->parent();
  // The search starts at the parent object so that this canvas does not find itself.
  return !(p && p->gameObject()->GetComponentInParent<Canvas>());
}

Rect Canvas::planeRect() const {
  // No parent box to anchor in: the size is sizeDelta, placed around the pivot.
  const auto* rt = GetComponent<RectTransform>();
  const Vector2 size = rt ? rt->sizeDelta : Vector2(100, 100);
  const Vector2 pivot = rt ? rt->pivot : Vector2(0.5f, 0.5f);
  // The pivot lands on the origin: size 100 by 10 with pivot (0.5, 0) gives x -50, y 0, width 100,
  // height 10.
  return Rect(-pivot.x * size.x, -pivot.y * size.y, size.x, size.y);
}

Matrix4x4 Canvas::planeToWorld() const { return transform()->localToWorldMatrix(); }

void Canvas::BuildWorldLayout(std::vector<WorldUiItem>& out) const {
  UiSpace space;
  space.rect = planeRect();
  // Passing root as true also keeps the canvas's own enabled flag out of the walk; InDrawOrder is
  // what leaves disabled canvases out.
  WalkWorld(*transform(), space, GroupState{}, true, out);
}

void Canvas::Awake() {
  RectTransform::Require(*gameObject());
  if (renderMode == RenderMode::ScreenSpaceCamera)
    Log::Warning(Str("canvas \"", gameObject()->path(), "\": screen space with a camera is drawn as an overlay"));
  game().Require<EventSystem>().RegisterCanvas(this);
  // Registered whatever its render mode, because InDrawOrder checks the mode on each call.
  game().Require<WorldCanvases>().Register(this);
}

void Canvas::OnDestroy() {
  game().Require<EventSystem>().UnregisterCanvas(this);
  game().Require<WorldCanvases>().Unregister(this);
}

void WorldCanvases::Register(Canvas* canvas) {
  std::erase_if(canvases_, [](const Ref<Canvas>& r) { return !r; });
  // A canvas registered twice keeps its first place, which decides ties in the draw order.
  if (std::find(canvases_.begin(), canvases_.end(), canvas) == canvases_.end()) canvases_.emplace_back(canvas);
}

void WorldCanvases::Unregister(Canvas* canvas) {
  std::erase_if(canvases_, [canvas](const Ref<Canvas>& r) { return !r || r.get() == canvas; });
}

const std::vector<Canvas*>& WorldCanvases::InDrawOrder(Vector3 eye) {
  // The returned list is this reused member, so the next call overwrites what an earlier caller
  // still refers to.
  order_.clear();
  for (const Ref<Canvas>& r : canvases_)
    if (Canvas* c = r.get(); c && c->worldSpace() && c->isActiveAndEnabled() && c->isRootCanvas()) order_.push_back(c);
  std::stable_sort(order_.begin(), order_.end(), [eye](const Canvas* a, const Canvas* b) {
    const float da = SqrMagnitude(a->transform()->position() - eye), db = SqrMagnitude(b->transform()->position() - eye);
    // Squared distances sort like real ones: panels 5 and 3 away compare as 25 and 9, so the
    // farther comes first. The exact comparison keeps the ordering consistent, as a tolerance
    // could not, and stable_sort leaves full ties in registration order.
    if (da != db) return da > db;
    return a->sortingOrder < b->sortingOrder;
  });
  return order_;
}

TOVAK_REGISTER(Canvas, Component) {
  t.Field("renderMode", &Canvas::renderMode);
  t.Field("sortingOrder", &Canvas::sortingOrder);
}

}  // namespace engine
