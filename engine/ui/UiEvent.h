#pragma once
// A widget event (a button's onClick, a slider's onValueChanged): calls bound in content,
// invoked through reflection, and listeners added from code.
//
// Content form, a list of calls:
//   "onClick": [{"target": {"ref": "Canvas/PausePanel"}, "component": "PauseMenu",
//                "method": "Resume"},
//               {"target": {"ref": "Game"}, "component": "Score", "method": "Add", "argument": 5}]
// A method takes no parameter or one: the call's "argument", or when it has none the
// event's own value (the toggle's isOn, the slider's value). A binding naming an unknown
// component or method, a target without that component, or an argument the method cannot
// take is a content error. Copies (Instantiate) carry the calls as
// [target, component, method(, argument)] lists so references into the copy are remapped.
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/reflect/Value.h"

namespace engine {

class GameObject;

struct UiCall {
  Ref<GameObject> target;
  std::string component;
  std::string method;
  Value argument;
  bool hasArgument = false;
};

class UiEvent {
 public:
  // The value the event passes (nothing for a click).
  enum class Carries { Nothing, Bool, Float, Vector2 };
  explicit UiEvent(Carries carries = Carries::Nothing) : carries_(carries) {}

  std::vector<UiCall> calls;

  // A listener taking nothing, or the event's value (bool, float, Vector2 or Value).
  // Returns an id for RemoveListener.
  template <typename F>
  int AddListener(F f) {
    std::function<void(const Value&)> fn;
    if constexpr (std::is_invocable_v<F>) {
      fn = [f = std::move(f)](const Value&) mutable { f(); };
    } else if constexpr (std::is_invocable_v<F, const Value&>) {
      fn = std::move(f);
    } else {
      static_assert(
          std::is_invocable_v<F, bool> || std::is_invocable_v<F, float> || std::is_invocable_v<F, engine::Vector2>,
          "a listener takes nothing, bool, float, Vector2 or Value");
      // Chosen by what the event passes at run time: bool and float convert into each other.
      fn = [f = std::move(f)](const Value& v) mutable {
        if constexpr (std::is_invocable_v<F, bool>)
          if (v.isBool()) return void(f(v.asBool()));
        if constexpr (std::is_invocable_v<F, float>)
          if (v.isNumber()) return void(f(static_cast<float>(v.asNumber())));
        if constexpr (std::is_invocable_v<F, engine::Vector2>)
          if (v.isList()) return void(f(ToVector2(v)));
      };
    }
    listeners_.emplace_back(++nextId_, std::move(fn));
    return nextId_;
  }
  void RemoveListener(int id);
  void RemoveAllListeners() { listeners_.clear(); }
  int listenerCount() const { return static_cast<int>(listeners_.size()); }
  Carries carries() const { return carries_; }

  // Runs the bound calls, then the listeners. A failing call is logged naming `owner` (the
  // widget's object) and the rest still run.
  void Invoke(const Value& value, const GameObject* owner, const char* eventName) const;

  // Checks one call against the target's type; "" when it can be made.
  std::string Validate(const UiCall& call) const;

  static Vector2 ToVector2(const Value& v);

 private:
  Carries carries_;
  std::vector<std::pair<int, std::function<void(const Value&)>>> listeners_;
  int nextId_ = 0;
};

}  // namespace engine
