#pragma once
// A keyframed float curve: cubic Hermite segments between keys with in/out tangents
// (slopes, value per second), held flat before the first key and after the last.
#include <vector>

namespace engine {

struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;   // slope arriving at the key; infinite: the segment holds its start
  float outTangent = 0;  // slope leaving the key; infinite: step
};

class AnimationCurve {
 public:
  // How keys get tangents when they are not given.
  enum class Tangents {
    Linear,   // straight lines between keys
    Smooth,   // Catmull-Rom through inner keys, flat at the ends (eases in and out)
    Flat,     // every tangent zero
    Constant  // steps: each key's value holds until the next
  };

  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) { Sort(); }
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
  static AnimationCurve Constant(float t0, float t1, float value);

  void AddKey(const Keyframe& key);
  void AddKey(float time, float value) { AddKey({time, value, 0, 0}); }
  // Recomputes every tangent from the key values.
  void SetTangents(Tangents mode);

  float Evaluate(float time) const;
  const std::vector<Keyframe>& keys() const { return keys_; }
  bool empty() const { return keys_.empty(); }
  float endTime() const { return keys_.empty() ? 0.0f : keys_.back().time; }

 private:
  void Sort();
  std::vector<Keyframe> keys_;
};

}  // namespace engine
