#include "engine/core/Object.h"

#include <vector>

namespace engine {
namespace {
// Shared by every game of the process; games run on one thread at a time.
struct SlotTable {
  std::vector<std::uint32_t> generation{0};  // slot 0 is never used
  std::vector<std::uint32_t> freeSlots;
};
SlotTable& slots() {
  static SlotTable t;
  return t;
}
}  // namespace

Object::Object() {
  SlotTable& t = slots();
  std::uint32_t index;
  if (!t.freeSlots.empty()) {
    index = t.freeSlots.back();
    t.freeSlots.pop_back();
  } else {
    index = static_cast<std::uint32_t>(t.generation.size());
    t.generation.push_back(0);
  }
  std::uint32_t& gen = t.generation[index];
  gen = gen + 1 == 0 ? 1 : gen + 1;  // odd or even does not matter; 0 is reserved
  handle_ = {index, gen};
}

Object::~Object() {
  SlotTable& t = slots();
  std::uint32_t& gen = t.generation[handle_.index];
  gen = gen + 1 == 0 ? 1 : gen + 1;
  t.freeSlots.push_back(handle_.index);
}

bool Object::Alive(ObjectHandle h) {
  const SlotTable& t = slots();
  return h.generation != 0 && h.index < t.generation.size() && t.generation[h.index] == h.generation;
}

}  // namespace engine
