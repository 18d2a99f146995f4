#include "engine/physics/QueryTree.h"

#include <algorithm>

namespace engine {

void QueryTree::Clear() {
  nodes_.clear();
  items_.clear();
}

void QueryTree::Build(std::vector<Item>& items) {
  items_.swap(items);
  items.clear();
  nodes_.clear();
  if (items_.empty()) return;
  nodes_.reserve(items_.size() * 2 + 1);
  nodes_.push_back({});
  const int n = static_cast<int>(items_.size());
  // Items spanning most of the level (floors, outer walls) would widen the boxes of every
  // node above wherever the split drops them, and so send each ray down branches it
  // cannot hit. They get a branch of their own under the root instead; walked first (a
  // ray usually starts inside their box), they also give early hits that cut the rest.
  btVector3 mn = items_[0].min, mx = items_[0].max;
  for (const Item& it : items_) {
    mn.setMin(it.min);
    mx.setMax(it.max);
  }
  const btVector3 extent = mx - mn;
  auto spansLevel = [&](const Item& it) {
    int wide = 0;
    for (int k = 0; k < 3; ++k) wide += extent[k] > 0 && it.max[k] - it.min[k] > 0.5f * extent[k];
    return wide >= 2;
  };
  const int big = static_cast<int>(std::partition(items_.begin(), items_.end(), spansLevel) - items_.begin());
  if (big == 0 || big == n || n <= 2) {
    BuildNode(0, 0, n, 0);
    return;
  }
  for (int k = 0; k < 3; ++k) {
    nodes_[0].min[k] = mn[k];
    nodes_[0].max[k] = mx[k];
  }
  nodes_[0].first = 1;
  nodes_[0].count = 0;
  nodes_.push_back({});
  nodes_.push_back({});
  BuildNode(1, 0, big, 1);
  BuildNode(2, big, n, 1);
}

void QueryTree::Refit() {
  for (Item& it : items_) {
    if (!it.object) continue;
    const btBroadphaseProxy* h = it.object->getBroadphaseHandle();
    if (!h) continue;
    it.min = h->m_aabbMin;
    it.max = h->m_aabbMax;
  }
  // Children always come after their parent in the array.
  for (std::size_t k = nodes_.size(); k-- > 0;) {
    Node& n = nodes_[k];
    btVector3 mn, mx;
    if (n.count > 0) {
      mn = items_[n.first].min;
      mx = items_[n.first].max;
      for (int i = n.first + 1; i < n.first + n.count; ++i) {
        mn.setMin(items_[i].min);
        mx.setMax(items_[i].max);
      }
    } else {
      const Node& a = nodes_[n.first];
      const Node& b = nodes_[n.first + 1];
      for (int i = 0; i < 3; ++i) {
        n.min[i] = std::min(a.min[i], b.min[i]);
        n.max[i] = std::max(a.max[i], b.max[i]);
      }
      continue;
    }
    for (int i = 0; i < 3; ++i) {
      n.min[i] = mn[i];
      n.max[i] = mx[i];
    }
  }
}

// Median split along the widest spread of centres; children are stored as a pair.
void QueryTree::BuildNode(int index, int begin, int end, int depth) {
  btVector3 mn = items_[begin].min, mx = items_[begin].max;
  btVector3 cmin = (mn + mx) * 0.5f, cmax = cmin;
  for (int i = begin; i < end; ++i) {
    mn.setMin(items_[i].min);
    mx.setMax(items_[i].max);
    const btVector3 c = (items_[i].min + items_[i].max) * 0.5f;
    cmin.setMin(c);
    cmax.setMax(c);
  }
  for (int k = 0; k < 3; ++k) {
    nodes_[index].min[k] = mn[k];
    nodes_[index].max[k] = mx[k];
  }
  // Small ranges (and runaway depth, for many items at one spot) become leaves.
  if (end - begin <= 2 || depth >= 40) {
    nodes_[index].first = begin;
    nodes_[index].count = end - begin;
    return;
  }
  const int axis = (cmax - cmin).maxAxis();
  const int mid = (begin + end) / 2;
  std::nth_element(items_.begin() + begin, items_.begin() + mid, items_.begin() + end, [axis](const Item& a, const Item& b) {
    return a.min[axis] + a.max[axis] < b.min[axis] + b.max[axis];
  });
  const int left = static_cast<int>(nodes_.size());
  nodes_[index].first = left;
  nodes_[index].count = 0;
  nodes_.push_back({});
  nodes_.push_back({});
  BuildNode(left, begin, mid, depth + 1);
  BuildNode(left + 1, mid, end, depth + 1);
}

}  // namespace engine
