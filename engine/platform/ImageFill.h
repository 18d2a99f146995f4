#pragma once
// The part of a Filled image that shows, as triangles in the unit square (x right, y up,
// both 0..1 over the image's box). Horizontal and Vertical crop from the origin side;
// Radial90/180/360 sweep around a corner, an edge's midpoint or the centre, from the origin
// (see fillOrigin below) clockwise or not, as seen on screen.
//   Horizontal: 0 left, 1 right.          Vertical: 0 bottom, 1 top.
//   Radial90: pivot corner 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right.
//   Radial180: pivot edge 0 bottom, 1 left, 2 top, 3 right.
//   Radial360: start 0 bottom, 1 right, 2 top, 3 left.
#include <vector>

#include "engine/math/Math.h"
#include "engine/ui/UiEnums.h"

namespace engine {

// Every three points are one triangle; none for an amount of 0 (or NaN), the whole square
// for 1. An origin out of range counts as 0.
std::vector<Vector2> FillTriangles(FillMethod method, int origin, bool clockwise, float amount);

}  // namespace engine
