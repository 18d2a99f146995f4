#include "engine/tween/TweenCore.h"

#include <algorithm>
#include <cmath>

namespace engine {

float TweenCore::CycleProgress(double local) const {
  if (!(duration > 0)) return 1.0f;
  const double d = duration;
  // A cycle owns its end instant: landing exactly on a boundary shows the cycle's end.
  double k = local > 0 ? std::ceil(local / d) - 1 : 0;
  double t;
  if (!endless() && k >= cycles()) {
    k = cycles() - 1;
    t = d;
  } else {
    t = local - k * d;
  }
  if (loopType == LoopType::Yoyo && std::fmod(k, 2.0) == 1.0) t = d - t;
  return static_cast<float>(std::clamp(t / d, 0.0, 1.0));
}

// ---------------------------------------------------------------- sequences

void SequenceCore::Add(double at, std::shared_ptr<TweenCore> tween, std::function<void()> callback) {
  if (!(at >= 0)) at = 0;
  Item item;
  item.at = at;
  if (tween) {
    tween->nested = true;
    if (tween->loops < 0) tween->loops = 1;  // an endless child would never let the sequence end
    length = std::max(length, at + tween->fullDuration());
  } else {
    length = std::max(length, at);
  }
  item.tween = std::move(tween);
  item.callback = std::move(callback);
  auto pos = std::upper_bound(items.begin(), items.end(), at, [](double a, const Item& i) { return a < i.at; });
  items.insert(pos, std::move(item));
  duration = static_cast<float>(length);
}

bool SequenceCore::Alive() const {
  if (!TweenCore::Alive()) return false;
  for (const Item& i : items)
    if (i.tween && !i.tween->Alive()) return false;
  return true;
}

bool SequenceCore::Anchors(const Object* o) const {
  if (TweenCore::Anchors(o)) return true;
  for (const Item& i : items)
    if (i.tween && i.tween->Anchors(o)) return true;
  return false;
}

double SequenceCore::Eased(double t) const {
  if (ease == Ease::Linear || !(length > 0)) return t;
  return std::clamp(static_cast<double>(EaseValue(ease, static_cast<float>(t / length))) * length, 0.0, length);
}

void SequenceCore::Render(double pos) {
  if (pos < delay && !begun_) return;
  begun_ = true;
  const double local = std::max(0.0, pos - delay);
  const double L = length;
  if (!(L > 0)) {
    RenderSpan(lastLocal_, 0);
    lastLocal_ = 0;
    return;
  }
  const bool yoyo = loopType == LoopType::Yoyo;
  const auto odd = [](long long c) { return c % 2 != 0; };
  long long k = local > 0 ? static_cast<long long>(std::ceil(local / L)) - 1 : 0;
  double t;
  if (!endless() && k >= cycles()) {
    k = cycles() - 1;
    t = L;
  } else {
    t = local - static_cast<double>(k) * L;
  }
  if (yoyo && odd(k)) t = L - t;
  t = Eased(t);

  // Cross each cycle boundary in turn so that callbacks fire and the children end every
  // cycle where they should. A frame spanning a great many cycles skips the middle ones.
  // The skip is even so that the direction of the cycle kept stays right.
  if (k - lastCycle_ > 4) lastCycle_ += (k - lastCycle_ - 4) / 2 * 2;
  if (lastCycle_ - k > 4) lastCycle_ -= (lastCycle_ - k - 4) / 2 * 2;
  while (lastCycle_ < k && !killed) {
    RenderSpan(lastLocal_, yoyo && odd(lastCycle_) ? 0 : L);
    ++lastCycle_;
    if (yoyo) {
      lastLocal_ = odd(lastCycle_) ? L : 0;
    } else {
      // A new cycle starts from the top: the children go back to their start, last first.
      for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (it->tween && it->lastPos > 0) {
          it->lastPos = 0;
          it->tween->Render(0);
        }
      lastLocal_ = -1;
    }
  }
  while (lastCycle_ > k && !killed) {  // shown backwards by a parent
    RenderSpan(lastLocal_, yoyo && odd(lastCycle_) ? L : 0);
    --lastCycle_;
    if (yoyo) {
      lastLocal_ = odd(lastCycle_) ? 0 : L;
    } else {
      for (Item& it : items)
        if (it.tween) {
          it.lastPos = it.tween->fullDuration();
          it.tween->Render(it.lastPos);
        }
      lastLocal_ = L;
    }
  }
  if (killed) return;
  RenderSpan(lastLocal_, t);
  lastLocal_ = t;
}

void SequenceCore::RenderSpan(double from, double to) {
  // A child's own callbacks fire as if it ran alone: start, each move, and its end
  // (again after a rewind).
  const auto show = [](Item& it, double p) {
    if (p == it.lastPos) return;
    it.lastPos = p;
    TweenCore& c = *it.tween;
    if (!c.started && p >= c.delay) {
      c.started = true;
      if (c.onStart) c.onStart();
    }
    c.Render(p);
    if (c.started && c.onUpdate) c.onUpdate();
    const bool atEnd = p >= c.fullDuration();
    if (atEnd && !it.done) {
      it.done = true;
      if (c.onComplete) c.onComplete();
    } else if (!atEnd) {
      it.done = false;
    }
  };
  if (to >= from) {
    for (std::size_t i = 0; i < items.size() && !killed; ++i) {
      Item& it = items[i];
      if (it.callback) {
        if (from < it.at && it.at <= to) {
          auto callback = it.callback;  // the callback may add to this sequence
          callback();
        }
      } else if (to >= it.at) {
        show(it, std::min(to - it.at, it.tween->fullDuration()));
      }
    }
  } else {
    for (std::size_t i = items.size(); i-- > 0 && !killed;) {
      Item& it = items[i];
      if (it.callback) {
        if (to <= it.at && it.at < from) {
          auto callback = it.callback;
          callback();
        }
      } else if (it.lastPos >= 0) {
        show(it, std::clamp(to - it.at, 0.0, it.tween->fullDuration()));
      }
    }
  }
}

}  // namespace engine
