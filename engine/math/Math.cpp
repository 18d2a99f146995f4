/*
 * Stateless helpers over glm, most of them guarding degenerate input (short vectors, non-positive
 * lengths or times) with an early return before any division. The scalar angle functions rest on
 * Repeat: DeltaAngle wraps the difference, and the lerp, step and damping versions add that
 * wrapped difference to the start angle, so they turn the short way. The SmoothDamp functions
 * carry their state in the caller's velocity, which must be kept between calls. Rotations take
 * degrees from callers and convert at the edge, as glm works in radians.
 */
#include "engine/math/Math.h"

#include <algorithm>
#include <climits>

namespace engine {

namespace {

// Float already holding an integer value to int, saturating instead of overflowing (UB).
int SaturateToInt(float f) {
  // NaN fails both range tests below, so it has to be caught before it reaches the cast.
  if (std::isnan(f)) return 0;
  // 2^31 is exact as a float while INT_MAX is not, hence >= here. -2^31 does fit an int, so the
  // lower test is strict.
  if (f >= 2147483648.0f) return INT_MAX;
  if (f < -2147483648.0f) return INT_MIN;
  return static_cast<int>(f);
}

// Some unit vector perpendicular to the unit vector v.
Vector3 AnyPerpendicular(Vector3 v) {
  // The helper axis must not be nearly parallel to v or the cross product vanishes. Below 0.9 the
  // X axis is over 25 degrees away; otherwise v.y is at most about 0.44 and Y will do.
  const Vector3 other = std::fabs(v.x) < 0.9f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
  return glm::normalize(glm::cross(v, other));
}

// atan2 gives negative angles for half the circle; wrapping turns -90 into 270.
float ToDegrees360(float radians) { return Repeat(radians * kRad2Deg, 360.0f) + 0.0f; }

}  // namespace

// ---- Scalars -------------------------------------------------------------------------------

bool Approximately(float a, float b) {
  // The relative part takes over once the larger magnitude passes 10: at 1000 the tolerance is
  // about 0.001.
  return std::fabs(b - a) <= std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), kEpsilon);
}

float Repeat(float t, float length) {
  // Written as a negated test so that a NaN length also ends here.
  if (!(length > 0.0f)) return 0.0f;
  // floor, unlike a truncating remainder, wraps negatives upwards: t = -30 with length 360 gives
  // -30 + 360 = 330.
  float r = t - std::floor(t / length) * length;
  // Rounding can land exactly on length (tiny negative t) or a hair below zero.
  if (r >= length || r < 0.0f) r = 0.0f;
  return r + 0.0f;  // no negative zero
}

float PingPong(float t, float length) {
  if (!(length > 0.0f)) return 0.0f;
  // One full bounce is two lengths long. With length 3, t = 4 stays 4 and gives 3 - |4 - 3| = 2,
  // on the way back.
  t = Repeat(t, length * 2.0f);
  return length - std::fabs(t - length);
}

float InverseLerp(float a, float b, float value) {
  if (a == b) return 0.0f;
  return Clamp01((value - a) / (b - a));
}

float DeltaAngle(float a, float b) {
  // From 350 to 10, -340 wraps to 20; from 10 to 350, 340 becomes -20. Exactly 180 stays positive.
  float d = Repeat(b - a, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  return d;
}

// The result is not wrapped: halfway from 350 to 10 is 360.
float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

float MoveTowards(float current, float target, float maxDelta) {
  // A negative maxDelta never passes this test, so the value then moves away from target.
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + Sign(target - current) * maxDelta;
}

float MoveTowardsAngle(float current, float target, float maxDelta) {
  const float delta = DeltaAngle(current, target);
  // Within reach the target is returned as given, so 350 towards 10 with a step of 30 ends on 10,
  // not 370.
  if (-maxDelta < delta && delta < maxDelta) return target;
  return MoveTowards(current, current + delta, maxDelta);
}

float RoundHalfEven(float f) {
  if (!std::isfinite(f)) return f;
  const float lower = std::floor(f);
  const float frac = f - lower;  // exact for floats
  float r;
  if (frac > 0.5f) {
    r = lower + 1.0f;
  } else if (frac < 0.5f) {
    r = lower;
  } else {
    // Exact tie: take whichever neighbour is even. For -2.5, lower is -3 and fmod gives -1, so the
    // result is -2.
    r = std::fmod(lower, 2.0f) == 0.0f ? lower : lower + 1.0f;
  }
  return r + 0.0f;  // -0.5 rounds to +0, not -0
}

int RoundToInt(float f) { return SaturateToInt(RoundHalfEven(f)); }
int FloorToInt(float f) { return SaturateToInt(std::floor(f)); }
int CeilToInt(float f) { return SaturateToInt(std::ceil(f)); }

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed) {
  // No time passed: nothing moves (and nothing divides by the delta below).
  if (!(deltaTime > 0.0f)) return current;
  // Tested after deltaTime, so a step of no time neither snaps nor clears velocity.
  if (!(smoothTime > 0.0f)) {
    velocity = 0.0f;
    return target;
  }
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  // Rational approximation of e^-x: x = 1 gives 1 / 2.715, about 0.368. It stays between 0 and 1
  // for positive x, so long steps decay instead of blowing up.
  const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  // The speed limit acts as a cap on how far away the spring may pull from; infinity leaves it
  // uncapped.
  const float maxChange = std::max(maxSpeed, 0.0f) * smoothTime;
  const float change = Clamp(current - target, -maxChange, maxChange);
  const float originalTarget = target;
  target = current - change;
  // Must use the velocity from before this step; the next line overwrites it.
  const float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * exp;
  float output = target + (change + temp) * exp;
  // Passed the real target this step: settle on it.
  if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
    // Going from 0 to 10, an output of 10.2 makes both sides of the test true; going from 10 to 0,
    // -0.1 makes both false.
    output = originalTarget;
    velocity = 0.0f;
  }
  return output;
}

