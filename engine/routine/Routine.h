#pragma once
// Timed sequences on C++20 coroutines. A component member function returning Routine
// may co_await Wait(s), WaitRealtime(s), NextFrame(), NextFixedStep(), WaitUntil(pred)
// or another Routine. Component::StartRoutine runs it at once up to its first wait; the
// game resumes it in the frame phase its wait belongs to (see Game::Frame).
#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

struct RoutineTask;

enum class WaitKind { None, GameTime, Realtime, Frame, FixedStep, Until };

class Routine {
 public:
  struct promise_type {
    RoutineTask* task = nullptr;
    std::coroutine_handle<> continuation;  // the routine awaiting this one, if any
    std::exception_ptr error;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  ~Routine() { Reset(); }

  bool valid() const { return static_cast<bool>(handle_); }
  // Hands the coroutine frame over (to the scheduler).
  Handle Release() { return std::exchange(handle_, {}); }

  // Awaiting a routine runs it as a nested step of the awaiting one.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> parent) noexcept;
  void await_resume();

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

// A wait on one of the scheduler's clocks; awaited only inside a Routine.
struct WaitAwaiter {
  WaitKind kind = WaitKind::Frame;
  double seconds = 0;
  std::function<bool()> predicate;

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h);
  void await_resume() const noexcept {}
};

// Game time: freezes at time scale 0 and stretches in slow motion.
inline WaitAwaiter Wait(double seconds) { return {WaitKind::GameTime, seconds, {}}; }
// Unscaled real time.
inline WaitAwaiter WaitRealtime(double seconds) { return {WaitKind::Realtime, seconds, {}}; }
// The next frame's routine phase.
inline WaitAwaiter NextFrame() { return {WaitKind::Frame, 0, {}}; }
// After the next fixed step (and its physics).
inline WaitAwaiter NextFixedStep() { return {WaitKind::FixedStep, 0, {}}; }
// Checked once a frame in the routine phase, from the next frame on.
inline WaitAwaiter WaitUntil(std::function<bool()> predicate) {
  return {WaitKind::Until, 0, std::move(predicate)};
}

}  // namespace engine
