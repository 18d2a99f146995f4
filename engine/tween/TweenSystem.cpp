/*
 * Advances the game's top-level tweens once a frame and ends them early on request. AfterUpdate
 * hands each live core to Step, which moves its position, renders it and fires its callbacks.
 * Ending a tween here only sets killed; Compact drops such cores outside the pass, so the list is
 * not reshuffled while it is walked.
 */
#include "engine/tween/TweenSystem.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/core/Log.h"
#include "engine/tween/TweenCore.h"

namespace engine {
namespace {
// The order among systems only matters inside one phase; tweens have phase 6 to themselves.
[[maybe_unused]] const bool registered = [] {
  Game::RegisterSystem(SystemOrder::Tween, [](Game& g) { return std::make_unique<TweenSystem>(g); });
  return true;
}();
}  // namespace

TweenSystem::~TweenSystem() {
  // Handles outlive the game: mark every core finished so they read as inactive.
  for (auto& c : active_) c->killed = true;
  for (auto& c : added_) c->killed = true;
}

// A core added from a callback during the pass waits in added_, so it takes its first step next
// frame.
void TweenSystem::Add(std::shared_ptr<TweenCore> core) {
  if (stepping_)
    added_.push_back(std::move(core));
  else
    active_.push_back(std::move(core));
}

void TweenSystem::AfterUpdate(float dt, float unscaledDt) {
  Compact();
  stepping_ = true;
  const std::size_t n = active_.size();
  for (std::size_t i = 0; i < n; ++i) {
    TweenCore& c = *active_[i];
    if (c.killed || c.nested) continue;
    // Catching here keeps one failing callback from stopping the other tweens and from leaving
    // stepping_ set, which would strand new tweens in added_.
    try {
      Step(c, c.unscaled ? unscaledDt : dt);
    } catch (const std::exception& e) {
      Log::Error(Str("tween: a callback failed and the tween ended: ", e.what()));
      c.killed = true;
    } catch (...) {
      Log::Error("tween: a callback failed and the tween ended");
      c.killed = true;
    }
  }
  stepping_ = false;
  Compact();
}

void TweenSystem::Step(TweenCore& c, float dt) {
  if (!c.Alive()) {  // its anchor is gone: end without touching it
    c.killed = true;
    return;
  }
  if (c.paused) return;
  // A tween not yet started goes on even at delta 0, so one without a delay still fires OnStart
  // and shows its first value.
  if (c.started && !(dt > 0)) return;  // nothing moves at time scale 0
  if (dt > 0 && std::isfinite(dt)) c.position += dt;
  const double full = c.fullDuration();
  const bool done = !c.endless() && c.position >= full;
  // With delay 0.5, duration 1 and 2 loops, full is 2.5, so a step to 2.6 is pulled back to 2.5.
  if (done) c.position = full;
  if (c.position < c.delay) return;
  if (!c.started) {
    c.started = true;
    if (c.onStart) c.onStart();
    if (c.killed) return;
  }
  c.Render(c.position);
  if (c.killed) return;
  if (c.onUpdate) c.onUpdate();
  if (done && !c.killed) {
    // Set before OnComplete runs, so that CompleteNow, if reached from inside the callback,
    // returns at once instead of firing it again.
    c.killed = true;
    if (c.onComplete) c.onComplete();
  }
}

void TweenSystem::CompleteNow(TweenCore& c) {
  if (c.killed || c.nested) return;
  if (!c.Alive()) {
    c.killed = true;
    return;
  }
  double end = c.fullDuration();
  if (c.endless() && c.duration > 0) {
    const double local = std::max(0.0, c.position - c.delay);
    // With delay 1, duration 2 and position 6, local is 5, so the third cycle's end is taken: 1 +
    // 3 * 2 = 7.
    end = c.delay + (std::floor(local / c.duration) + 1.0) * c.duration;
  }
  c.position = end;
  try {
    if (!c.started) {
      c.started = true;
      if (c.onStart) c.onStart();
    }
    if (!c.killed) c.Render(end);
    if (c.killed) return;
    c.killed = true;
    if (c.onComplete) c.onComplete();
  } catch (const std::exception& e) {
    Log::Error(Str("tween: a callback failed while completing: ", e.what()));
    c.killed = true;
  }
}

int TweenSystem::KillTarget(const Object* target, bool complete) {
  // Anchors compares with target.get(), which is null once an anchor is gone, so a null target
  // would match those tweens.
  if (!target) return 0;
  int n = 0;
  // Copy: completing may run callbacks that make or kill tweens.
  auto all = active_;
  all.insert(all.end(), added_.begin(), added_.end());
  for (auto& c : all) {
    if (c->killed || c->nested || !c->Anchors(target)) continue;
    if (complete) CompleteNow(*c);
    c->killed = true;
    ++n;
  }
  return n;
}

int TweenSystem::KillAll(bool complete) {
  int n = 0;
  auto all = active_;
  all.insert(all.end(), added_.begin(), added_.end());
  for (auto& c : all) {
    if (c->killed || c->nested) continue;
    if (complete) CompleteNow(*c);
    c->killed = true;
    ++n;
  }
  return n;
}

bool TweenSystem::IsTweening(const Object* target) const {
  if (!target) return false;
  for (const auto* list : {&active_, &added_})
    for (const auto& c : *list)
      if (!c->killed && !c->nested && c->Anchors(target)) return true;
  return false;
}

std::size_t TweenSystem::activeCount() const {
  std::size_t n = 0;
  for (const auto* list : {&active_, &added_})
    for (const auto& c : *list)
      if (!c->killed && !c->nested) ++n;
  return n;
}

void TweenSystem::Compact() {
  // Nested cores leave the list here; the sequence's item still holds them.
  std::erase_if(active_, [](const std::shared_ptr<TweenCore>& c) { return c->killed || c->nested; });
  if (!added_.empty() && !stepping_) {
    for (auto& c : added_) active_.push_back(std::move(c));
    added_.clear();
  }
}

}  // namespace engine
