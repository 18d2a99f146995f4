#pragma once
// A timeline of tweens, intervals and callbacks that plays as one tween: it loops, eases
// (default Linear), delays and is killed as a whole. Tweens put in a sequence stop
// advancing on their own; their own delay and loops play inside their slot (an endless
// loop plays once), so set those before adding them. A sequence ends quietly when its anchor or the anchor of any tween
// in it is destroyed. Callbacks fire when playback crosses their time, also backwards in a yoyo cycle.
//
//   Sequence::Create(this)
//       .Append(Tween::Scale(transform(), 1.2f, 0.1f))
//       .Append(Tween::Scale(transform(), 1.0f, 0.1f))
//       .Join(Tween::Fade(this, getAlpha, setAlpha, 1.0f, 0.1f))
//       .AppendCallback([this] { ready = true; });
#include <functional>

#include "engine/tween/Tween.h"

namespace engine {

class Sequence : public Tween {
 public:
  Sequence() = default;
  // An empty sequence in the current game, anchored on `target` (null: none).
  static Sequence Create(Ref<Object> target = nullptr);

  // At the end of the timeline.
  Sequence& Append(Tween tween);
  // At the start of the last appended or inserted tween (plays alongside it).
  Sequence& Join(Tween tween);
  // At `time` seconds into the timeline (extends it when it ends later).
  Sequence& Insert(float time, Tween tween);
  Sequence& AppendInterval(float seconds);
  Sequence& AppendCallback(std::function<void()> callback);
  Sequence& InsertCallback(float time, std::function<void()> callback);

 private:
  explicit Sequence(std::shared_ptr<TweenCore> core) : Tween(std::move(core)) {}
};

}  // namespace engine
