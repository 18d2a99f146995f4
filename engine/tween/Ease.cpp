/*
 * Turns progress into eased progress, with no state kept between calls. EaseValue first settles
 * input at or beyond the ends, so the formulas see t strictly between 0 and 1. The power and
 * bounce curves share small helpers, and the In and InOut bounces are reflected or half-size
 * copies of the Out one.
 */
#include "engine/tween/Ease.h"

#include <cmath>

namespace engine {
namespace {

// The usual closed forms (Penner's curves); t is already in [0,1].
constexpr float kBack = 1.70158f;
constexpr float kBackInOut = kBack * 1.525f;
constexpr float kElastic = 2.0f * kPi / 3.0f;
constexpr float kElasticInOut = 2.0f * kPi / 4.5f;

// Four parabolas of equal steepness that meet at height 1. Each later arc is shifted to its own
// centre, and the added constant is its lowest point: the second arc ends at 7.5625 * (0.5 /
// 2.75)^2 + 0.75 = 1.
float OutBounce(float t) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1.0f / d) return n * t * t;
  if (t < 2.0f / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

float Pow(float b, int e) {
  float r = 1;
  for (int i = 0; i < e; ++i) r *= b;
  return r;
}

// Two mirrored halves meeting at 0.5, where the factor 2^(e-1) brings the first one. With e = 2, t
// = 0.25 gives 0.125 and t = 0.75 gives 0.875.
float InOutPow(float t, int e) {
  return t < 0.5f ? Pow(2.0f, e - 1) * Pow(t, e) : 1.0f - Pow(-2.0f * t + 2.0f, e) / 2.0f;
}

}  // namespace

float EaseValue(Ease ease, float t) {
  // The end points are exact for every curve (the elastic and bounce formulas are not).
  if (!(t > 0.0f)) return 0.0f;  // also NaN
  // The OutElastic formula would give about 1.0005 here and miss the end value.
  if (t >= 1.0f) return 1.0f;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InSine:
      return 1.0f - std::cos(t * kPi / 2.0f);
    case Ease::OutSine:
      return std::sin(t * kPi / 2.0f);
    case Ease::InOutSine:
      return -(std::cos(kPi * t) - 1.0f) / 2.0f;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return 1.0f - (1.0f - t) * (1.0f - t);
    case Ease::InOutQuad:
      return InOutPow(t, 2);
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic:
      return 1.0f - Pow(1.0f - t, 3);
    case Ease::InOutCubic:
      return InOutPow(t, 3);
    case Ease::InQuint:
      return Pow(t, 5);
    case Ease::OutQuint:
      return 1.0f - Pow(1.0f - t, 5);
    case Ease::InOutQuint:
      return InOutPow(t, 5);
    case Ease::InBack:
      return (kBack + 1.0f) * t * t * t - kBack * t * t;
    case Ease::OutBack: {
      const float u = t - 1.0f;
      return 1.0f + (kBack + 1.0f) * u * u * u + kBack * u * u;
    }
    case Ease::InOutBack: {
      const float u = 2.0f * t;
      return t < 0.5f ? (u * u * ((kBackInOut + 1.0f) * u - kBackInOut)) / 2.0f
                      : ((u - 2.0f) * (u - 2.0f) * ((kBackInOut + 1.0f) * (u - 2.0f) + kBackInOut) + 2.0f) / 2.0f;
    }
    case Ease::InElastic:
      return -std::pow(2.0f, 10.0f * t - 10.0f) * std::sin((10.0f * t - 10.75f) * kElastic);
    case Ease::OutElastic:
      return std::pow(2.0f, -10.0f * t) * std::sin((10.0f * t - 0.75f) * kElastic) + 1.0f;
    case Ease::InOutElastic:
      return t < 0.5f
                 ? -(std::pow(2.0f, 20.0f * t - 10.0f) * std::sin((20.0f * t - 11.125f) * kElasticInOut)) / 2.0f
                 : (std::pow(2.0f, -20.0f * t + 10.0f) * std::sin((20.0f * t - 11.125f) * kElasticInOut)) / 2.0f + 1.0f;
    case Ease::InBounce:
      return 1.0f - OutBounce(1.0f - t);
    case Ease::OutBounce:
      return OutBounce(t);
    case Ease::InOutBounce:
      return t < 0.5f ? (1.0f - OutBounce(1.0f - 2.0f * t)) / 2.0f : (1.0f + OutBounce(2.0f * t - 1.0f)) / 2.0f;
  }
  // Reached only by a value that is no Ease member, which then acts as Linear.
  return t;
}

}  // namespace engine
