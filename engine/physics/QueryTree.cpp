#include "engine/physics/QueryTree.h"

#include <algorithm>

namespace engine {

void QueryTree::Clear() {
  nodes_.clear();
  items_.clear();
}

void QueryTree::Build(std::vector<Item> items) {
  items_ = std::move(items);
  nodes_.clear();
  if (items_.empty()) return;
  nodes_.reserve(items_.size() * 2);
  nodes_.push_back({});
  BuildNode(0, 0, static_cast<int>(items_.size()), 0);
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
