/*
 * Stores keys sorted by time and evaluates cubic segments between them. The constructor and AddKey
 * keep the order that Evaluate's binary search relies on. SetTangents works from neighbouring
 * keys, so keys added later do not update tangents already computed.
 */
#include "engine/anim/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  AnimationCurve c({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
  c.SetTangents(Tangents::Linear);
  return c;
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
  // Zero slopes at both ends give the ease: from 0 to 10 over one second, the value at 0.25 is
  // about 1.56, not 2.5.
  return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
  return AnimationCurve({{t0, value, 0, 0}, {t1, value, 0, 0}});
}

void AnimationCurve::AddKey(const Keyframe& key) {
  // A key goes after those with the same time, as in the stable sort.
  auto pos =
      std::upper_bound(keys_.begin(), keys_.end(), key.time, [](float t, const Keyframe& k) { return t < k.time; });
  keys_.insert(pos, key);
}

void AnimationCurve::Sort() {
  std::stable_sort(keys_.begin(), keys_.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

void AnimationCurve::SetTangents(Tangents mode) {
  const std::size_t n = keys_.size();
  const auto slope = [this](std::size_t a, std::size_t b) {
    const float dt = keys_[b].time - keys_[a].time;
    // Keys at the same time get slope 0 instead of a division by zero.
    return dt > 0 ? (keys_[b].value - keys_[a].value) / dt : 0.0f;
  };
  for (std::size_t i = 0; i < n; ++i) {
    Keyframe& k = keys_[i];
    switch (mode) {
      case Tangents::Linear:
        k.inTangent = i > 0 ? slope(i - 1, i) : 0.0f;
        k.outTangent = i + 1 < n ? slope(i, i + 1) : 0.0f;
        break;
      case Tangents::Smooth: {
        // The slope between both neighbours: (0, 0) and (2, 4) give 2 at the key between them,
        // whatever its own value.
        const float t = (i > 0 && i + 1 < n) ? slope(i - 1, i + 1) : 0.0f;
        k.inTangent = k.outTangent = t;
        break;
      }
      case Tangents::Flat:
        k.inTangent = k.outTangent = 0;
        break;
      case Tangents::Constant:
        k.inTangent = k.outTangent = std::numeric_limits<float>::infinity();
        break;
    }
  }
}

float AnimationCurve::Evaluate(float time) const {
  if (keys_.empty()) return 0.0f;
  if (!(time > keys_.front().time)) return keys_.front().value;  // also NaN
  if (time >= keys_.back().time) return keys_.back().value;
  // First key after `time`; there is one before it too.
  auto it = std::upper_bound(keys_.begin(), keys_.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
  const Keyframe& b = *it;
  const Keyframe& a = *(it - 1);
  const float dt = b.time - a.time;
  if (!(dt > 0)) return b.value;
  // Must precede the cubic, where an infinite slope times a zero weight would give NaN.
  if (std::isinf(a.outTangent) || std::isinf(b.inTangent)) return a.value;
  const float s = (time - a.time) / dt;
  const float s2 = s * s, s3 = s2 * s;
  const float h00 = 2 * s3 - 3 * s2 + 1;
  const float h10 = s3 - 2 * s2 + s;
  const float h01 = -2 * s3 + 3 * s2;
  const float h11 = s3 - s2;
  // Tangents are per second while s runs from 0 to 1, hence the factor dt.
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

}  // namespace engine
