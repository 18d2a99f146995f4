#pragma once
// An axis-aligned rectangle in pixels: position of its minimum corner and its size.
// Canvas rects use the screen's bottom-left origin (y up); immediate-mode GUI rects use the
// top-left origin (y down). See Screen.h.
#include "engine/math/Math.h"

namespace engine {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;

  Rect() = default;
  Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
  static Rect MinMax(Vector2 min, Vector2 max) { return Rect(min.x, min.y, max.x - min.x, max.y - min.y); }

  float xMin() const { return x; }
  float yMin() const { return y; }
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  Vector2 min() const { return {x, y}; }
  Vector2 max() const { return {x + width, y + height}; }
  Vector2 size() const { return {width, height}; }
  Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  // Edges included, so a point on the border of two touching rects hits both.
  bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  bool Overlaps(const Rect& o) const { return o.xMax() > x && o.x < xMax() && o.yMax() > y && o.y < yMax(); }
  Rect Intersect(const Rect& o) const {
    Vector2 lo = glm::max(min(), o.min()), hi = glm::min(max(), o.max());
    return MinMax(lo, glm::max(lo, hi));
  }
  bool operator==(const Rect&) const = default;
};

}  // namespace engine
