#include "engine/platform/ImageFill.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Where a ray from p (inside or on the unit square) leaves it.
Vector2 Exit(Vector2 p, Vector2 d) {
  float t = 1e9f;
  if (d.x > 1e-7f) t = std::min(t, (1 - p.x) / d.x);
  if (d.x < -1e-7f) t = std::min(t, -p.x / d.x);
  if (d.y > 1e-7f) t = std::min(t, (1 - p.y) / d.y);
  if (d.y < -1e-7f) t = std::min(t, -p.y / d.y);
  return p + d * std::max(t, 0.0f);
}

// The square's part inside the sector from angle a0 over `sweep` radians (negative:
// clockwise) around p, as a fan. Corners inside the sweep are fan points too, so each
// piece between two fan points lies on one edge and the fan is exact.
std::vector<Vector2> Sector(Vector2 p, float a0, float sweep) {
  std::vector<float> angles = {0.0f, std::fabs(sweep)};
  const float dir = sweep < 0 ? -1.0f : 1.0f;
  for (Vector2 c : {Vector2(0, 0), Vector2(1, 0), Vector2(1, 1), Vector2(0, 1)}) {
    const Vector2 d = c - p;
    if (glm::length(d) < 1e-6f) continue;
    float rel = (std::atan2(d.y, d.x) - a0) * dir;
    rel = std::fmod(rel, 2 * kPi);
    if (rel < 0) rel += 2 * kPi;
    if (rel > 0 && rel < std::fabs(sweep)) angles.push_back(rel);
  }
  std::sort(angles.begin(), angles.end());
  std::vector<Vector2> tris;
  for (std::size_t i = 0; i + 1 < angles.size(); ++i) {
    if (angles[i + 1] - angles[i] < 1e-7f) continue;
    const float aa = a0 + dir * angles[i], ab = a0 + dir * angles[i + 1];
    tris.push_back(p);
    tris.push_back(Exit(p, {std::cos(aa), std::sin(aa)}));
    tris.push_back(Exit(p, {std::cos(ab), std::sin(ab)}));
  }
  return tris;
}

std::vector<Vector2> Box(float x0, float y0, float x1, float y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y0}, {x1, y1}, {x0, y1}};
}

}  // namespace

std::vector<Vector2> FillTriangles(FillMethod method, int origin, bool clockwise, float amount) {
  if (!(amount > 0)) return {};
  amount = std::min(amount, 1.0f);
  switch (method) {
    case FillMethod::Horizontal:
      return origin == 1 ? Box(1 - amount, 0, 1, 1) : Box(0, 0, amount, 1);
    case FillMethod::Vertical:
      return origin == 1 ? Box(0, 1 - amount, 1, 1) : Box(0, 0, 1, amount);
    case FillMethod::Radial90: {
      static const Vector2 kCorner[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
      // Angle of the diagonal pointing into the square from each corner.
      static const float kInward[4] = {0.25f * kPi, -0.25f * kPi, -0.75f * kPi, 0.75f * kPi};
      const int o = origin >= 0 && origin < 4 ? origin : 0;
      const float half = 0.25f * kPi;
      return clockwise ? Sector(kCorner[o], kInward[o] + half, -0.5f * kPi * amount)
                       : Sector(kCorner[o], kInward[o] - half, 0.5f * kPi * amount);
    }
    case FillMethod::Radial180: {
      static const Vector2 kEdge[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
      static const float kInward[4] = {0.5f * kPi, 0, -0.5f * kPi, kPi};
      const int o = origin >= 0 && origin < 4 ? origin : 0;
      return clockwise ? Sector(kEdge[o], kInward[o] + 0.5f * kPi, -kPi * amount)
                       : Sector(kEdge[o], kInward[o] - 0.5f * kPi, kPi * amount);
    }
    case FillMethod::Radial360: {
      static const float kStart[4] = {-0.5f * kPi, 0, 0.5f * kPi, kPi};
      const int o = origin >= 0 && origin < 4 ? origin : 0;
      return Sector({0.5f, 0.5f}, kStart[o], (clockwise ? -2.0f : 2.0f) * kPi * amount);
    }
  }
  return {};
}

}  // namespace engine
