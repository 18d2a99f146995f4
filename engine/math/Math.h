#pragma once
// Math helpers used by game code: aliases over glm plus the angle, interpolation, rounding
// and damping functions gameplay expects. Game-facing angles are degrees everywhere.
//
// World: left-handed, +Y up, +Z forward, +X right. Euler(x, y, z) applies Z (roll) first,
// then X (pitch), then Y (yaw): q = Ry * Rx * Rz. glm's right-hand formulas already give the
// left-handed reading: yaw +90 turns +Z into +X, pitch +90 turns +Z into -Y (view tilts down).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <limits>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Color = glm::vec4;
using Matrix4x4 = glm::mat4;

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;
// Tolerance for "this length is zero" and the absolute floor of Approximately.
inline constexpr float kEpsilon = 1e-5f;
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Builds a quaternion from named components (glm's constructor order is easy to misread).
inline Quaternion MakeQuaternion(float x, float y, float z, float w) {
  Quaternion q;
  q.x = x;
  q.y = y;
  q.z = z;
  q.w = w;
  return q;
}
inline Quaternion IdentityQuaternion() { return MakeQuaternion(0.0f, 0.0f, 0.0f, 1.0f); }

// ---- Scalars -------------------------------------------------------------------------------

inline float Clamp(float value, float min, float max) {
  return value < min ? min : (value > max ? max : value);
}
inline int Clamp(int value, int min, int max) {
  return value < min ? min : (value > max ? max : value);
}
inline float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

// +1 for zero and positive values, -1 for negative ones.
inline float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }

// True when a and b are equal up to float noise (relative 1e-6, absolute kEpsilon).
bool Approximately(float a, float b);

// t wrapped into [0, length); 0 when length is not positive.
float Repeat(float t, float length);
// t bounced between 0 and length.
float PingPong(float t, float length);

inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
inline float Lerp(float a, float b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }
// Where value lies between a and b, clamped to [0,1]; 0 when a == b.
float InverseLerp(float a, float b, float value);

// Shortest signed difference from a to b in degrees, in (-180, 180].
float DeltaAngle(float a, float b);
// Lerp along the shortest way round; t clamped to [0,1].
float LerpAngle(float a, float b, float t);
float MoveTowards(float current, float target, float maxDelta);
float MoveTowardsAngle(float current, float target, float maxDelta);

// Round half to even: 34.5 -> 34, 35.5 -> 36, -0.5 -> 0 (never negative zero).
float RoundHalfEven(float f);
// Integer conversions saturate at the int range; NaN gives 0.
int RoundToInt(float f);
int FloorToInt(float f);
int CeilToInt(float f);

// Critically damped spring towards target. smoothTime <= 0 snaps (velocity 0); deltaTime <= 0
// returns current unchanged. Never overshoots the target.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = kInfinity);
float SmoothDampAngle(float current, float target, float& velocity, float smoothTime,
                      float deltaTime, float maxSpeed = kInfinity);

// ---- Vectors -------------------------------------------------------------------------------

inline float Dot(Vector3 a, Vector3 b) { return glm::dot(a, b); }
inline Vector3 Cross(Vector3 a, Vector3 b) { return glm::cross(a, b); }
inline float Magnitude(Vector3 v) { return glm::length(v); }
inline float SqrMagnitude(Vector3 v) { return glm::dot(v, v); }
inline float Distance(Vector3 a, Vector3 b) { return glm::length(b - a); }
// Unit vector along v; the zero vector (or anything shorter than kEpsilon) stays zero.
Vector3 Normalized(Vector3 v);
Vector2 Normalized(Vector2 v);
// v without its component along normal (normal need not be unit); v itself for a zero normal.
Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal);
// Mirror of direction about the plane with the given unit normal.
Vector3 Reflect(Vector3 direction, Vector3 normal);
Vector3 ClampMagnitude(Vector3 v, float maxLength);
// Unsigned angle in degrees, 0 if either vector is zero.
float Angle(Vector3 from, Vector3 to);
Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta);
Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime,
                   float deltaTime, float maxSpeed = kInfinity);

inline Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }
inline Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
inline Vector4 LerpUnclamped(Vector4 a, Vector4 b, float t) { return a + (b - a) * t; }
inline Vector2 Lerp(Vector2 a, Vector2 b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }
inline Vector3 Lerp(Vector3 a, Vector3 b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }
// Also the colour lerp (Color is Vector4).
inline Vector4 Lerp(Vector4 a, Vector4 b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }
// Spherical: direction rotates, length interpolates linearly; t clamped to [0,1].
Vector3 Slerp(Vector3 a, Vector3 b, float t);

// ---- Rotations -----------------------------------------------------------------------------

Quaternion Euler(float x, float y, float z);
inline Quaternion Euler(Vector3 degrees) { return Euler(degrees.x, degrees.y, degrees.z); }
// Inverse of Euler; every component in [0, 360). At pitch +-90 roll reads 0 and yaw takes it.
Vector3 EulerAngles(Quaternion q);
// Rotation of deg degrees about axis (need not be unit); identity for a zero axis.
Quaternion AngleAxis(float deg, Vector3 axis);
// Rotation taking +Z to forward with +Y as close to up as possible. Zero forward gives identity;
// forward parallel to up falls back to the smallest rotation from +Z.
Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3(0.0f, 1.0f, 0.0f));
// Smallest rotation taking from onto to; 180 degrees about a perpendicular for opposites.
Quaternion FromToRotation(Vector3 from, Vector3 to);
Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
inline Quaternion Slerp(Quaternion a, Quaternion b, float t) {
  return SlerpUnclamped(a, b, Clamp01(t));
}
// Normalised linear blend along the shorter arc.
Quaternion LerpUnclamped(Quaternion a, Quaternion b, float t);
inline Quaternion Lerp(Quaternion a, Quaternion b, float t) {
  return LerpUnclamped(a, b, Clamp01(t));
}
// Angle in degrees between two orientations, in [0, 180].
float Angle(Quaternion a, Quaternion b);
// Turns from towards to by at most maxDegrees.
Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegrees);
inline Quaternion Inverse(Quaternion q) { return glm::inverse(q); }

}  // namespace engine
