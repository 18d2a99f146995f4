#pragma once
// A clip as data: a length, a wrap mode and curves, each bound to an object relative to
// the animated one and a channel on it: a transform channel or a reflected number field
// of one of its components (written through the field's setter).
//
// JSON resource (content/resources/Anim/DoorOpen.json):
//   {"name": "DoorOpen", "length": 1.2, "wrapMode": "Once",
//    "curves": [
//      {"path": "Hinge", "property": "localEulerAngles.y", "tangents": "smooth",
//       "keys": [[0, 0], [1.2, 95]]},
//      {"path": "", "component": "CameraKick", "field": "CameraPitchAmt",
//       "keys": [{"time": 0, "value": 0, "outTangent": 8}, {"time": 0.5, "value": 2}]}]}
// `name` defaults to the file name, `length` to the last key, `path` to "" (the animated
// object itself), `tangents` (linear, smooth, flat, constant) to linear. A key is
// [time, value] or {time, value[, inTangent, outTangent]}; given tangents win.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationCurve.h"
#include "engine/reflect/Reflect.h"

namespace engine {

// What a clip does past its end. Default: the animation's own wrap mode decides.
enum class WrapMode { Default, Once, Loop, PingPong, ClampForever };

// What a curve drives. Transform channels are local; Field is a component's number field.
enum class AnimChannel {
  LocalPositionX,
  LocalPositionY,
  LocalPositionZ,
  LocalEulerX,
  LocalEulerY,
  LocalEulerZ,
  LocalScaleX,
  LocalScaleY,
  LocalScaleZ,
  Field,
};

struct CurveBinding {
  std::string path;  // relative to the animated object; "" is the object itself
  AnimChannel channel = AnimChannel::LocalPositionX;
  std::string component;  // Field only: registered type name
  std::string field;      // Field only: field name
  AnimationCurve curve;
};

class AnimationClip {
 public:
  std::string name;
  float length = 0;  // seconds
  WrapMode wrapMode = WrapMode::Default;
  std::vector<CurveBinding> curves;

  AnimationClip() = default;
  explicit AnimationClip(std::string clipName, float clipLength = 0, WrapMode mode = WrapMode::Default)
      : name(std::move(clipName)), length(clipLength), wrapMode(mode) {}

  // A transform channel by its property name ("localPosition.x", "localEulerAngles.y",
  // "localScale.z"). False (and a log line) for an unknown name. Grows `length` to the
  // curve's last key.
  bool SetCurve(std::string path, std::string_view property, AnimationCurve curve);
  // A number field of a component on the object at `path`.
  void SetFieldCurve(std::string path, std::string component, std::string field, AnimationCurve curve);

  // Builds a clip from its JSON; nullopt with the reason in *error (which names
  // `source` and the curve) when the data is wrong.
  static std::optional<AnimationClip> FromJson(const Value& json, const std::string& source, std::string* error);

  static std::optional<AnimChannel> ChannelByName(std::string_view property);
  static const char* ChannelName(AnimChannel channel);
};

}  // namespace engine

TOVAK_ENUM(engine::WrapMode, {engine::WrapMode::Default, "Default"}, {engine::WrapMode::Once, "Once"},
           {engine::WrapMode::Loop, "Loop"}, {engine::WrapMode::PingPong, "PingPong"},
           {engine::WrapMode::ClampForever, "ClampForever"});
