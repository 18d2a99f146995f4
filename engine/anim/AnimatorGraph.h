#pragma once
// The data of an Animator's state machine as content writes it:
//   "states": [{"name": "Idle", "clip": "Anim/Idle"}, {"name": "Shoot", "clip": "Anim/Shoot", "speed": 1.5}],
//   "transitions": [{"from": "Any", "to": "Shoot", "duration": 0.1,
//                    "conditions": [{"parameter": "Shoot", "mode": "If"}]},
//                   {"from": "Shoot", "to": "Idle", "hasExitTime": true, "exitTime": 1}]
#include <string>
#include <vector>

#include "engine/reflect/Reflect.h"

namespace engine {

struct AnimatorState {
  std::string name;
  std::string clip;  // resource path; empty: a state without motion
  float speed = 1;
};

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
  std::string parameter;
  ConditionMode mode = ConditionMode::If;
  float threshold = 0;
};

struct AnimatorTransition {
  std::string from;  // a state name; "Any" (or empty): from every other state
  std::string to;
  std::vector<AnimatorCondition> conditions;  // all must hold; triggers used are reset
  float duration = 0.1f;                      // cross-fade seconds
  bool hasExitTime = false;                   // also wait for the source's normalised time
  float exitTime = 1;
};

}  // namespace engine

TOVAK_ENUM(engine::ConditionMode, {engine::ConditionMode::If, "If"}, {engine::ConditionMode::IfNot, "IfNot"},
           {engine::ConditionMode::Greater, "Greater"}, {engine::ConditionMode::Less, "Less"},
           {engine::ConditionMode::Equals, "Equals"}, {engine::ConditionMode::NotEqual, "NotEqual"});

namespace engine {

// Reads a map member by member into fields; unknown members are errors.
std::string ReadAnimatorMembers(
    const Value& v, const char* what,
    const std::vector<std::pair<const char*, std::function<std::string(const Value&)>>>& members);

template <>
struct ValueTraits<AnimatorState> {
  static Value To(const AnimatorState& s) {
    return Value::Map{{"name", s.name}, {"clip", s.clip}, {"speed", static_cast<double>(s.speed)}};
  }
  static std::string From(const Value& v, AnimatorState& out, const ResolveContext& ctx);
  static std::string name() { return "AnimatorState"; }
};

template <>
struct ValueTraits<AnimatorCondition> {
  static Value To(const AnimatorCondition& c) {
    return Value::Map{{"parameter", c.parameter},
                      {"mode", ValueTraits<ConditionMode>::To(c.mode)},
                      {"threshold", static_cast<double>(c.threshold)}};
  }
  static std::string From(const Value& v, AnimatorCondition& out, const ResolveContext& ctx);
  static std::string name() { return "AnimatorCondition"; }
};

template <>
struct ValueTraits<AnimatorTransition> {
  static Value To(const AnimatorTransition& t) {
    return Value::Map{{"from", t.from},
                      {"to", t.to},
                      {"conditions", ValueTraits<std::vector<AnimatorCondition>>::To(t.conditions)},
                      {"duration", static_cast<double>(t.duration)},
                      {"hasExitTime", t.hasExitTime},
                      {"exitTime", static_cast<double>(t.exitTime)}};
  }
  static std::string From(const Value& v, AnimatorTransition& out, const ResolveContext& ctx);
  static std::string name() { return "AnimatorTransition"; }
};

}  // namespace engine
