/*
 * Runs the calls bound in content and the listeners added in code when a widget event fires, and
 * converts the bound calls to and from Values. Reading resolves and validates each entry before
 * storing it; Invoke looks the component and method up by name again, since objects can change in
 * between. A bad entry rejects the whole list with a message, whereas a failed call in Invoke is
 * logged and the remaining ones still run.
 */
#include "engine/ui/UiEvent.h"

#include <algorithm>
#include <exception>

#include "engine/runtime/Game.h"
#include "engine/core/Log.h"
#include "engine/core/Warnings.h"
#include "engine/reflect/Reflect.h"
#include "engine/ui/UiReflect.h"

namespace engine {

void UiEvent::RemoveListener(int id) {
  std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

Vector2 UiEvent::ToVector2(const Value& v) {
  Vector2 out{0, 0};
  // A non-empty string is an error; zeros are returned explicitly in case out was partly filled.
  if (!NumbersFrom(v, &out.x, 2, 2).empty()) return {0, 0};
  return out;
}

// Returns an empty string for a usable call, else the first problem found. The checks go from
// object to type, component and method, as each needs the one before.
std::string UiEvent::Validate(const UiCall& call) const {
  GameObject* go = call.target.get();
  if (!go) return "no target object";
  const TypeInfo* type = TypeRegistry::instance().Find(call.component);
  if (!type) return "unknown component type \"" + call.component + "\"";
  if (!go->GetComponent(call.component)) return "object \"" + go->path() + "\" has no " + call.component;
  const MethodInfo* m = type->FindMethod(call.method);
  if (!m) return call.component + " has no method \"" + call.method + "\"";
  if (m->arity > 1)
    return call.component + "." + call.method + " takes " + std::to_string(m->arity) +
           " arguments; a UI call passes one at most";
  if (m->arity == 0 && call.hasArgument) return call.component + "." + call.method + " takes no argument";
  // A missing argument is an error only when the event carries nothing, because otherwise Invoke
  // passes the event's own value.
  if (m->arity == 1 && !call.hasArgument && carries_ == Carries::Nothing)
    return call.component + "." + call.method + " needs an \"argument\"";
  return {};
}

TOVAK_GCC12_STRING_RESTRICT_BEGIN
void UiEvent::Invoke(const Value& value, const GameObject* owner, const char* eventName) const {
  // Named now: a call may unload the scene the widget is in.
  const std::string ownerPath = owner ? owner->path() : std::string("?");
  auto where = [&](std::size_t i) { return Str(eventName, " of \"", ownerPath, "\", call ", i + 1, ": "); };
  // Copies: a call may add listeners, rebind or destroy the widget.
  const std::vector<UiCall> bound = calls;
  const auto listeners = listeners_;
  for (std::size_t i = 0; i < bound.size(); ++i) {
    const UiCall& call = bound[i];
    // Resolved at each step rather than up front, because an earlier call may have destroyed this
    // target or removed its component.
    GameObject* go = call.target.get();
    if (!go) {
      Log::Error(where(i) + "the target object is gone");
      continue;
    }
    Component* c = go->GetComponent(call.component);
    const MethodInfo* m = c ? c->type().FindMethod(call.method) : nullptr;
    if (!m) {
      Log::Error(where(i) + (c ? call.component + " has no method \"" + call.method + "\""
                               : "\"" + go->path() + "\" has no " + call.component));
      continue;
    }
    std::vector<Value> args;
    // A fixed argument from content takes precedence over the event's value; a method without
    // parameters gets an empty list.
    if (m->arity > 0) args.push_back(call.hasArgument ? call.argument : value);
    try {
      Value ignored;
      // A method can fail by returning a message or by throwing; both are logged with the call's
      // position, and its result is dropped.
      std::string err = m->invoke(*c, args, &ignored);
      if (!err.empty()) Log::Error(where(i) + call.component + "." + call.method + ": " + err);
    } catch (const std::exception& e) {
      Log::Error(where(i) + call.component + "." + call.method + " threw: " + e.what());
    }
  }
  // Listeners run after all bound calls, and from the copy, so one removed during this Invoke
  // still gets this event.
  for (const auto& [id, fn] : listeners) {
    try {
      fn(value);
    } catch (const std::exception& e) {
      Log::Error(Str(eventName, " listener of \"", ownerPath, "\" threw: ", e.what()));
    }
  }
}
TOVAK_GCC12_STRING_RESTRICT_END

// ---- content form ----

std::string ValueTraits<UiEvent>::From(const Value& v, UiEvent& out, const ResolveContext& ctx) {
  // Null clears the bound calls but leaves listeners added in code.
  if (v.isNull()) {
    out.calls.clear();
    return {};
  }
  if (!v.isList()) return ExpectedError("a list of calls", v);
  // Entries are gathered here and moved into out only at the end, so an error in a later entry
  // leaves the previous calls untouched.
  std::vector<UiCall> calls;
  for (std::size_t i = 0; i < v.asList().size(); ++i) {
    const Value& e = v.asList()[i];
    const std::string at = "call " + std::to_string(i + 1) + ": ";
    UiCall call;
    // The map form and the list form both fill these pointers into v, so the checks below serve
    // both.
    const Value *target = nullptr, *component = nullptr, *method = nullptr, *argument = nullptr;
    if (e.isMap()) {
      for (const auto& [key, value] : e.asMap()) {
        if (key == "target")
          target = &value;
        else if (key == "component")
          component = &value;
        else if (key == "method")
          method = &value;
        else if (key == "argument")
          argument = &value;
        else
          return at + "unknown key \"" + key + "\" (keys: target, component, method, argument)";
      }
    } else if (e.isList() && (e.asList().size() == 3 || e.asList().size() == 4)) {
      target = &e.asList()[0];
      component = &e.asList()[1];
      method = &e.asList()[2];
      if (e.asList().size() == 4) argument = &e.asList()[3];
    } else {
      return at + "expected {\"target\", \"component\", \"method\"[, \"argument\"]}, got " +
             e.ToString().substr(0, 120);
    }
    if (!target) return at + "missing \"target\"";
    if (!component || !component->isString()) return at + "\"component\" must name a component type";
    if (!method || !method->isString()) return at + "\"method\" must name a method";
    GameObject* go = nullptr;
    std::string err = ResolveObjectValue(*target, ctx, go, nullptr);
    if (!err.empty()) return at + "target: " + err;
    call.target = go;
    call.component = component->asString();
    call.method = method->asString();
    if (argument) {
      call.argument = *argument;
      // The flag keeps an explicit null argument distinct from no argument.
      call.hasArgument = true;
    }
    // Validation depends on what out carries, so out must already be set up for its kind of event.
    err = out.Validate(call);
    if (!err.empty()) return at + err;
    calls.push_back(std::move(call));
  }
  out.calls = std::move(calls);
  return {};
}

// Writes the list form, with three items or four when there is an argument, which From accepts.
Value ValueTraits<UiEvent>::To(const UiEvent& e) {
  Value::List out;
  for (const UiCall& c : e.calls) {
    Value::List call{Value(c.target.get()), Value(c.component), Value(c.method)};
    if (c.hasArgument) call.push_back(c.argument);
    out.push_back(std::move(call));
  }
  return out;
}

}  // namespace engine
