/*
 * Ties a component to its game object and, through it, to the world: identity queries and messages
 * go to the owning object, while enabling and routines go to that object's world. Calls by name
 * look the method up in the component's TypeInfo and run its stored invoker. All this rests on
 * gameObject_ and type_, which GameObject::AddComponent sets only after creating the component, so
 * these calls are not for a component's constructor.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/core/Log.h"
#include "engine/reflect/Reflect.h"

namespace engine {

Component::~Component() = default;

Transform* Component::transform() const { return gameObject_->transform(); }
const std::string& Component::name() const { return gameObject_->name(); }
const std::string& Component::tag() const { return gameObject_->tag(); }
bool Component::CompareTag(std::string_view tag) const { return gameObject_->CompareTag(tag); }
Game& Component::game() const { return gameObject_->game(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // The flag is already stored here, so hooks run from this update see the new value through
  // enabled().
  gameObject_->world().UpdateLive(*this);
}

bool Component::isActiveAndEnabled() const { return enabled_ && gameObject_->activeInHierarchy(); }

void Component::SendMessage(std::string_view method, const Value& arg, bool requireReceiver) const {
  gameObject_->SendMessage(method, arg, requireReceiver);
}
void Component::SendMessageUpwards(std::string_view method, const Value& arg, bool requireReceiver) const {
  gameObject_->SendMessageUpwards(method, arg, requireReceiver);
}
void Component::BroadcastMessage(std::string_view method, const Value& arg, bool requireReceiver) const {
  gameObject_->BroadcastMessage(method, arg, requireReceiver);
}

void Component::StartRoutine(std::string_view name, Routine routine) {
  gameObject_->world().StartRoutineTask(*this, name, std::move(routine));
}

void Component::StartRoutine(std::string_view name) {
  const MethodInfo* m = type().FindMethod(name);
  // The call below passes an empty argument list, so only a routine method without parameters is
  // accepted; otherwise nothing starts.
  if (!m || !m->isRoutine || m->arity != 0) {
    Log::Error(Str("StartRoutine: ", type().name, " has no routine method ", name, " without arguments"));
    return;
  }
  Value ignored;
  m->invoke(*this, {}, &ignored);
}

void Component::StopRoutine(std::string_view name) { gameObject_->world().StopRoutinesOf(*this, name, false); }
void Component::StopAllRoutines() { gameObject_->world().StopRoutinesOf(*this); }
bool Component::IsRoutineRunning(std::string_view name) const {
  return gameObject_->world().IsRoutineRunning(*this, name);
}

bool Component::Invoke(std::string_view method, const std::vector<Value>& args, Value* result) {
  const MethodInfo* m = type().FindMethod(method);
  if (!m) {
    Log::Error(Str(type().name, " has no method ", method));
    return false;
  }
  Value ignored;
  // An empty string means success. A caller that wants no result still has the call made, with the
  // value put in a local and dropped.
  std::string err = m->invoke(*this, args, result ? result : &ignored);
  if (!err.empty()) {
    Log::Error(Str(type().name, ".", method, ": ", err));
    return false;
  }
  return true;
}

// Every component exposes `enabled`.
TOVAK_REGISTER(Component, Component) {
  t.Property("enabled", &Component::enabled, &Component::SetEnabled);
}

}  // namespace engine
