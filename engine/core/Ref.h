/*
 * Pairs a raw pointer with the handle its target had when the Ref was made; the accessors and
 * comparisons go through get(), so two Refs to dead targets compare equal.
 */
#pragma once
// Weak reference to a game object or component: reads as null once the target is gone.
#include <type_traits>

#include "engine/core/Object.h"

namespace engine {

template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : ptr_(target), handle_(target ? static_cast<const Object*>(target)->handle() : ObjectHandle{}) {}
  template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : Ref(other.get()) {}

  // A slot's generation moves on at death and again at reuse, so a new object at the same address
  // does not revive an old Ref.
  T* get() const { return ptr_ && Object::Alive(handle_) ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  void Reset() { *this = Ref(); }

 private:
  T* ptr_ = nullptr;
  ObjectHandle handle_;
};

}  // namespace engine
