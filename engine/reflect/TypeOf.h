/*
 * Builds one TypeInfo per component class, reading the factory and the hook flags off the class at
 * compile time. MutableTypeOf hands out the record for further filling in, and TypeOf gives the
 * same record read-only.
 */
#pragma once
// TypeOf<T>(): the runtime type of a component class, created on first use. Unregistered
// classes get one too (named after the C++ type), so AddComponent<T> works for any T.
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "engine/core/Component.h"
#include "engine/reflect/TypeInfo.h"

namespace engine {

std::string DemangleTypeName(const char* mangled);

template <typename T>
TypeInfo& MutableTypeOf() {
  // The static is initialised once, on the first call for T, and the record is never deleted, so
  // its address stays valid until the program ends.
  static TypeInfo* info = [] {
    auto* t = new TypeInfo;
    t->cppType = &typeid(T);
    t->name = DemangleTypeName(typeid(T).name());
    // Otherwise create stays empty, so test it before calling.
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
      t->create = [] { return std::unique_ptr<Component>(new T()); };
    using Base = void (Component::*)();
    // A pointer to an inherited member keeps the class that declared it. Camera declares no
    // Update, so &Camera::Update is a void (Component::*)() and the flag is false; a class with
    // its own Update yields a different type and true.
    t->hasUpdate = !std::is_same_v<decltype(&T::Update), Base>;
    t->hasFixedUpdate = !std::is_same_v<decltype(&T::FixedUpdate), Base>;
    t->hasLateUpdate = !std::is_same_v<decltype(&T::LateUpdate), Base>;
    t->hasOnGUI = !std::is_same_v<decltype(&T::OnGUI), Base>;
    using TriggerHook = void (Component::*)(Collider&);
    using CollisionHook = void (Component::*)(const Collision&);
    t->hasContactHooks = !std::is_same_v<decltype(&T::OnTriggerEnter), TriggerHook> ||
                         !std::is_same_v<decltype(&T::OnTriggerStay), TriggerHook> ||
                         !std::is_same_v<decltype(&T::OnTriggerExit), TriggerHook> ||
                         !std::is_same_v<decltype(&T::OnCollisionEnter), CollisionHook> ||
                         !std::is_same_v<decltype(&T::OnCollisionStay), CollisionHook> ||
                         !std::is_same_v<decltype(&T::OnCollisionExit), CollisionHook>;
    // Component must be left out: asking for its own record here would re-enter the static's
    // initialiser.
    if constexpr (!std::is_same_v<T, Component>) t->base = &MutableTypeOf<Component>();
    return t;
  }();
  return *info;
}

template <typename T>
const TypeInfo& TypeOf() {
  return MutableTypeOf<T>();
}

}  // namespace engine
