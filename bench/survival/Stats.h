#pragma once
// What one survival run measures: time per phase of the current frame, summed over the
// run, and the event counts. One instance per run; the bench components and the phase
// probes write into it through Current().
#include <chrono>
#include <cstdint>

namespace bench {

using Clock = std::chrono::steady_clock;

inline std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// Nanoseconds spent in each measured part of the frame.
struct PhaseTimes {
  std::int64_t navigation = 0;  // crowd update and path planning
  std::int64_t rays = 0;        // sight and shot ray queries
  std::int64_t movement = 0;    // FixedUpdate (the target's motion) and the sync of moved transforms
  std::int64_t physics = 0;     // physics steps
};

struct Counts {
  std::int64_t replans = 0;       // SetDestination calls that planned a route
  std::int64_t partialPaths = 0;  // of those, routes ending short of the slot
  std::int64_t pathFailures = 0;  // SetDestination calls refused
  std::int64_t sightRays = 0;
  std::int64_t visibleSightRays = 0;  // nothing static between the eye and the target
  std::int64_t shots = 0;
  std::int64_t boxHits = 0;  // shots that met a dynamic box (and pushed it)
};

struct RunStats {
  PhaseTimes frame;  // the frame in progress
  Counts counts;
  // Start marks of the bracketed phases (0: not open).
  std::int64_t fixedPhaseStart = 0;
  std::int64_t physicsStart = 0;
  std::int64_t syncStart = 0;
  std::int64_t navStart = 0;

  static RunStats*& Current() {
    static RunStats* current = nullptr;
    return current;
  }
};

// Adds the time from its construction to its end to one phase counter.
class ScopedPhase {
 public:
  explicit ScopedPhase(std::int64_t& into) : into_(into), start_(NowNs()) {}
  ~ScopedPhase() { into_ += NowNs() - start_; }
  ScopedPhase(const ScopedPhase&) = delete;
  ScopedPhase& operator=(const ScopedPhase&) = delete;

 private:
  std::int64_t& into_;
  std::int64_t start_;
};

}  // namespace bench
