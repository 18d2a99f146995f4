// The shown part of a Filled image: its area is the fill amount for every method, origin and
// direction, and it grows from the origin the right way round.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/platform/ImageFill.h"

namespace engine::test {
namespace {

float Area(const std::vector<Vector2>& t) {
  float a = 0;
  for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
    const Vector2 u = t[i + 1] - t[i], v = t[i + 2] - t[i];
    a += std::fabs(u.x * v.y - u.y * v.x) * 0.5f;
  }
  return a;
}

bool Covers(const std::vector<Vector2>& t, Vector2 p) {
  for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
    auto side = [](Vector2 a, Vector2 b, Vector2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); };
    const float d1 = side(t[i], t[i + 1], p), d2 = side(t[i + 1], t[i + 2], p), d3 = side(t[i + 2], t[i], p);
    if (!((d1 < 0 || d2 < 0 || d3 < 0) && (d1 > 0 || d2 > 0 || d3 > 0))) return true;
  }
  return false;
}

TEST(ImageFill, AreaIsTheAmountForEveryMethodOriginAndDirection) {
  const FillMethod methods[] = {FillMethod::Horizontal, FillMethod::Vertical, FillMethod::Radial90, FillMethod::Radial180,
                                FillMethod::Radial360};
  for (FillMethod m : methods)
    for (int origin = 0; origin < 4; ++origin)
      for (bool cw : {true, false})
        for (float amount : {0.0f, 0.1f, 0.25f, 0.5f, 0.7f, 1.0f}) {
          // Horizontal and vertical fills have two origins; the radial ones four. A radial
          // sweep's area is not linear in the amount except for Radial360 around the centre,
          // so those check monotony and the end points.
          const auto tris = FillTriangles(m, origin, cw, amount);
          if (m == FillMethod::Horizontal || m == FillMethod::Vertical || amount == 0 || amount == 1 ||
              (m == FillMethod::Radial360 && (amount == 0.25f || amount == 0.5f))) {
            EXPECT_NEAR(Area(tris), amount, 1e-4f) << int(m) << " origin " << origin << " cw " << cw << " amount " << amount;
          } else {
            EXPECT_GT(Area(tris), Area(FillTriangles(m, origin, cw, amount - 0.05f)));
          }
        }
  EXPECT_TRUE(FillTriangles(FillMethod::Radial360, 0, true, std::nanf("")).empty());
  EXPECT_NEAR(Area(FillTriangles(FillMethod::Radial360, 9, true, 2.0f)), 1.0f, 1e-4f);
}

TEST(ImageFill, GrowsFromTheOriginTheRightWayRound) {
  struct Case {
    const char* name;
    FillMethod method;
    int origin;
    bool clockwise;
    Vector2 in, out;  // a point shown and one not shown at a quarter fill
  };
  const Case cases[] = {
      {"horizontal from the left", FillMethod::Horizontal, 0, true, {0.1f, 0.5f}, {0.9f, 0.5f}},
      {"horizontal from the right", FillMethod::Horizontal, 1, true, {0.9f, 0.5f}, {0.1f, 0.5f}},
      {"vertical from the top", FillMethod::Vertical, 1, true, {0.5f, 0.9f}, {0.5f, 0.1f}},
      // From the bottom, clockwise on screen (y up): the bottom-left quarter first.
      {"radial360 bottom clockwise", FillMethod::Radial360, 0, true, {0.3f, 0.1f}, {0.7f, 0.1f}},
      {"radial360 bottom anticlockwise", FillMethod::Radial360, 0, false, {0.7f, 0.1f}, {0.3f, 0.1f}},
      {"radial360 top clockwise", FillMethod::Radial360, 2, true, {0.7f, 0.9f}, {0.3f, 0.9f}},
      {"radial90 bottom-left clockwise", FillMethod::Radial90, 0, true, {0.1f, 0.9f}, {0.9f, 0.1f}},
      {"radial90 bottom-left anticlockwise", FillMethod::Radial90, 0, false, {0.9f, 0.1f}, {0.1f, 0.9f}},
      {"radial180 bottom clockwise", FillMethod::Radial180, 0, true, {0.05f, 0.2f}, {0.95f, 0.2f}},
  };
  for (const Case& c : cases) {
    const auto tris = FillTriangles(c.method, c.origin, c.clockwise, 0.25f);
    EXPECT_TRUE(Covers(tris, c.in)) << c.name;
    EXPECT_FALSE(Covers(tris, c.out)) << c.name;
  }
}

}  // namespace
}  // namespace engine::test
