#pragma once
// The state behind a Tween handle (internal to engine/tween). A core knows how to show
// itself at a playback position (delay included); the TweenSystem or the sequence that
// owns it moves the position.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/tween/Ease.h"

namespace engine {

class TweenCore {
 public:
  virtual ~TweenCore() = default;

  // ---- Settings ----
  Ref<Object> target;
  bool hasTarget = false;  // a null anchor given on purpose never dies
  float duration = 0;      // of one cycle
  float delay = 0;
  Ease ease = Ease::OutQuad;
  int loops = 1;  // -1: endless
  LoopType loopType = LoopType::Restart;
  bool unscaled = false;
  bool paused = false;
  std::function<void()> onStart, onUpdate, onComplete;

  // ---- State ----
  double position = 0;   // seconds since it began, delay included
  bool started = false;  // its delay has passed (OnStart fired)
  bool killed = false;   // finished or killed: the system drops it
  bool nested = false;   // owned by a sequence, which moves it

  void SetTarget(Ref<Object> t) {
    hasTarget = t.get() != nullptr;
    target = std::move(t);
  }
  bool endless() const { return loops < 0; }
  int cycles() const { return loops < 0 ? 1 : (loops == 0 ? 1 : loops); }
  // Delay plus every cycle; for an endless tween, delay plus one cycle.
  double fullDuration() const { return delay + static_cast<double>(duration) * cycles(); }

  // False once the anchor (or, for a sequence, any anchor inside it) is gone.
  virtual bool Alive() const { return !hasTarget || target.get() != nullptr; }
  virtual bool Anchors(const Object* o) const { return hasTarget && target.get() == o; }
  // Shows the tween at `pos` seconds (delay included). Values are captured the first time
  // the position passes the delay.
  virtual void Render(double pos) = 0;

 protected:
  // Position within the current cycle as progress in [0,1] after loops and yoyo, before
  // easing. `local` is seconds since the delay ended.
  float CycleProgress(double local) const;
};

// A value of type T between a captured start and an end, through a lerp that may overshoot.
template <typename T>
class ValueTween final : public TweenCore {
 public:
  using Lerp = T (*)(const T&, const T&, float);
  std::function<T()> getter;
  std::function<void(const T&)> setter;
  T start{};
  T end{};
  Lerp lerp = nullptr;
  bool captured = false;

  void Render(double pos) override {
    if (pos < delay && !captured) return;
    if (!captured) {
      if (getter) start = getter();
      captured = true;
    }
    const double local = pos > delay ? pos - delay : 0.0;
    if (setter) setter(lerp(start, end, EaseValue(ease, CycleProgress(local))));
  }
};

class SequenceCore final : public TweenCore {
 public:
  struct Item {
    double at = 0;
    std::shared_ptr<TweenCore> tween;  // or a callback
    std::function<void()> callback;
    double lastPos = -1;  // where the tween was last shown (skip repeats)
    bool done = false;    // its OnComplete fired since it last left its end
  };
  std::vector<Item> items;  // sorted by `at`, insertion order among equals
  double length = 0;        // of one cycle
  double lastAppendAt = 0;

  SequenceCore() { ease = Ease::Linear; }
  void Add(double at, std::shared_ptr<TweenCore> tween, std::function<void()> callback);
  bool Alive() const override;
  bool Anchors(const Object* o) const override;
  void Render(double pos) override;

 private:
  void RenderSpan(double from, double to);
  double Eased(double t) const;
  int lastCycle_ = 0;
  double lastLocal_ = -1;  // timeline time last shown; -1 before the first show
  bool begun_ = false;
};

}  // namespace engine
