#pragma once
// Shared pieces of the animation tests: a component with a float field for clips to drive,
// and clip builders.
#include <memory>

#include "engine/anim/AnimationClip.h"
#include "engine/runtime/Game.h"
#include "engine/reflect/Reflect.h"

namespace engine::test {

class CameraKick : public Component {
 public:
  float CameraPitchAmt = 0;
  int shots = 0;
  Vector3 offset{0, 0, 0};
};

// x = value for the whole clip (a constant pose), on the animated object itself.
inline std::shared_ptr<const AnimationClip> PoseClip(const char* name, const char* property, float value,
                                                     WrapMode mode = WrapMode::Loop, float length = 1) {
  AnimationClip c(name, length, mode);
  c.SetCurve("", property, AnimationCurve::Constant(0, length, value));
  return std::make_shared<const AnimationClip>(std::move(c));
}

// A straight ramp from `from` to `to` over `length` seconds.
inline std::shared_ptr<const AnimationClip> RampClip(const char* name, const char* path, const char* property,
                                                     float from, float to, float length = 1,
                                                     WrapMode mode = WrapMode::Once) {
  AnimationClip c(name, length, mode);
  c.SetCurve(path, property, AnimationCurve::Linear(0, from, length, to));
  return std::make_shared<const AnimationClip>(std::move(c));
}

}  // namespace engine::test