float SmoothDampAngle(float current, float target, float& velocity, float smoothTime,
                      float deltaTime, float maxSpeed) {
  // Chases an equivalent angle on the near side, so 350 towards 10 aims at 370 and the result may
  // leave [0, 360).
  return SmoothDamp(current, current + DeltaAngle(current, target), velocity, smoothTime,
                    deltaTime, maxSpeed);
}

// ---- Vectors -------------------------------------------------------------------------------

Vector3 Normalized(Vector3 v) {
  const float len = glm::length(v);
  return len > kEpsilon ? v / len : Vector3(0.0f);
}

Vector2 Normalized(Vector2 v) {
  const float len = glm::length(v);
  return len > kEpsilon ? v / len : Vector2(0.0f);
}

Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal) {
  const float sqr = glm::dot(planeNormal, planeNormal);
  if (sqr < kEpsilon * kEpsilon) return v;
  // Dividing by the squared length stands in for normalising the normal in both places it is used.
  return v - planeNormal * (glm::dot(v, planeNormal) / sqr);
}

Vector3 Reflect(Vector3 direction, Vector3 normal) {
  return direction - 2.0f * glm::dot(direction, normal) * normal;
}

Vector3 ClampMagnitude(Vector3 v, float maxLength) {
  // A negative limit would turn positive when squared below.
  maxLength = std::max(maxLength, 0.0f);
  const float sqr = glm::dot(v, v);
  if (sqr <= maxLength * maxLength) return v;
  return v * (maxLength / std::sqrt(sqr));
}

float Angle(Vector3 from, Vector3 to) {
  if (glm::length(from) < kEpsilon || glm::length(to) < kEpsilon) return 0.0f;
  // atan2 keeps precision near 0 and 180 where acos of the dot does not.
  return std::atan2(glm::length(glm::cross(from, to)), glm::dot(from, to)) * kRad2Deg;
}

Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta) {
  const Vector3 diff = target - current;
  const float dist = glm::length(diff);
  // The zero test matters for a negative step, which would otherwise divide by zero.
  if (dist <= maxDistanceDelta || dist == 0.0f) return target;
  return current + diff * (maxDistanceDelta / dist);
}

Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime,
                   float deltaTime, float maxSpeed) {
  if (!(deltaTime > 0.0f)) return current;
  if (!(smoothTime > 0.0f)) {
    velocity = Vector3(0.0f);
    return target;
  }
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float maxChange = std::max(maxSpeed, 0.0f) * smoothTime;
  Vector3 change = current - target;
  const float sqr = glm::dot(change, change);
  // Scales the whole vector, so the cap keeps its direction.
  if (sqr > maxChange * maxChange) change *= maxChange / std::sqrt(sqr);
  const Vector3 originalTarget = target;
  target = current - change;
  const Vector3 temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * exp;
  Vector3 output = target + (change + temp) * exp;
  // A positive dot means the output lies beyond the target as seen from the start.
  if (glm::dot(originalTarget - current, output - originalTarget) > 0.0f) {
    output = originalTarget;
    velocity = Vector3(0.0f);
  }
  return output;
}

Vector3 Slerp(Vector3 a, Vector3 b, float t) {
  t = Clamp01(t);
  const float la = glm::length(a);
  const float lb = glm::length(b);
  if (la < kEpsilon || lb < kEpsilon) return LerpUnclamped(a, b, t);
  const Vector3 da = a / la;
  const Vector3 db = b / lb;
  const float len = LerpUnclamped(la, lb, t);
  const Vector3 c = glm::cross(da, db);
  const float sinAngle = glm::length(c);
  const float cosAngle = glm::dot(da, db);
  Vector3 axis;
  if (sinAngle < 1e-6f) {
    // Parallel directions need no turn; opposite ones have no unique axis, so any perpendicular
    // serves.
    if (cosAngle > 0.0f) return da * len;
    axis = AnyPerpendicular(da);
  } else {
    axis = c / sinAngle;
  }
  const float angle = std::atan2(sinAngle, cosAngle);
  // From (2,0,0) to (0,4,0) at t = 0.5: length 3, turned 45 degrees.
  return (glm::angleAxis(angle * t, axis) * da) * len;
}

