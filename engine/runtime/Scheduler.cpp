// The routine scheduler: the part of Game that starts, resumes and stops routines.
#include <algorithm>

#include "engine/runtime/Game.h"
#include "engine/core/Log.h"
#include "engine/routine/RoutineTask.h"

namespace engine {
namespace {
// Rethrowing recovers the exception's type; anything not derived from std::exception keeps the
// text "unknown exception". The owner is named only while it still exists.
void LogFailure(const RoutineTask& t, std::exception_ptr error) {
  std::string what = "unknown exception";
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
  }
  Component* owner = t.owner.get();
  Log::Error(Str("routine ", t.name, owner ? " of " + owner->type().name + " on \"" + owner->gameObject()->path() + "\"" : "",
                 " ended by an exception: ", what));
}
}  // namespace

// Ending hands control straight to the awaiting routine. A root routine has none: the no-op handle
// returns control to the resume() call in ResumeTask, which then finds root.done() true.
std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(std::coroutine_handle<promise_type> h) noexcept {
  if (auto c = h.promise().continuation) return c;
  return std::noop_coroutine();
}

// The nested routine joins its parent's task and becomes its leaf, so the next ResumeTask
// continues it and not the parent. Returning its handle starts it at once.
std::coroutine_handle<> Routine::await_suspend(std::coroutine_handle<promise_type> parent) noexcept {
  handle_.promise().task = parent.promise().task;
  handle_.promise().continuation = parent;
  if (RoutineTask* t = parent.promise().task) t->leaf = handle_;
  return handle_;
}

// An error passes from a nested routine into the one awaiting it, level by level, until one
// catches it or the root ends with it and ResumeTask logs it.
void Routine::await_resume() {
  if (!handle_) return;
  if (RoutineTask* t = handle_.promise().task) t->leaf = {};  // the awaiting routine leads again
  if (handle_.promise().error) std::rethrow_exception(handle_.promise().error);
}

void WaitAwaiter::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
  RoutineTask* t = h.promise().task;
  if (!t) return;  // a routine never handed to the scheduler stays suspended until destroyed
  const TimeState& time = t->game->time();
  t->leaf = h;
  t->kind = kind;
  t->predicate = std::move(predicate);
  // Even a wait of zero seconds lasts until the next frame: made in frame 10, it is due from frame
  // 11.
  t->notBeforeFrame = time.frameCount + 1;
  t->notBeforeFixed = time.fixedStepCount + 1;
  if (kind == WaitKind::GameTime) t->until = (time.inFixedStep ? time.fixedTime : time.time) + seconds;
  if (kind == WaitKind::Realtime) t->until = time.unscaledTime + seconds;
}

void Game::StartRoutineTask(Component& owner, std::string_view name, Routine routine) {
  if (!routine.valid()) return;
  if (!owner.gameObject()->activeInHierarchy()) {
    Log::Warning(Str("routine ", name, " not started: \"", owner.gameObject()->path(), "\" is inactive"));
    return;
  }
  auto task = std::make_unique<RoutineTask>();
  task->game = this;
  task->owner = &owner;
  task->ownerRaw = &owner;
  task->name = std::string(name);
  task->root = routine.Release();
  task->root.promise().task = task.get();
  task->leaf = task->root;
  RoutineTask* t = task.get();
  // Listed before the first resume, so StopRoutinesOf and IsRoutineRunning find the task when the
  // routine's own body calls them. That body runs to its first wait before this method returns.
  routines_.push_back(std::move(task));
  ResumeTask(*t);
}

void Game::ResumeTask(RoutineTask& t) {
  if (t.stopped || t.finished) return;
  if (!t.owner) {
    t.stopped = true;
    return;
  }
  // The innermost awaiting routine continues; when a nested one ends it hands back.
  Routine::Handle h = t.leaf ? t.leaf : t.root;
  t.kind = WaitKind::None;
  // While this is set, StopRoutinesOf only marks the task, since a coroutine frame must not be
  // destroyed while it executes; a marked frame is destroyed below, once it has suspended.
  t.running = true;
  ++resumeDepth_;
  h.resume();
  --resumeDepth_;
  t.running = false;
  if (t.root.done()) {
    t.finished = true;
    if (t.root.promise().error) LogFailure(t, t.root.promise().error);
  }
  if (t.stopped || t.finished) {
    if (t.root) t.root.destroy();
    t.root = {};
    t.leaf = {};
  }
}

void Game::RunRoutines(WaitKind phase) {
  // Routines started during this pass lie past `n` and are left for a later one; they already ran
  // to their first wait when started.
  const std::size_t n = routines_.size();
  for (std::size_t i = 0; i < n; ++i) {
    RoutineTask& t = *routines_[i];
    if (t.stopped || t.finished || t.running) continue;
    bool due = false;
    if (phase == WaitKind::FixedStep) {
      due = t.kind == WaitKind::FixedStep && time_.fixedStepCount >= t.notBeforeFixed;
    } else if (time_.frameCount >= t.notBeforeFrame) {
      switch (t.kind) {
        case WaitKind::Frame: due = true; break;
        // The small margin keeps a wait from slipping a frame when summed frame times land just
        // under the target.
        case WaitKind::GameTime: due = time_.time + 1e-9 >= t.until; break;
        case WaitKind::Realtime: due = time_.unscaledTime + 1e-9 >= t.until; break;
        case WaitKind::Until: {
          try {
            due = !t.predicate || t.predicate();
          } catch (const std::exception& e) {
            Log::Error(Str("routine ", t.name, ": wait condition threw: ", e.what()));
            t.stopped = true;
          }
          break;
        }
        default: break;
      }
    }
    if (due) ResumeTask(t);
  }
  SweepRoutines();
}

void Game::SweepRoutines() {
  // Erasing inside a resume could free a task that a ResumeTask further up the stack still refers
  // to; a later sweep takes it.
  if (resumeDepth_ > 0) return;
  std::erase_if(routines_, [](const std::unique_ptr<RoutineTask>& t) {
    if (!t->stopped && !t->finished) return false;
    if (t->root) t->root.destroy();
    return true;
  });
}

void Game::StopRoutinesOf(Component& c, std::string_view name, bool all) {
  // The size is read anew each turn, because destructors run below may grow the list.
  for (std::size_t i = 0; i < routines_.size(); ++i) {
    RoutineTask* t = routines_[i].get();
    if (t->ownerRaw != &c || t->stopped || t->finished) continue;
    if (!all && t->name != name) continue;
    t->stopped = true;
    if (!t->running && t->root) {
      // Destroying the frame runs its locals' destructors; they may start or stop others.
      Routine::Handle h = std::exchange(t->root, {});
      t->leaf = {};
      h.destroy();
    }
  }
}

bool Game::IsRoutineRunning(const Component& owner, std::string_view name) const {
  for (const auto& t : routines_)
    if (t->ownerRaw == &owner && !t->stopped && !t->finished && t->name == name) return true;
  return false;
}

}  // namespace engine
