#pragma once
// A compact bounding-volume tree of Bullet objects for ray queries, nodes in one array in
// walk order (Bullet's own broadphase tree scatters its nodes over the heap, and ray walks
// through it are bound by cache misses). Internal to the physics module.
#include <btBulletCollisionCommon.h>

#include <vector>

namespace engine {

class QueryTree {
 public:
  struct Item {
    btVector3 min, max;
    btCollisionObject* object;
  };
  // Rebuilds the tree over these items (their boxes as given). Takes them over and hands
  // back the old item storage in `items`, so that rebuilding does not allocate.
  void Build(std::vector<Item>& items);
  // Reads every item's box again from its object's broadphase entry and refits the
  // nodes round them (same shape of tree: cheap, but loosens as the objects wander).
  void Refit();
  void Clear();
  // Leaves an item out of later walks (its object moved or went away).
  void Forget(int slot) {
    if (slot >= 0 && slot < static_cast<int>(items_.size())) items_[slot].object = nullptr;
  }
  template <typename F>
  void ForEachSlot(F&& f) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
      if (items_[i].object) f(static_cast<int>(i), items_[i].object);
  }
  bool empty() const { return items_.empty(); }

  // Visits the leaves the segment from + t·delta (t in [0, 1]) passes through, nearest box
  // first, skipping boxes entered beyond `best()` (which the visitor may lower). With a
  // margin, every box counts as grown by it on each side (a swept sphere of that radius).
  template <typename Visit, typename Best>
  void Walk(const btVector3& from, const btVector3& delta, Visit&& visit, Best&& best, float margin = 0) const;

 private:
  struct Node {
    float min[3], max[3];
    int first;  // leaf: first item; inner: index of the left child (the right one follows)
    int count;  // leaf: item count; inner: 0
  };
  void BuildNode(int index, int begin, int end, int depth);
  std::vector<Node> nodes_;
  std::vector<Item> items_;
};

template <typename Visit, typename Best>
void QueryTree::Walk(const btVector3& from, const btVector3& delta, Visit&& visit, Best&& best, float margin) const {
  if (nodes_.empty()) return;
  // The margin is folded into the origin: the near face of a grown box lies `margin`
  // closer, its far face `margin` farther.
  float inv[3], orgNear[3], orgFar[3];
  int lo[3];
  for (int i = 0; i < 3; ++i) {
    inv[i] = delta[i] == 0 ? BT_LARGE_FLOAT : 1.0f / delta[i];
    lo[i] = inv[i] < 0;
    orgNear[i] = from[i] + (lo[i] ? -margin : margin);
    orgFar[i] = from[i] + (lo[i] ? margin : -margin);
  }
  auto enter = [&](const Node& n, float limit) {
    float t0 = 0, t1 = limit;
    for (int i = 0; i < 3; ++i) {
      const float a = ((lo[i] ? n.max[i] : n.min[i]) - orgNear[i]) * inv[i];
      const float b = ((lo[i] ? n.min[i] : n.max[i]) - orgFar[i]) * inv[i];
      t0 = a > t0 ? a : t0;
      t1 = b < t1 ? b : t1;
    }
    return t0 <= t1 ? t0 : 2.0f;
  };
  struct Entry {
    int node;
    float t;
  };
  Entry stack[96];
  int top = 0;
  float t = enter(nodes_[0], best());
  if (t > 1) return;
  stack[top++] = {0, t};
  while (top > 0) {
    const Entry e = stack[--top];
    const float limit = best();
    if (e.t > limit) continue;
    const Node& n = nodes_[e.node];
    if (n.count > 0) {
      // A leaf holds up to two items: their own boxes spare the shape test of one the
      // segment passes by.
      for (int i = n.first; i < n.first + n.count; ++i) {
        const Item& it = items_[i];
        if (!it.object) continue;
        float t0 = 0, t1 = limit;
        for (int k = 0; k < 3; ++k) {
          const float a = ((lo[k] ? it.max[k] : it.min[k]) - orgNear[k]) * inv[k];
          const float b = ((lo[k] ? it.min[k] : it.max[k]) - orgFar[k]) * inv[k];
          t0 = a > t0 ? a : t0;
          t1 = b < t1 ? b : t1;
        }
        if (t0 <= t1) visit(it.object);
      }
      continue;
    }
    const float ta = enter(nodes_[n.first], limit);
    const float tb = enter(nodes_[n.first + 1], limit);
    const bool leftFirst = ta <= tb;
    const Entry nearer{leftFirst ? n.first : n.first + 1, leftFirst ? ta : tb};
    const Entry farther{leftFirst ? n.first + 1 : n.first, leftFirst ? tb : ta};
    if (farther.t <= 1 && top < 96) stack[top++] = farther;
    if (nearer.t <= 1 && top < 96) stack[top++] = nearer;
  }
}

}  // namespace engine