// ---- Rotations -----------------------------------------------------------------------------

Quaternion Euler(float x, float y, float z) {
  const Quaternion rx = glm::angleAxis(x * kDeg2Rad, Vector3(1, 0, 0));
  const Quaternion ry = glm::angleAxis(y * kDeg2Rad, Vector3(0, 1, 0));
  const Quaternion rz = glm::angleAxis(z * kDeg2Rad, Vector3(0, 0, 1));
  return ry * rx * rz;
}

Vector3 EulerAngles(Quaternion q) {
  // M = Ry*Rx*Rz gives M12 = -sin(x), M10 = cos(x)sin(z), M11 = cos(x)cos(z),
  // M02 = sin(y)cos(x), M22 = cos(y)cos(x). glm matrices are indexed [column][row].
  // Worked in double so that near pitch +-90 the small cos(x) terms are not float noise.
  const glm::dmat3 m = glm::mat3_cast(glm::normalize(glm::dquat(q)));
  // Never negative, so pitch reads back within 90 degrees of level: Euler(120, 0, 0) returns as
  // about (60, 180, 180).
  const double cosX = std::sqrt(m[0][1] * m[0][1] + m[1][1] * m[1][1]);
  const double x = std::atan2(-m[2][1], cosX);
  double y;
  double z;
  if (cosX > 1e-6) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: only yaw -/+ roll is defined; read roll as 0 so yaw takes all of it.
    // With cos(x) = 0, M00 = cos(y') and M20 = -sin(y').
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0;
  }
  return Vector3(ToDegrees360(static_cast<float>(x)), ToDegrees360(static_cast<float>(y)),
                 ToDegrees360(static_cast<float>(z)));
}

Quaternion AngleAxis(float deg, Vector3 axis) {
  const float len = glm::length(axis);
  if (len < kEpsilon) return IdentityQuaternion();
  return glm::angleAxis(deg * kDeg2Rad, axis / len);
}

Quaternion FromToRotation(Vector3 from, Vector3 to) {
  const float lf = glm::length(from);
  const float lt = glm::length(to);
  if (lf < kEpsilon || lt < kEpsilon) return IdentityQuaternion();
  const Vector3 f = from / lf;
  const Vector3 t = to / lt;
  const float d = glm::dot(f, t);
  // For opposites both the cross product and 1 + d approach zero, leaving nothing to normalise.
  if (d < -1.0f + 1e-6f) return glm::angleAxis(kPi, AnyPerpendicular(f));
  // Half-way quaternion: (cross, 1 + dot) normalised is the rotation by the angle between.
  const Vector3 c = glm::cross(f, t);
  return glm::normalize(MakeQuaternion(c.x, c.y, c.z, 1.0f + d));
}

Quaternion LookRotation(Vector3 forward, Vector3 up) {
  const float lf = glm::length(forward);
  if (lf < kEpsilon) return IdentityQuaternion();
  const Vector3 f = forward / lf;
  const Vector3 right = glm::cross(up, f);
  const float lr = glm::length(right);
  // lr shrinks with the length of up as well as with the angle, so the threshold scales with up.
  if (lr < 1e-6f * std::max(glm::length(up), 1.0f) || glm::length(up) < kEpsilon) {
    return FromToRotation(Vector3(0, 0, 1), f);
  }
  const Vector3 r = right / lr;
  // Rebuilt from f and r, so the three columns are perpendicular even when up is tilted.
  const Vector3 u = glm::cross(f, r);
  return glm::normalize(glm::quat_cast(glm::mat3(r, u, f)));
}

Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t) {
  // glm::slerp already takes the shorter arc.
  return glm::normalize(glm::slerp(glm::normalize(a), glm::normalize(b), t));
}

Quaternion LerpUnclamped(Quaternion a, Quaternion b, float t) {
  // q and -q are the same rotation; flipping one keeps the blend on the short side.
  if (glm::dot(a, b) < 0.0f) b = -b;
  return glm::normalize(a * (1.0f - t) + b * t);
}

float Angle(Quaternion a, Quaternion b) {
  const Quaternion r = glm::inverse(glm::normalize(a)) * glm::normalize(b);
  const float s = glm::length(Vector3(r.x, r.y, r.z));
  // s and |w| are the sine and cosine of half the angle; fabs keeps the result within 180.
  return 2.0f * std::atan2(s, std::fabs(r.w)) * kRad2Deg;
}

Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
  const float angle = Angle(from, to);
  if (angle < 1e-4f) return to;
  // With 90 degrees to go and maxDegrees 30, t is 1/3.
  return SlerpUnclamped(from, to, std::min(1.0f, maxDegrees / angle));
}

}  // namespace engine
