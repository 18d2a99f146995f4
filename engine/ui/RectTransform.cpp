/*
 * Turns anchors, pivots and offsets into screen boxes. SpaceOf gathers the chain of ancestors,
 * starts from the whole screen and applies ChildSpace once per RectTransform on the way down;
 * space, screenRect and rect build on it. Nothing is cached, so each call walks the hierarchy
 * again and sees the current values.
 */
#include "engine/ui/RectTransform.h"

#include "engine/runtime/Game.h"
#include "engine/reflect/Reflect.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Screen.h"

namespace engine {
namespace {
// Local size of a space: its screen size over its scale (a zero scale has no room).
Vector2 LocalSize(const UiSpace& s) {
  return {s.scale.x != 0 ? s.rect.width / s.scale.x : 0.0f, s.scale.y != 0 ? s.rect.height / s.scale.y : 0.0f};
}
}  // namespace

UiSpace RectTransform::ChildSpace(const UiSpace& parent, const RectTransform& rt, const Vector3& localScale) {
  const Vector2 parentSize = LocalSize(parent);
  const Vector2 aMin = rt.anchorMin * parentSize;
  const Vector2 aMax = rt.anchorMax * parentSize;
  const Vector2 size = (aMax - aMin) + rt.sizeDelta;
  // Anchors and anchoredPosition count in the parent's units, so the pivot is placed with
  // parent.scale and only the size takes the child's own scale. A parent 1280 pixels wide from x 0
  // at scale 2 is 640 units; anchors 0..1, sizeDelta -40, a centred pivot and no offset give size
  // 600, the pivot at pixel 640 and a box from 40 to 1240.
  const Vector2 pivotLocal = aMin + (aMax - aMin) * rt.pivot + rt.anchoredPosition;
  const Vector2 pivotScreen = parent.rect.min() + pivotLocal * parent.scale;
  UiSpace out;
  out.scale = parent.scale * Vector2(localScale.x, localScale.y);
  Vector2 lo = pivotScreen - rt.pivot * size * out.scale;
  Vector2 extent = size * out.scale;
  // A negative scale or size mirrors the box; keep it a proper rect.
  if (extent.x < 0) {
    // A corner at 150 with extent -100 becomes 50 with extent 100.
    lo.x += extent.x;
    extent.x = -extent.x;
  }
  if (extent.y < 0) {
    lo.y += extent.y;
    extent.y = -extent.y;
  }
  out.rect = Rect(lo.x, lo.y, extent.x, extent.y);
  return out;
}

UiSpace RectTransform::SpaceOf(const Transform& t) {
  // The chain from the object up to its root canvas (the topmost canvas above it).
  const Transform* chain[64];
  int n = 0, top = -1;
  for (const Transform* p = &t; p; p = p->parent()) {
    if (n == 64) break;  // absurdly deep: lay out from the 64th ancestor
    chain[n] = p;
    // The walk goes on after a match, so a higher canvas replaces a nested one.
    if (p->gameObject()->GetComponent<Canvas>()) top = n;
    ++n;
  }
  const Screen& screen = t.game().Require<Screen>();
  UiSpace space;
  space.rect = Rect(0, 0, screen.size().x, screen.size().y);
  int start = n - 1;
  if (top >= 0) {
    space.scale = Vector2(chain[top]->gameObject()->GetComponent<Canvas>()->scaleFactor());
    // The root canvas's own RectTransform is skipped, as its box is the screen; for that canvas
    // itself start is -1 and the loop below does not run.
    start = top - 1;
  }
  for (int i = start; i >= 0; --i)
    if (auto* rt = chain[i]->gameObject()->GetComponent<RectTransform>())
      space = ChildSpace(space, *rt, chain[i]->localScale());
  return space;
}

UiSpace RectTransform::space() const { return SpaceOf(*transform()); }

Rect RectTransform::screenRect() const { return space().rect; }

Rect RectTransform::rect() const {
  const Transform* parent = transform()->parent();
  Vector2 parentSize;
  if (gameObject()->GetComponent<Canvas>() && !(parent && parent->gameObject()->GetComponentInParent<Canvas>())) {
    // A root canvas is driven: its box is the screen in canvas units.
    parentSize = LocalSize(SpaceOf(*transform()));
    // A screen 1280 pixels wide at scale factor 2 gives a width of 640 and, with pivot 0.5, x =
    // -320.
    return Rect(-pivot.x * parentSize.x, -pivot.y * parentSize.y, parentSize.x, parentSize.y);
  }
  parentSize = parent ? LocalSize(SpaceOf(*parent)) : game().Require<Screen>().size();
  const Vector2 size = (anchorMax - anchorMin) * parentSize + sizeDelta;
  return Rect(-pivot.x * size.x, -pivot.y * size.y, size.x, size.y);
}

void RectTransform::GetWorldCorners(std::array<Vector3, 4>& corners) const {
  Rect r = screenRect();
  corners[0] = Vector3(r.xMin(), r.yMin(), 0);
  corners[1] = Vector3(r.xMin(), r.yMax(), 0);
  corners[2] = Vector3(r.xMax(), r.yMax(), 0);
  corners[3] = Vector3(r.xMax(), r.yMin(), 0);
}

void RectTransform::Stretch() {
  anchorMin = Vector2(0, 0);
  anchorMax = Vector2(1, 1);
  anchoredPosition = Vector2(0, 0);
  sizeDelta = Vector2(0, 0);
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
  if (axis != 0 && axis != 1) return;
  const Transform* parent = transform()->parent();
  Vector2 parentSize = parent ? LocalSize(SpaceOf(*parent)) : game().Require<Screen>().size();
  // Solves the size formula of ChildSpace for sizeDelta: anchors 0..1 in a 640-unit parent need
  // -40 for a size of 600.
  sizeDelta[axis] = size - (anchorMax[axis] - anchorMin[axis]) * parentSize[axis];
}

RectTransform& RectTransform::Require(GameObject& go) {
  if (auto* rt = go.GetComponent<RectTransform>()) return *rt;
  return *go.AddComponent<RectTransform>();
}

TOVAK_REGISTER(RectTransform, Component) {
  t.Field("anchorMin", &RectTransform::anchorMin);
  t.Field("anchorMax", &RectTransform::anchorMax);
  t.Field("pivot", &RectTransform::pivot);
  t.Field("anchoredPosition", &RectTransform::anchoredPosition);
  t.Field("sizeDelta", &RectTransform::sizeDelta);
}

}  // namespace engine
