/*
 * Reads animator states, conditions and transitions from map values. Each From pairs member names
 * with readers that fill a fresh local struct, lets ReadAnimatorMembers run them, checks the one
 * required member, and moves the result out only on success. Errors travel as strings, and an
 * empty string means success.
 */
#include "engine/anim/AnimatorGraph.h"

namespace engine {

std::string ReadAnimatorMembers(
    const Value& v, const char* what,
    const std::vector<std::pair<const char*, std::function<std::string(const Value&)>>>& members) {
  // Goes through the map rather than the member table, so a member that is left out keeps its
  // default: a transition without "duration" fades over 0.1 seconds. The first error ends the
  // read.
  if (!v.isMap()) return ExpectedError(what, v);
  for (const auto& [key, value] : v.asMap()) {
    bool known = false;
    for (const auto& [name, read] : members) {
      if (key != name) continue;
      known = true;
      std::string err = read(value);
      // Each level puts its key in front, so an error inside a nested value shows where it lies.
      if (!err.empty()) return key + ": " + err;
    }
    if (!known) return "unknown member \"" + key + "\" of " + what;
  }
  return {};
}

namespace {
// The reader holds references to the field and the context, so it must be used before the calling
// From returns.
template <typename T>
std::function<std::string(const Value&)> Into(T& field, const ResolveContext& ctx) {
  return [&field, &ctx](const Value& v) { return ValueTraits<T>::From(v, field, ctx); };
}
}  // namespace

std::string ValueTraits<AnimatorState>::From(const Value& v, AnimatorState& out, const ResolveContext& ctx) {
  AnimatorState s;
  std::string err =
      ReadAnimatorMembers(v, "an animator state",
                          {{"name", Into(s.name, ctx)}, {"clip", Into(s.clip, ctx)}, {"speed", Into(s.speed, ctx)}});
  if (err.empty() && s.name.empty()) err = "an animator state needs a \"name\"";
  // On an error the caller's value stays as it was.
  if (err.empty()) out = std::move(s);
  return err;
}

std::string ValueTraits<AnimatorCondition>::From(const Value& v, AnimatorCondition& out, const ResolveContext& ctx) {
  AnimatorCondition c;
  std::string err = ReadAnimatorMembers(
      v, "a condition",
      {{"parameter", Into(c.parameter, ctx)}, {"mode", Into(c.mode, ctx)}, {"threshold", Into(c.threshold, ctx)}});
  if (err.empty() && c.parameter.empty()) err = "a condition needs a \"parameter\"";
  if (err.empty()) out = std::move(c);
  return err;
}

std::string ValueTraits<AnimatorTransition>::From(const Value& v, AnimatorTransition& out, const ResolveContext& ctx) {
  AnimatorTransition t;
  std::string err = ReadAnimatorMembers(v, "a transition",
                                        {{"from", Into(t.from, ctx)},
                                         {"to", Into(t.to, ctx)},
                                         {"conditions", Into(t.conditions, ctx)},
                                         {"duration", Into(t.duration, ctx)},
                                         {"hasExitTime", Into(t.hasExitTime, ctx)},
                                         {"exitTime", Into(t.exitTime, ctx)}});
  // A missing "from" is accepted, because empty already means any state.
  if (err.empty() && t.to.empty()) err = "a transition needs a \"to\"";
  if (err.empty()) out = std::move(t);
  return err;
}

}  // namespace engine
