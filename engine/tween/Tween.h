#pragma once
// Tweens: a value driven from its current reading to an end value over a duration, eased,
// delayed, looped, in scaled or unscaled time. Tweens live in their game's TweenSystem and
// advance in phase 6 of the frame (see Game::Frame); they start advancing the frame they
// are made (a tween made in Update moves in that frame's phase 6).
//
//   Tween::To(this, [this] { return alpha; }, [this](float a) { alpha = a; }, 0.0f, 0.4f)
//       .SetEase(Ease::InQuad).SetUpdate(true).OnComplete([this] { Hide(); });
//   Tween::Move(transform(), {0, 2, 0}, 1.0f).SetLoops(-1, LoopType::Yoyo);
//
// Lifetimes: every tween has a liveness anchor (`target`, usually the component or object
// it animates; null for none). Once the anchor is destroyed the tween ends quietly: no
// setter, OnUpdate or OnComplete runs again and nothing is logged. Setters and callbacks
// may therefore capture the anchor's raw pointer. (A Ref that is already dead when the
// tween is made reads as null: it makes a tween without an anchor.)
//
// A Tween value is a weak handle: copying it is cheap, and every call on a tween that
// has finished or been killed does nothing (IsActive() tells). Defaults: ease OutQuad,
// one loop, no delay, scaled time.
#include <functional>
#include <memory>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/tween/Ease.h"

namespace engine {

class Transform;
class TweenCore;

// How Rotate reaches its end: the shortest way (Fast), or by lerping the Euler angles
// as written, so (0, 720, 0) spins twice (FastBeyond360).
enum class RotateMode { Fast, FastBeyond360 };

class Tween {
 public:
  template <typename T>
  using Getter = std::function<T()>;
  template <typename T>
  using Setter = std::function<void(const T&)>;

  Tween() = default;
  // A handle on a core already added to a TweenSystem (for modules with their own kinds
  // of TweenCore).
  explicit Tween(std::shared_ptr<TweenCore> core);

  // ---- Making tweens (in the current game) ----
  // From getter()'s value, read when the tween starts (after its delay), to `end`.
  static Tween To(Ref<Object> target, Getter<float> getter, Setter<float> setter, float end, float duration);
  static Tween To(Ref<Object> target, Getter<Vector2> getter, Setter<Vector2> setter, const Vector2& end,
                  float duration);
  static Tween To(Ref<Object> target, Getter<Vector3> getter, Setter<Vector3> setter, const Vector3& end,
                  float duration);
  // Also colours (Color is Vector4).
  static Tween To(Ref<Object> target, Getter<Vector4> getter, Setter<Vector4> setter, const Vector4& end,
                  float duration);
  // A fade is a float tween (alpha of a group, intensity of a light, volume...).
  static Tween Fade(Ref<Object> target, Getter<float> getter, Setter<float> setter, float endAlpha, float duration) {
    return To(std::move(target), std::move(getter), std::move(setter), endAlpha, duration);
  }
  // Transform shortcuts; the transform is the anchor.
  static Tween Move(Transform* transform, const Vector3& endWorld, float duration);
  static Tween MoveLocal(Transform* transform, const Vector3& endLocal, float duration);
  static Tween Scale(Transform* transform, const Vector3& endLocalScale, float duration);
  static Tween Scale(Transform* transform, float endUniformScale, float duration);
  static Tween Rotate(Transform* transform, const Vector3& endWorldEuler, float duration,
                      RotateMode mode = RotateMode::Fast);
  static Tween RotateLocal(Transform* transform, const Vector3& endLocalEuler, float duration,
                           RotateMode mode = RotateMode::Fast);
  // Calls `callback` after `delay` seconds (scaled unless SetUpdate(true)), unless the
  // anchor is gone by then.
  static Tween DelayedCall(Ref<Object> target, float delay, std::function<void()> callback);

  // ---- Kill by anchor, or all (in the current game) ----
  // Tweens and sequences anchored on `target`, or holding a tween anchored on it. With
  // `complete` they jump to their end and fire OnComplete first. Returns how many ended.
  static int KillAll(const Object* target, bool complete = false);
  static int KillAll(bool complete = false);
  static bool IsTweening(const Object* target);

  // ---- Settings (chainable; take effect at once, best made before the first frame) ----
  Tween& SetEase(Ease ease);
  // loops: cycles to play; -1 plays forever (inside a sequence: once).
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  Tween& SetDelay(float seconds);
  // true: advances on unscaled time (runs while the time scale is 0).
  Tween& SetUpdate(bool unscaled);
  // Replaces the liveness anchor.
  Tween& SetTarget(Ref<Object> target);
  Tween& OnStart(std::function<void()> callback);     // once, when its delay has passed
  Tween& OnUpdate(std::function<void()> callback);    // each frame it moved, after the value is set
  Tween& OnComplete(std::function<void()> callback);  // when it reaches its end (not on Kill)

  // ---- Control (ignored for a tween nested in a sequence: control the sequence) ----
  Tween& Pause();
  Tween& Play();
  // Ends the tween where it is; with `complete`, jumps to its end and fires OnComplete.
  void Kill(bool complete = false);
  // Jumps to the end (of the current cycle, for an endless one), fires OnComplete, ends.
  void Complete() { Kill(true); }

  // ---- State ----
  bool IsActive() const;   // made and not yet finished or killed
  bool IsPlaying() const;  // active and not paused
  float duration() const;  // of one cycle, without delay; 0 when not active
  // Seconds played since the delay ended (all cycles); 0 when not active.
  float elapsed() const;

  bool operator==(const Tween& o) const { return core() == o.core(); }

 protected:
  friend class Sequence;
  friend class TweenSystem;
  std::shared_ptr<TweenCore> core() const { return core_.lock(); }
  std::weak_ptr<TweenCore> core_;
};

}  // namespace engine
