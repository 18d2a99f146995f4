#pragma once
// The game's tween runner: owns every active tween and advances them in phase 6 with the
// scaled or unscaled delta each asked for.
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/runtime/Game.h"

namespace engine {

class TweenCore;

class TweenSystem final : public GameSystem {
 public:
  explicit TweenSystem(Game& game) : game_(game) {}
  ~TweenSystem() override;
  void AfterUpdate(float dt, float unscaledDt) override;

  void Add(std::shared_ptr<TweenCore> core);
  // Jumps a tween to its end (of the current cycle when endless) and fires OnComplete
  // when its anchor lives; it then ends.
  static void CompleteNow(TweenCore& core);
  int KillTarget(const Object* target, bool complete);
  int KillAll(bool complete);
  bool IsTweening(const Object* target) const;
  // Tweens not yet finished (top level: a sequence counts once).
  std::size_t activeCount() const;

 private:
  void Step(TweenCore& core, float dt);
  void Compact();

  Game& game_;
  std::vector<std::shared_ptr<TweenCore>> active_;
  std::vector<std::shared_ptr<TweenCore>> added_;  // made during a pass: join after it
  bool stepping_ = false;
};

}  // namespace engine
