// The exact ray tests of the primitive shapes, straight against the free functions: one
// table per shape (hits, misses, grazing, start inside, zero length, parallel to a face,
// degenerate shapes), then the dispatch over Bullet shapes and the segment-box test.
#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/physics/RayPrimitives.h"

namespace engine {
namespace {

// Feeds hand-worked rays to the free functions and compares hit flag, fraction and normal with
// tables. A ray is a start point plus a delta, and t is the fraction of that delta at the entry
// point, so 0.4 on a delta of length 10 is 4 units from the start. The sphere, box and capsule
// tables share Check, while the dispatch and segment tests loop on their own because their inputs
// differ. The ray functions report entry from outside only; the segment test also accepts a start
// inside.
constexpr float kTol = 1e-5f;

struct RayCase {
  const char* name;
  btVector3 from;
  btVector3 delta;
  bool hit;
  float t = 0;                // when `hit`
  btVector3 normal{0, 0, 0};  // when `hit`
};

// The callable fixes the shape and forwards the rest, so one loop serves functions with different
// parameters. It takes from, delta and two output references, and returns whether it hit.
template <typename Test>
void Check(const std::vector<RayCase>& cases, const char* shape, Test&& test) {
  for (const RayCase& c : cases) {
    SCOPED_TRACE(std::string(shape) + ": " + c.name);
    // Sentinels that no hit can produce: a fraction lies in 0 to 1 and a unit normal has no
    // component of 9, so a write on a miss shows up below.
    float t = -7;
    btVector3 n(9, 9, 9);
    const bool hit = test(c.from, c.delta, t, n);
    // Fatal, because t and n mean nothing once the hit flag is wrong. It returns from Check only:
    // the remaining rows are skipped, but the calling test goes on to its next table.
    ASSERT_EQ(hit, c.hit);
    if (!hit) {
      // A miss leaves the outputs alone.
      EXPECT_EQ(t, -7);
      EXPECT_EQ(n, btVector3(9, 9, 9));
      continue;
    }
    EXPECT_NEAR(t, c.t, kTol);
    EXPECT_NEAR(n.x(), c.normal.x(), kTol);
    EXPECT_NEAR(n.y(), c.normal.y(), kTol);
    EXPECT_NEAR(n.z(), c.normal.z(), kTol);
  }
}

// With radius 1 about the origin, the expected normal is the hit point itself. At x 0.6 the
// surface is at z -0.8, so t is (5 - 0.8) / 10 = 0.42. Touching counts when grazing and at the
// ray's very end (t 1), but a start on or inside the surface is a miss, even though the ray later
// leaves through the far side.
TEST(RayPrimitives, UnitSphere) {
  const std::vector<RayCase> cases = {
      {"head on", {0, 0, -5}, {0, 0, 10}, true, 0.4f, {0, 0, -1}},
      {"head on from +x", {5, 0, 0}, {-10, 0, 0}, true, 0.4f, {1, 0, 0}},
      {"off centre", {0.6f, 0, -5}, {0, 0, 10}, true, 0.42f, {0.6f, 0, -0.8f}},
      {"diagonal", {-3, -4, 0}, {6, 8, 0}, true, 0.4f, {-0.6f, -0.8f, 0}},
      {"miss beside", {0, 2, -5}, {0, 0, 10}, false},
      {"grazing", {0, 1, -5}, {0, 0, 10}, true, 0.5f, {0, 1, 0}},
      {"just past grazing", {0, 1.001f, -5}, {0, 0, 10}, false},
      {"pointing away", {0, 0, -5}, {0, 0, -10}, false},
      {"too short", {0, 0, -5}, {0, 0, 3}, false},
      {"ends on the surface", {0, 0, -5}, {0, 0, 4}, true, 1.0f, {0, 0, -1}},
      {"starts inside", {0, 0, 0}, {0, 0, 10}, false},
      {"starts inside, off centre", {0.5f, 0.5f, 0}, {0, 0, -10}, false},
      {"starts on the surface", {0, 0, -1}, {0, 0, 10}, false},
      {"zero length outside", {0, 0, -5}, {0, 0, 0}, false},
      {"zero length inside", {0, 0, 0}, {0, 0, 0}, false},
  };
  Check(cases, "unit sphere", [](const btVector3& f, const btVector3& d, float& t, btVector3& n) {
    return RaySphere(f, d, btVector3(0, 0, 0), 1, t, n);
  });
}

// The ray at y 2 enters at z -0.5, so t is 4.5 / 10, while the one through the origin passes 2
// below the centre and misses. Both rows fail if the centre is left out of the calculation.
TEST(RayPrimitives, SphereOffCentreAndDegenerate) {
  Check({{"about (0, 2, 0)", {0, 2, -5}, {0, 0, 10}, true, 0.45f, {0, 0, -1}},
         {"about (0, 2, 0), missed below", {0, 0, -5}, {0, 0, 10}, false}},
        "sphere r 0.5 at (0, 2, 0)", [](const btVector3& f, const btVector3& d, float& t, btVector3& n) {
          return RaySphere(f, d, btVector3(0, 2, 0), 0.5f, t, n);
        });
  // The smallest sphere a collider builds (radius 1e-4), by a ray of its own scale. (From
  // a metre away the discriminant cancels to zero in float: the hit comes out at the
  // centre, with no normal.)
  Check({{"head on", {0, 0, -1e-3f}, {0, 0, 2e-3f}, true, 0.45f, {0, 0, -1}},
         {"beside", {0, 2e-4f, -1e-3f}, {0, 0, 2e-3f}, false}},
        "sphere r 1e-4", [](const btVector3& f, const btVector3& d, float& t, btVector3& n) {
          // Entry at z -1e-4 comes after 9e-4 of a 2e-3 delta, which gives 0.45; the second ray
          // passes at twice the radius.
          return RaySphere(f, d, btVector3(0, 0, 0), 1e-4f, t, n);
        });
  Check({{"beside a point", {0.1f, 0, -5}, {0, 0, 10}, false}, {"starting on the point", {0, 0, 0}, {0, 0, 10}, false}},
        "sphere r 0", [](const btVector3& f, const btVector3& d, float& t, btVector3& n) {
          return RaySphere(f, d, btVector3(0, 0, 0), 0, t, n);
        });
}

// The half extents differ per axis, so swapped axes move the hit. In the slanted miss, x is inside
// its slab for t 0.4 to 0.6 but z reaches -3 only at t 2, so the intervals do not overlap. Through
// the corner all three slabs are entered at 0.5 and the tie goes to x. A parallel ray lying in a
// face plane counts as inside that slab.
TEST(RayPrimitives, Box) {
  const btVector3 h(1, 2, 3);
  const std::vector<RayCase> cases = {
      {"-z face", {0, 0, -8}, {0, 0, 10}, true, 0.5f, {0, 0, -1}},
      {"+z face", {0, 0, 8}, {0, 0, -10}, true, 0.5f, {0, 0, 1}},
      {"-x face", {-6, 0, 0}, {10, 0, 0}, true, 0.5f, {-1, 0, 0}},
      {"+x face", {6, 0, 0}, {-10, 0, 0}, true, 0.5f, {1, 0, 0}},
      {"+y face", {0, 7, 0}, {0, -10, 0}, true, 0.5f, {0, 1, 0}},
      {"slanted onto -x", {-6, 0, 0}, {10, 2, 1}, true, 0.5f, {-1, 0, 0}},
      {"slanted miss", {-5, 0, -5}, {10, 0, 1}, false},
      {"parallel to x, outside the y slab", {-6, 2.5f, 0}, {10, 0, 0}, false},
      {"parallel to x, in the face plane", {-6, 2, 0}, {10, 0, 0}, true, 0.5f, {-1, 0, 0}},
      {"grazing an edge", {-6, 2, 3}, {10, 0, 0}, true, 0.5f, {-1, 0, 0}},
      {"through a corner", {-2, -3, -4}, {2, 2, 2}, true, 0.5f, {-1, 0, 0}},
      {"pointing away", {0, 0, -8}, {0, 0, -10}, false},
      {"too short", {0, 0, -8}, {0, 0, 4}, false},
      {"ends on the face", {0, 0, -8}, {0, 0, 5}, true, 1.0f, {0, 0, -1}},
      {"starts inside", {0, 0, 0}, {0, 0, 10}, false},
      {"starts on a face", {0, 0, -3}, {0, 0, 10}, false},
      {"zero length outside", {0, 0, -8}, {0, 0, 0}, false},
      {"zero length inside", {0.5f, 0.5f, 0.5f}, {0, 0, 0}, false},
  };
  Check(cases, "box 2x4x6",
        [&](const btVector3& f, const btVector3& d, float& t, btVector3& n) { return RayBox(f, d, h, t, n); });
}

// With a zero half extent a slab's entry and exit fall on the same t (0.5 from y 5 down), so the
// interval test must accept equal ends. Edge on, the ray lies within the y slab of no thickness
// and x decides: (5 - 1) / 10 = 0.4.
TEST(RayPrimitives, DegenerateBoxes) {
  Check({{"flat, from above", {0, 5, 0}, {0, -10, 0}, true, 0.5f, {0, 1, 0}},
         {"flat, from below", {0.5f, -5, 0.5f}, {0, 10, 0}, true, 0.5f, {0, -1, 0}},
         {"flat, beside", {2, 5, 0}, {0, -10, 0}, false},
         {"flat, edge on in its plane", {-5, 0, 0}, {10, 0, 0}, true, 0.4f, {-1, 0, 0}}},
        "box 2x0x2", [](const btVector3& f, const btVector3& d, float& t, btVector3& n) {
          return RayBox(f, d, btVector3(1, 0, 1), t, n);
        });
  Check({{"through the point", {0, 0, -5}, {0, 0, 10}, true, 0.5f, {0, 0, -1}},
         {"beside the point", {0, 0.1f, -5}, {0, 0, 10}, false}},
        "box 0x0x0", [](const btVector3& f, const btVector3& d, float& t, btVector3& n) {
          return RayBox(f, d, btVector3(0, 0, 0), t, n);
        });
}

// The caps reach 1.5 along the axis, so the top is hit after 3.5 of 10. At x 0.3 the cap rises
// sqrt(0.25 - 0.09) = 0.4 above the core's end, giving y 1.4, t 0.36 and normal (0.3, 0.4) / 0.5.
// The ray at y 1.3 passes above the core and must meet the cap at z -0.4, not a side at -0.5.
TEST(RayPrimitives, Capsule) {
  // Radius 0.5, core from y -1 to 1: 3 m tall.
  const std::vector<RayCase> cases = {
      {"side", {0, 0, -5}, {0, 0, 10}, true, 0.45f, {0, 0, -1}},
      {"side near the top of the core", {0, 0.9f, -5}, {0, 0, 10}, true, 0.45f, {0, 0, -1}},
      {"top cap", {0, 5, 0}, {0, -10, 0}, true, 0.35f, {0, 1, 0}},
      {"bottom cap", {0, -5, 0}, {0, 10, 0}, true, 0.35f, {0, -1, 0}},
      {"top cap off the axis", {0.3f, 5, 0}, {0, -10, 0}, true, 0.36f, {0.6f, 0.8f, 0}},
      {"cap from the side, above the core", {0, 1.3f, -5}, {0, 0, 10}, true, 0.46f, {0, 0.6f, -0.8f}},
      {"miss beside", {1, 0, -5}, {0, 0, 10}, false},
      {"miss above", {0, 1.6f, -5}, {0, 0, 10}, false},
      {"grazing the side", {0.5f, 0, -5}, {0, 0, 10}, true, 0.5f, {1, 0, 0}},
      {"parallel to the axis, outside", {0.6f, 5, 0}, {0, -10, 0}, false},
      {"pointing away", {0, 0, -5}, {0, 0, -10}, false},
      {"too short", {0, 0, -5}, {0, 0, 4}, false},
      {"starts inside the core", {0, 0, 0}, {0, 0, 10}, false},
      {"starts inside a cap", {0, 1.2f, 0}, {0, 10, 0}, false},
      {"starts on the side", {0, 0, -0.5f}, {0, 0, -10}, false},
      {"zero length outside", {0, 0, -5}, {0, 0, 0}, false},
      {"zero length inside", {0, 0, 0}, {0, 0, 0}, false},
  };
  // The arguments after delta are the axis index (1 is y), the radius and half the core's length.
  Check(cases, "capsule up y", [](const btVector3& f, const btVector3& d, float& t, btVector3& n) {
    return RayCapsule(f, d, 1, 0.5f, 1, t, n);
  });
  Check({{"side", {-5, 0, 0}, {10, 0, 0}, true, 0.45f, {-1, 0, 0}},
         {"end cap", {0, 0, 5}, {0, 0, -10}, true, 0.35f, {0, 0, 1}},
         {"miss above the side", {-5, 0.6f, 0}, {10, 0, 0}, false}},
        "capsule up z", [](const btVector3& f, const btVector3& d, float& t, btVector3& n) {
          return RayCapsule(f, d, 2, 0.5f, 1, t, n);
        });
}

TEST(RayPrimitives, DegenerateCapsules) {
  // No core: a sphere.
  Check({{"side", {0, 0, -5}, {0, 0, 10}, true, 0.45f, {0, 0, -1}},
         {"top", {0, 5, 0}, {0, -10, 0}, true, 0.45f, {0, 1, 0}},
         {"inside", {0, 0.2f, 0}, {0, 10, 0}, false}},
        "capsule without core", [](const btVector3& f, const btVector3& d, float& t, btVector3& n) {
          return RayCapsule(f, d, 1, 0.5f, 0, t, n);
        });
  // No radius: a segment, which rays beside it miss.
  Check({{"beside", {0.1f, 0, -5}, {0, 0, 10}, false}, {"starting on it", {0, 0.5f, 0}, {0, 0, 10}, false}},
        "capsule without radius",
        [](const btVector3& f, const btVector3& d, float& t, btVector3& n) { return RayCapsule(f, d, 1, 0, 1, t, n); });
}

// Bullet's capsule height is the full length of the core, so 2 here equals the half length 1 above
// and end-on hits are again at 0.35. Bullet keeps a box's margin inside its size, so the face must
// be met at z -3; extents read without the margin would put it deeper and make t larger than 0.5.
TEST(RayPrimitives, DispatchOverBulletShapes) {
  btSphereShape sphere(1);
  btBoxShape box(btVector3(1, 2, 3));
  btCapsuleShape capsuleY(0.5f, 2);
  btCapsuleShapeX capsuleX(0.5f, 2);
  btCapsuleShapeZ capsuleZ(0.5f, 2);
  btCylinderShape cylinder(btVector3(1, 1, 1));
  struct ShapeCase {
    const char* name;
    const btCollisionShape* shape;
    btVector3 from, delta;
    bool primitive, hit;
    float t;
    btVector3 normal;
  };
  const std::vector<ShapeCase> cases = {
      {"sphere", &sphere, {0, 0, -5}, {0, 0, 10}, true, true, 0.4f, {0, 0, -1}},
      {"box, margin inside its extents", &box, {0, 0, -8}, {0, 0, 10}, true, true, 0.5f, {0, 0, -1}},
      {"capsule y", &capsuleY, {0, 5, 0}, {0, -10, 0}, true, true, 0.35f, {0, 1, 0}},
      {"capsule x", &capsuleX, {5, 0, 0}, {-10, 0, 0}, true, true, 0.35f, {1, 0, 0}},
      {"capsule z", &capsuleZ, {0, 0, -5}, {0, 0, 10}, true, true, 0.35f, {0, 0, -1}},
      {"capsule z, side", &capsuleZ, {0, -5, 0}, {0, 10, 0}, true, true, 0.45f, {0, -1, 0}},
      {"cylinder is not a primitive", &cylinder, {0, 0, -5}, {0, 0, 10}, false, false, 0, {0, 0, 0}},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Checked apart from the ray, because RayPrimitive returns false for the cylinder just as it
    // would for a miss.
    EXPECT_EQ(IsPrimitive(c.shape), c.primitive);
    float t = -1;
    btVector3 n(0, 0, 0);
    ASSERT_EQ(RayPrimitive(c.shape, c.from, c.delta, t, n), c.hit);
    if (!c.hit) continue;
    EXPECT_NEAR(t, c.t, kTol);
    EXPECT_NEAR(n.distance(c.normal), 0, kTol);
  }
}

// The limit says how much of delta is searched: 0.4 of a length of 10 ends at z -1, on the face,
// and counts, while 0.35 ends at -1.5. Unlike in the ray tests, a start inside or on the box is a
// meeting, even when delta or limit is zero.
TEST(RayPrimitives, SegmentMeetsBox) {
  const btVector3 mn(-1, -1, -1), mx(1, 1, 1);
  struct SegCase {
    const char* name;
    btVector3 from, delta;
    float limit;
    bool meets;
  };
  const std::vector<SegCase> cases = {
      {"through", {0, 0, -5}, {0, 0, 10}, 1, true},
      {"stops short", {0, 0, -5}, {0, 0, 10}, 0.35f, false},
      {"reaches the face", {0, 0, -5}, {0, 0, 10}, 0.4f, true},
      {"limit past 1 extends it", {0, 0, -5}, {0, 0, 1}, 4, true},
      {"beside", {0, 2, -5}, {0, 0, 10}, 1, false},
      {"parallel in the face plane", {0, 1, -5}, {0, 0, 10}, 1, true},
      {"parallel just outside", {0, 1.0001f, -5}, {0, 0, 10}, 1, false},
      {"slanted miss", {-5, 0, -5}, {10, 0, 3}, 1, false},
      {"through a corner", {-2, -2, -2}, {4, 4, 4}, 1, true},
      {"starts inside", {0, 0, 0}, {0, 0, 10}, 1, true},
      {"pointing away", {0, 0, -5}, {0, 0, -10}, 1, false},
      {"zero length inside", {0.5f, 0, 0}, {0, 0, 0}, 1, true},
      {"zero length outside", {0, 0, -5}, {0, 0, 0}, 1, false},
      {"zero limit at the start", {0, 0, -1}, {0, 0, 10}, 0, true},
      {"zero limit before the box", {0, 0, -2}, {0, 0, 10}, 0, false},
  };
  for (const SegCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SegmentMeetsBox(c.from, c.delta, mn, mx, c.limit), c.meets);
  }
  // A flat box (a static floor's bounds can be thin) is met at its plane.
  EXPECT_TRUE(SegmentMeetsBox({0, 1, 0}, {0, -2, 0}, {-1, 0, -1}, {1, 0, 1}, 1));
  // The plane lies at t 0.5, and a limit of 0.4 stops at y 0.2, still above it.
  EXPECT_FALSE(SegmentMeetsBox({0, 1, 0}, {0, -2, 0}, {-1, 0, -1}, {1, 0, 1}, 0.4f));
}

}  // namespace
}  // namespace engine
