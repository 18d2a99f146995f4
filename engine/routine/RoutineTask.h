#pragma once
// One running routine as the scheduler sees it.
#include <cstdint>
#include <string>

#include "engine/core/Ref.h"
#include "engine/routine/Routine.h"

namespace engine {

class Component;
class Game;

struct RoutineTask {
  Game* game = nullptr;
  Ref<Component> owner;
  Component* ownerRaw = nullptr;  // identity for stop-by-owner, never dereferenced after death
  std::string name;
  Routine::Handle root;
  Routine::Handle leaf;  // the innermost routine, suspended on `kind`
  WaitKind kind = WaitKind::None;
  double until = 0;                   // GameTime / Realtime deadline
  std::uint64_t notBeforeFrame = 0;   // never resumed in the frame that suspended it
  std::uint64_t notBeforeFixed = 0;   // fixed-step counter for FixedStep waits
  std::function<bool()> predicate;
  bool running = false;   // inside resume(): a stop is deferred until it suspends
  bool stopped = false;   // stop requested or finished: removed at the next sweep
  bool finished = false;
};

}  // namespace engine
