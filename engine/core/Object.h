#pragma once
// Base of everything a Ref can point at (game objects and components). Each live object
// holds a slot in a global table; a slot's generation changes when its object dies, which
// is how a Ref tells in O(1) that its target is gone.
#include <cstdint>
#include <string>

namespace engine {

struct ObjectHandle {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;  // 0 never names a live object
  bool operator==(const ObjectHandle&) const = default;
};

class Object {
 public:
  Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  ObjectHandle handle() const { return handle_; }
  // True between Destroy() and the end of the frame, when the object actually goes.
  bool destroyRequested() const { return destroyRequested_; }

  static bool Alive(ObjectHandle h);

 protected:
  bool destroyRequested_ = false;
  friend class Game;

 private:
  ObjectHandle handle_;
};

}  // namespace engine
