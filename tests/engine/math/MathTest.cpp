/*
 * Checks the rotation, angle, scalar, smoothing and vector helpers against hand-worked values and
 * against properties that must hold over many inputs, such as round trips and approaches without
 * overshoot. Angles are in degrees. Vectors are mostly compared by the distance between them and
 * rotations by the angle between them, through two shared helpers that print the mismatch. Tables
 * of cases set a trace, so a failure names its input. Zero vectors, zero times and blend factors
 * outside 0 to 1 get checks of their own.
 */
#include "engine/math/Math.h"

#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>
#include <cmath>
#include <limits>
#include <vector>

namespace engine {
namespace {

// These serve as right, up and forward: a yaw of 90 turns kZ onto kX, and LookRotation(f) turns kZ
// onto f.
const Vector3 kX(1, 0, 0);
const Vector3 kY(0, 1, 0);
const Vector3 kZ(0, 0, 1);

::testing::AssertionResult Near(Vector3 actual, Vector3 expected, float tol = 1e-4f) {
  // A NaN in either vector makes the length NaN, and NaN <= tol is false, so such a result fails.
  if (glm::length(actual - expected) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z
                                       << ") vs (" << expected.x << ", " << expected.y << ", "
                                       << expected.z << ")";
}

// Same orientation (q and -q are the same rotation).
::testing::AssertionResult SameRotation(Quaternion a, Quaternion b, float tolDeg = 0.05f) {
  // Relies on Angle giving 0 for q and -q, which the QuaternionBlend test checks with Angle(b,
  // -b).
  const float angle = Angle(a, b);
  if (angle <= tolDeg) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "rotations differ by " << angle << " degrees";
}

// ---- Euler -----------------------------------------------------------------------------------

TEST(Euler, RotatesVectorsByTheWorldConvention) {
  struct Case {
    Vector3 euler;
    Vector3 in;
    Vector3 out;
  };
  const Case cases[] = {
      {{0, 90, 0}, kZ, kX},     // yaw right
      {{0, -90, 0}, kZ, -kX},   // yaw left
      {{90, 0, 0}, kZ, -kY},    // positive pitch looks down
      {{-90, 0, 0}, kZ, kY},    // negative pitch looks up
      {{0, 0, 90}, kX, kY},     // roll
      {{0, 450, 0}, kZ, kX},    // beyond a full turn
      // X before Y: pitch turns Z to -Y, yaw leaves -Y alone (the other order gives +X).
      {{90, 90, 0}, kZ, -kY},
      // Z before X: roll turns X to Y, pitch turns Y to +Z (the other order gives +Y).
      {{90, 0, 90}, kX, kZ},
      // All three: X -> Y (roll) -> Z (pitch) -> X (yaw).
      {{90, 90, 90}, kX, kX},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.euler.x << ", " << c.euler.y << ", " << c.euler.z);
    EXPECT_TRUE(Near(Euler(c.euler) * c.in, c.out));
  }
}

// One rotation has several sets of Euler angles: pitch 100 is the same as pitch 80 with yaw and
// roll each turned by 180. So the rotation is compared for all 630 combinations, but the single
// angles only where the pitch makes them unique.
TEST(Euler, EulerAnglesRoundTripsOverAGrid) {
  const float pitches[] = {-300, -89, -60, -15, 0, 20, 45, 85, 100, 400};
  const float yaws[] = {-720, -190, -90, 0, 45, 179, 181, 359, 725};
  const float rolls[] = {-170, -45, 0, 30, 90, 200, 361};
  for (float x : pitches) {
    for (float y : yaws) {
      for (float z : rolls) {
        SCOPED_TRACE(::testing::Message() << x << ", " << y << ", " << z);
        const Quaternion q = Euler(x, y, z);
        const Vector3 e = EulerAngles(q);
        for (int i = 0; i < 3; ++i) {
          EXPECT_GE(e[i], 0.0f);
          // Strictly below: a tiny negative angle plus 360 rounds to exactly 360 in float.
          EXPECT_LT(e[i], 360.0f);
        }
        EXPECT_TRUE(SameRotation(Euler(e), q));
        // Pitches within (-90, 90) after wrapping read back as given.
        if (std::fabs(DeltaAngle(0, x)) < 90.0f) {
          // DeltaAngle compares across the wrap, so a pitch given as 400 matches a reading of 40,
          // and -300 matches 60.
          EXPECT_NEAR(DeltaAngle(e.x, x), 0.0f, 0.02f);
          EXPECT_NEAR(DeltaAngle(e.y, y), 0.0f, 0.02f);
          EXPECT_NEAR(DeltaAngle(e.z, z), 0.0f, 0.02f);
        }
      }
    }
  }
}

// At pitch 90 or -90, yaw and roll turn about the same vertical line, so only their difference or
// sum can be recovered. Looking down, 30 - 40 = -10 reads as yaw 350; looking up, 30 + 40 gives
// 70.
TEST(Euler, GimbalLockPutsTheRollIntoYaw) {
  struct Case {
    Vector3 in;
    Vector3 expected;
  };
  const Case cases[] = {
      {{90, 30, 40}, {90, 350, 0}},   // looking down: yaw - roll
      {{-90, 30, 40}, {270, 70, 0}},  // looking up: yaw + roll
      {{90, 0, 0}, {90, 0, 0}},
      {{270, 10, 0}, {270, 10, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.in.x << ", " << c.in.y << ", " << c.in.z);
    const Vector3 e = EulerAngles(Euler(c.in));
    EXPECT_NEAR(DeltaAngle(e.x, c.expected.x), 0.0f, 0.05f);
    EXPECT_NEAR(DeltaAngle(e.y, c.expected.y), 0.0f, 0.05f);
    // Exact on purpose: in the lock the roll must be zero, with no rounding residue.
    EXPECT_EQ(e.z, 0.0f);
    EXPECT_LT(e.y, 360.0f);
    EXPECT_TRUE(SameRotation(Euler(e), Euler(c.in)));
  }
  // Just off the lock the reading must still reproduce the rotation, roll included.
  for (float pitch : {89.99f, 89.9999f, -89.995f, 90.01f, 269.998f}) {
    SCOPED_TRACE(pitch);
    const Quaternion q = Euler(pitch, 123, -77);
    // Tighter than the default 0.05, because treating such a pitch as fully locked gives an error
    // only about as large as its distance from 90.
    EXPECT_TRUE(SameRotation(Euler(EulerAngles(q)), q, 0.01f));
  }
}

TEST(Euler, AngleAxisAcceptsAnyAxisLength) {
  EXPECT_TRUE(Near(AngleAxis(90, Vector3(0, 5, 0)) * kZ, kX));
  EXPECT_TRUE(SameRotation(AngleAxis(-30, kX), Euler(-30, 0, 0)));
  // A zero axis has no direction to turn about, so the result is no rotation instead of NaN.
  EXPECT_TRUE(SameRotation(AngleAxis(45, Vector3(0)), IdentityQuaternion()));
}

// ---- LookRotation / FromToRotation -------------------------------------------------------------

TEST(LookRotation, PointsForwardAndKeepsUpUp) {
  const Vector3 forwards[] = {kZ, kX, -kZ, {1, 1, 1}, {-2, -0.5f, 3}, {0, -0.3f, -1}};
  for (const Vector3& f : forwards) {
    SCOPED_TRACE(::testing::Message() << f.x << ", " << f.y << ", " << f.z);
    const Quaternion q = LookRotation(f);
    EXPECT_TRUE(Near(q * kZ, glm::normalize(f)));
    EXPECT_NEAR((q * kX).y, 0.0f, 1e-5f);  // right stays horizontal: no roll
    EXPECT_GT((q * kY).y, 0.0f);           // not upside down
  }
  EXPECT_TRUE(SameRotation(LookRotation(kX), Euler(0, 90, 0)));
  // This direction drops one unit for each unit forward, which is 45 degrees, and positive pitch
  // looks down.
  EXPECT_TRUE(SameRotation(LookRotation(Vector3(0, -1, 1)), Euler(45, 0, 0)));
}

// Here up is already perpendicular to forward, so both can be met exactly. For a slanted direction
// forward wins and up only settles the roll.
TEST(LookRotation, HonoursACustomUp) {
  const Quaternion q = LookRotation(kZ, kX);
  EXPECT_TRUE(Near(q * kZ, kZ));
  EXPECT_TRUE(Near(q * kY, kX));
}

TEST(LookRotation, DegenerateInputsStayFinite) {
  EXPECT_TRUE(SameRotation(LookRotation(Vector3(0)), IdentityQuaternion()));
  // Straight up and down with the default up: still faces the way asked, no NaN.
  EXPECT_TRUE(SameRotation(LookRotation(kY), Euler(-90, 0, 0)));
  EXPECT_TRUE(SameRotation(LookRotation(-kY), Euler(90, 0, 0)));
  // Without a usable up the roll is open, so only the facing is checked.
  const Quaternion zeroUp = LookRotation(kX, Vector3(0));
  EXPECT_TRUE(Near(zeroUp * kZ, kX));
}

TEST(FromToRotation, TurnsFromOntoTo) {
  struct Case {
    Vector3 from;
    Vector3 to;
  };
  const Case cases[] = {
      {kZ, kX}, {kX, kY}, {{1, 2, 3}, {-4, 0.5f, 2}}, {kY, kY * 3.0f},
      // Opposites need a chosen perpendicular axis.
      {kZ, -kZ}, {kX, -kX}, {kY, -kY}, {{1, 1, 0}, {-2, -2, 0}}, {{0.3f, -0.2f, 0.9f}, {-0.3f, 0.2f, -0.9f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from.x << ", " << c.from.y << ", " << c.from.z
                                      << " -> " << c.to.x << ", " << c.to.y << ", " << c.to.z);
    const Quaternion q = FromToRotation(c.from, c.to);
    // Both ends are normalised because only direction counts: kY to three times kY must give no
    // turn.
    EXPECT_TRUE(Near(q * glm::normalize(c.from), glm::normalize(c.to)));
    // The smallest rotation: turns by exactly the angle between them.
    EXPECT_NEAR(Angle(IdentityQuaternion(), q), Angle(c.from, c.to), 0.05f);
  }
  // A zero vector at either end defines no turn, so both orders give identity.
  EXPECT_TRUE(SameRotation(FromToRotation(Vector3(0), kX), IdentityQuaternion()));
  EXPECT_TRUE(SameRotation(FromToRotation(kX, Vector3(0)), IdentityQuaternion()));
}

// ---- Quaternion interpolation -----------------------------------------------------------------

TEST(QuaternionBlend, SlerpLerpAndRotateTowards) {
  const Quaternion a = IdentityQuaternion();
  const Quaternion b = Euler(0, 90, 0);
  EXPECT_TRUE(SameRotation(Slerp(a, b, 0.5f), Euler(0, 45, 0)));
  EXPECT_TRUE(SameRotation(Slerp(a, b, 2.0f), b));  // clamped
  EXPECT_TRUE(SameRotation(Slerp(a, b, -1.0f), a));
  // Unclamped, a factor of 2 carries on past b: 2 * 90 = 180 degrees.
  EXPECT_TRUE(SameRotation(SlerpUnclamped(a, b, 2.0f), Euler(0, 180, 0)));
  // -b is the same rotation: blending must take the short way, not 270 degrees round.
  EXPECT_TRUE(SameRotation(Slerp(a, -b, 0.5f), Euler(0, 45, 0)));
  // Lerp and Slerp agree at the halfway point by symmetry, so the 45 degrees are exact here; at
  // other factors they differ slightly.
  EXPECT_TRUE(SameRotation(Lerp(a, -b, 0.5f), Euler(0, 45, 0)));
  // Blending component by component shortens the quaternion, here to about 0.94, so Lerp has to
  // normalise its result.
  EXPECT_NEAR(glm::length(Lerp(a, b, 0.3f)), 1.0f, 1e-5f);

  EXPECT_NEAR(Angle(a, b), 90.0f, 1e-3f);
  EXPECT_NEAR(Angle(b, -b), 0.0f, 1e-3f);
  // A yaw of 270 is a yaw of -90, so the angle between the two is 90.
  EXPECT_NEAR(Angle(a, Euler(0, 270, 0)), 90.0f, 1e-3f);

  EXPECT_TRUE(SameRotation(RotateTowards(a, b, 30), Euler(0, 30, 0)));
  // A step larger than the 90 degrees left stops at the target. The next check has no angle left
  // at all, which must not lead to a division by zero.
  EXPECT_TRUE(SameRotation(RotateTowards(a, b, 200), b));
  EXPECT_TRUE(SameRotation(RotateTowards(b, b, 10), b));

  EXPECT_TRUE(SameRotation(Inverse(b) * b, a));
  EXPECT_TRUE(Near(Inverse(b) * kX, kZ));
}

// ---- Angles and wrapping ----------------------------------------------------------------------

TEST(Angles, DeltaAngleIsTheShortestWay) {
  struct Case {
    float a, b, expected;
  };
  const Case cases[] = {
      {0, 90, 90},    {90, 0, -90},  {350, 10, 20},  {10, 350, -20}, {0, 180, 180},
      {180, 0, 180},  {0, -180, 180}, {0, 540, 180}, {720, 0, 0},    {-10, 10, 20},
      {179, -179, 2}, {0, 181, -179}, {0, -1e-6f, 0},
  };
  // The result lies in (-180, 180]. From 350 to 10 the raw difference -340 becomes 20, and from 0
  // to 181 it becomes -179. A half turn is equally short both ways and reads as +180, even for 0
  // to -180.
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.a << " -> " << c.b);
    const float d = DeltaAngle(c.a, c.b);
    EXPECT_NEAR(d, c.expected, 1e-4f);
    EXPECT_GT(d, -180.0f);
    EXPECT_LE(d, 180.0f);
  }
}

TEST(Angles, RepeatStaysBelowLength) {
  EXPECT_FLOAT_EQ(Repeat(370, 360), 10);
  // Wraps upwards rather than keeping the sign as fmod does: -10 + 360 = 350.
  EXPECT_FLOAT_EQ(Repeat(-10, 360), 350);
  EXPECT_FLOAT_EQ(Repeat(720, 360), 0);
  // A tiny negative value rounds to exactly length in the naive formula.
  EXPECT_LT(Repeat(-1e-7f, 360), 360.0f);
  EXPECT_GE(Repeat(-1e-7f, 360), 0.0f);
  EXPECT_EQ(Repeat(5, 0), 0.0f);  // not NaN
  // Since -0.0 equals 0.0 in a comparison, only the sign bit shows a negative zero.
  EXPECT_FALSE(std::signbit(Repeat(-0.0f, 360)));

  // With length 2 the value rises for 2 and falls for 2, a period of 4. So 3 gives 4 - 3 = 1, 5
  // wraps to 1, and -1 wraps to 3 and then gives 1.
  EXPECT_FLOAT_EQ(PingPong(1, 2), 1);
  EXPECT_FLOAT_EQ(PingPong(3, 2), 1);
  EXPECT_FLOAT_EQ(PingPong(5, 2), 1);
  EXPECT_FLOAT_EQ(PingPong(2, 2), 2);
  EXPECT_FLOAT_EQ(PingPong(-1, 2), 1);
}

TEST(Angles, LerpAndMoveGoTheShortWay) {
  EXPECT_NEAR(DeltaAngle(LerpAngle(350, 10, 0.5f), 0), 0.0f, 1e-4f);
  // The result is not wrapped: 350 plus the short way of 20 is 370, so a caller must not expect a
  // value below 360.
  EXPECT_FLOAT_EQ(LerpAngle(350, 10, 2.0f), 370);  // clamped
  EXPECT_FLOAT_EQ(MoveTowardsAngle(350, 10, 5), 355);
  // The step of 30 exceeds the 20 left, so the target comes back as it was given, 10 and not 370.
  EXPECT_FLOAT_EQ(MoveTowardsAngle(350, 10, 30), 10);
  EXPECT_FLOAT_EQ(MoveTowardsAngle(10, 350, 5), 5);
}

// ---- Scalars ----------------------------------------------------------------------------------

TEST(Scalars, InterpolationAndClamping) {
  EXPECT_FLOAT_EQ(Lerp(2, 4, 0.5f), 3);
  EXPECT_FLOAT_EQ(Lerp(2, 4, 3), 4);
  EXPECT_FLOAT_EQ(Lerp(2, 4, -1), 2);
  EXPECT_FLOAT_EQ(LerpUnclamped(2, 4, 2), 6);
  EXPECT_TRUE(Near(Lerp(Vector3(0), Vector3(2, 4, 6), 5), Vector3(2, 4, 6)));
  const Color c = Lerp(Color(0, 0, 0, 1), Color(1, 0.5f, 0, 0), 0.5f);
  EXPECT_FLOAT_EQ(c.x, 0.5f);
  EXPECT_FLOAT_EQ(c.w, 0.5f);

  EXPECT_FLOAT_EQ(InverseLerp(10, 20, 15), 0.5f);
  // A falling range works too: (15 - 20) / (10 - 20) = 0.5.
  EXPECT_FLOAT_EQ(InverseLerp(20, 10, 15), 0.5f);
  EXPECT_FLOAT_EQ(InverseLerp(10, 20, 30), 1);
  EXPECT_EQ(InverseLerp(10, 10, 10), 0.0f);  // not NaN

  EXPECT_FLOAT_EQ(MoveTowards(0, 10, 3), 3);
  EXPECT_FLOAT_EQ(MoveTowards(10, 0, 3), 7);
  EXPECT_FLOAT_EQ(MoveTowards(0, 10, 30), 10);
  EXPECT_EQ(Clamp(5, 0, 3), 3);
  EXPECT_FLOAT_EQ(Clamp(-0.5f, 0.0f, 1.0f), 0);
  EXPECT_FLOAT_EQ(Clamp01(1.5f), 1);
  // Zero counts as positive, so the sign is never 0 here.
  EXPECT_EQ(Sign(0.0f), 1.0f);
  EXPECT_EQ(Sign(-3.0f), -1.0f);

  // The tolerance grows with the size of the values: 0.5 passes at a million while 0.001 fails at
  // 1. Near zero a small absolute tolerance takes over.
  EXPECT_TRUE(Approximately(1.0f, 1.0f + 1e-7f));
  EXPECT_TRUE(Approximately(0.0f, 1e-6f));
  EXPECT_TRUE(Approximately(1e6f, 1e6f + 0.5f));
  EXPECT_FALSE(Approximately(1.0f, 1.001f));
}

TEST(Scalars, RoundHalfEven) {
  struct Case {
    float in, out;
  };
  // Ties go to the even neighbour: 34.5 to 34, but 35.5 to 36. Two rows defeat adding 0.5 and
  // taking the floor: 0.49999997 + 0.5 rounds to 1 in float, and 8388609 + 0.5 rounds to 8388610.
  const Case cases[] = {
      {34.5f, 34},  {35.5f, 36},   {-0.5f, 0},   {0.5f, 0},       {2.5f, 2},
      {-1.5f, -2},  {-2.5f, -2},   {1.4f, 1},    {-1.6f, -2},     {0.49999997f, 0},
      {1.5f, 2},    {-0.4f, 0},    {-0.0f, 0},    {7.0f, 7},    {8388609.0f, 8388609.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    const float r = RoundHalfEven(c.in);
    EXPECT_EQ(r, c.out);
    EXPECT_FALSE(std::signbit(r) && r == 0.0f) << "negative zero";
    EXPECT_EQ(RoundToInt(c.in), static_cast<int>(c.out));
  }
}

// Converting a float outside the int range, or a NaN, is undefined in C++, so the helpers must
// settle these cases before the cast.
TEST(Scalars, IntConversionsSaturate) {
  EXPECT_EQ(FloorToInt(-0.5f), -1);
  EXPECT_EQ(CeilToInt(-0.5f), 0);
  EXPECT_EQ(CeilToInt(0.2f), 1);
  EXPECT_EQ(FloorToInt(2.0f), 2);
  EXPECT_EQ(RoundToInt(1e20f), INT_MAX);
  EXPECT_EQ(FloorToInt(-1e20f), INT_MIN);
  EXPECT_EQ(CeilToInt(std::numeric_limits<float>::infinity()), INT_MAX);
  EXPECT_EQ(RoundToInt(std::numeric_limits<float>::quiet_NaN()), 0);
}

// ---- SmoothDamp -------------------------------------------------------------------------------

TEST(SmoothDamp, ConvergesWithoutOvershoot) {
  struct Case {
    float smoothTime, dt, startVelocity;
  };
  // The rows cover an ordinary frame, a step ten times the smooth time, a start speed of 500
  // towards the target and a start moving away from it.
  const Case cases[] = {{0.3f, 1 / 60.0f, 0}, {0.1f, 1.0f, 0}, {0.5f, 1 / 30.0f, 500}, {2, 0.2f, -5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.smoothTime << " / " << c.dt << " / " << c.startVelocity);
    float x = 0;
    float v = c.startVelocity;
    for (float t = 0; t < 20; t += c.dt) {
      // The velocity is passed by reference and carries the motion from call to call, so each
      // moving value needs its own variable.
      x = SmoothDamp(x, 10, v, c.smoothTime, c.dt);
      ASSERT_LE(x, 10.0f);
      ASSERT_TRUE(std::isfinite(v));
    }
    EXPECT_NEAR(x, 10, 1e-3f);
  }
}

TEST(SmoothDamp, MaxSpeedLimitsTheApproach) {
  float x = 0;
  float v = 0;
  // The last three arguments are smooth time, time step and speed limit. Ten seconds are ten
  // smooth times, so without the limit x would be close to 100.
  for (int i = 0; i < 100; ++i) x = SmoothDamp(x, 100, v, 1, 0.1f, 1);
  EXPECT_GT(x, 5.0f);
  EXPECT_LE(x, 10.5f);  // 10 s at about 1 unit/s
}

TEST(SmoothDamp, DegenerateTimesStayFinite) {
  float v = 3;
  // With no time passed, neither position nor velocity may change.
  EXPECT_EQ(SmoothDamp(2, 8, v, 0.3f, 0), 2.0f);
  EXPECT_EQ(v, 3.0f);
  // Already at the target with no time passed: the naive formula divides 0 by 0 here.
  v = 0;
  EXPECT_EQ(SmoothDamp(5, 5, v, 0.3f, 0), 5.0f);
  EXPECT_TRUE(std::isfinite(v));

  v = 7;
  // A smooth time of zero means no smoothing: the value jumps to the target and the velocity is
  // cleared.
  EXPECT_EQ(SmoothDamp(2, 8, v, 0, 0.016f), 8.0f);
  EXPECT_EQ(v, 0.0f);

  Vector3 vv(0);
  EXPECT_TRUE(Near(SmoothDamp(Vector3(1), Vector3(1), vv, 0.3f, 0), Vector3(1)));
  EXPECT_TRUE(std::isfinite(vv.x) && std::isfinite(vv.y) && std::isfinite(vv.z));
  vv = Vector3(4);
  EXPECT_TRUE(Near(SmoothDamp(Vector3(0), Vector3(1, 2, 3), vv, 0, 0.02f), Vector3(1, 2, 3)));
  EXPECT_TRUE(Near(vv, Vector3(0)));
}

TEST(SmoothDamp, VectorFormConvergesWithoutOvershoot) {
  const Vector3 target(3, -4, 12);
  Vector3 p(0);
  Vector3 v(0, 50, 0);  // a sideways kick
  for (int i = 0; i < 600; ++i) {
    p = SmoothDamp(p, target, v, 0.25f, 1 / 60.0f);
    // The path starts at the origin, so a positive dot product means p lies beyond the plane
    // through the target across the line of approach. Sideways swings from the kick do not count
    // as overshoot.
    ASSERT_LE(Dot(p - target, target), 1e-3f) << "passed the target at frame " << i;
  }
  EXPECT_TRUE(Near(p, target, 1e-3f));
}

TEST(SmoothDamp, AngleFormCrossesZero) {
  float a = 350;
  float v = 0;
  float previous = a;
  for (int i = 0; i < 300; ++i) {
    // The value runs on towards 370 without wrapping, which is why it can be compared with the
    // previous one. The final check uses DeltaAngle because 370 and 10 are the same angle.
    a = SmoothDampAngle(a, 10, v, 0.2f, 1 / 60.0f);
    ASSERT_GE(a, previous);  // goes up through 360, not down through 180
    previous = a;
  }
  EXPECT_NEAR(DeltaAngle(a, 10), 0.0f, 1e-2f);
}

// ---- Vectors ----------------------------------------------------------------------------------

TEST(Vectors, DirectionHelpers) {
  EXPECT_TRUE(Near(Normalized(Vector3(3, 0, 4)), Vector3(0.6f, 0, 0.8f)));
  EXPECT_EQ(Normalized(Vector3(0)), Vector3(0));
  // Lengths this small count as zero, since dividing by them would blow rounding noise up into a
  // direction.
  EXPECT_EQ(Normalized(Vector3(1e-7f, 0, 0)), Vector3(0));
  EXPECT_EQ(Normalized(Vector2(0)), Vector2(0));
  EXPECT_FLOAT_EQ(Magnitude(Vector3(3, 0, 4)), 5);
  EXPECT_FLOAT_EQ(Distance(Vector3(1, 1, 1), Vector3(4, 1, 5)), 5);
  // Left-handed reading of the right-hand formula: right x up = forward.
  EXPECT_TRUE(Near(Cross(kX, kY), kZ));

  // The normal has length 2, so its square must be divided out: the dot product is 4, 4 / 4 = 1,
  // and taking away one normal leaves y at 0.
  EXPECT_TRUE(Near(ProjectOnPlane(Vector3(1, 2, 3), Vector3(0, 2, 0)), Vector3(1, 0, 3)));
  // A zero normal describes no plane, so the vector comes back unchanged.
  EXPECT_TRUE(Near(ProjectOnPlane(Vector3(1, 2, 3), Vector3(0)), Vector3(1, 2, 3)));
  EXPECT_TRUE(Near(Reflect(Vector3(1, -1, 0), kY), Vector3(1, 1, 0)));
  // Length 5 limited to 2 scales each component by 0.4; the shorter vector below is left alone.
  EXPECT_TRUE(Near(ClampMagnitude(Vector3(3, 0, 4), 2), Vector3(1.2f, 0, 1.6f)));
  EXPECT_TRUE(Near(ClampMagnitude(Vector3(0.3f, 0, 0.4f), 2), Vector3(0.3f, 0, 0.4f)));

  EXPECT_NEAR(Angle(kX, kY), 90, 1e-4f);
  EXPECT_NEAR(Angle(kX, -kX), 180, 1e-4f);
  // An offset of 1e-4 radians is 0.0057 degrees. Its cosine rounds to 1 in float, so taking the
  // arc cosine of a float dot product would give 0 and fail.
  EXPECT_NEAR(Angle(kX, Vector3(1, 1e-4f, 0)), 0.0057f, 1e-3f);
  EXPECT_EQ(Angle(Vector3(0), kX), 0.0f);

  EXPECT_TRUE(Near(MoveTowards(Vector3(0), Vector3(10, 0, 0), 3), Vector3(3, 0, 0)));
  EXPECT_TRUE(Near(MoveTowards(Vector3(0), Vector3(1, 0, 0), 3), Vector3(1, 0, 0)));
  EXPECT_TRUE(Near(MoveTowards(Vector3(2), Vector3(2), 0), Vector3(2)));
}

TEST(Vectors, SlerpRotatesAndScales) {
  EXPECT_TRUE(Near(Slerp(kX, kZ, 0.5f), glm::normalize(Vector3(1, 0, 1))));
  // Direction and length blend separately: halfway from length 1 to length 3 is 2.
  EXPECT_NEAR(Magnitude(Slerp(kX, kZ * 3.0f, 0.5f)), 2.0f, 1e-4f);
  EXPECT_TRUE(Near(Slerp(kX, kZ, 4), kZ));
  // Between opposite vectors any perpendicular path is equally short, so only the length and the
  // right angle are checked, not which way it turns.
  const Vector3 half = Slerp(kX, -kX, 0.5f);
  EXPECT_NEAR(Magnitude(half), 1.0f, 1e-4f);
  EXPECT_NEAR(Dot(half, kX), 0.0f, 1e-4f);
  // A zero vector has no direction to turn from, so the result is the plain blend: half of length
  // 2 along kX.
  EXPECT_TRUE(Near(Slerp(Vector3(0), kX * 2.0f, 0.5f), kX));
}

}  // namespace
}  // namespace engine
