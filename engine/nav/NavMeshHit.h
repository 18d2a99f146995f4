#pragma once
// Result of a navigation mesh point query.
#include "engine/math/Math.h"

namespace engine {

struct NavMeshHit {
  Vector3 position{0, 0, 0};  // the point found on the mesh; the query point when none
  float distance = kInfinity;  // from the query point
  int mask = 0;                // area mask of the polygon found
  bool hit = false;
};

}  // namespace engine
