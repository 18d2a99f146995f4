#pragma once
// A computed route over the navigation mesh: its corner points from start to end.
#include <vector>

#include "engine/math/Math.h"

namespace engine {

enum class NavMeshPathStatus {
  PathComplete,  // reaches the destination
  PathPartial,   // ends at the reachable point nearest the destination
  PathInvalid,   // no route (or no mesh)
};

struct NavMeshPath {
  std::vector<Vector3> corners;
  NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;

  void Clear() {
    corners.clear();
    status = NavMeshPathStatus::PathInvalid;
  }
  // Length along the corners.
  float length() const {
    float sum = 0;
    for (std::size_t i = 1; i < corners.size(); ++i) sum += Distance(corners[i - 1], corners[i]);
    return sum;
  }
};

}  // namespace engine
