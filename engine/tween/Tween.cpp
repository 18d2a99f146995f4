/*
 * Creates tweens and steers them through light handles. The value factories end in Make, which
 * fills a ValueTween and registers it with the current game's TweenSystem; DelayedCall builds a
 * Sequence instead. Settings and controls fetch the core on each call and skip a null one, so a
 * chain on an empty handle does nothing. Once a tween is nested in a sequence, Pause, Play and
 * Kill on its own handle have no effect.
 */
#include "engine/tween/Tween.h"

#include <cmath>

#include "engine/runtime/Game.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TweenCore.h"
#include "engine/tween/TweenSystem.h"

namespace engine {
namespace {

// t is not clamped, because Back and Elastic eases overshoot: from 0 to 10, t = 1.1 gives 11.
template <typename T>
T LerpValue(const T& a, const T& b, float t) {
  return a + (b - a) * t;
}
// Rotations need their own function, since mixing quaternions component by component does not keep
// unit length. The unclamped form lets overshoot through here too.
Quaternion LerpRotation(const Quaternion& a, const Quaternion& b, float t) { return SlerpUnclamped(a, b, t); }

// NaN fails the first test and infinity the second; both become 0, as do negative values.
float SaneDuration(float d) { return d > 0 && std::isfinite(d) ? d : 0.0f; }

// The getter is stored and not called here, so creating a tween does not read its start value. The
// core is handed to the system only after its fields are filled in.
template <typename T>
Tween Make(Ref<Object> target, std::function<T()> getter, std::function<void(const T&)> setter, const T& end,
           float duration, typename ValueTween<T>::Lerp lerp = &LerpValue<T>) {
  auto core = std::make_shared<ValueTween<T>>();
  core->SetTarget(std::move(target));
  core->getter = std::move(getter);
  core->setter = std::move(setter);
  core->end = end;
  core->lerp = lerp;
  core->duration = SaneDuration(duration);
  Game::Current().Require<TweenSystem>().Add(core);
  return Tween(core);
}

bool CheckTransform(const Transform* t, const char* what) {
  if (t) return true;
  Log::Warning(Str("Tween::", what, ": no transform given; nothing tweens"));
  return false;
}

}  // namespace

Tween::Tween(std::shared_ptr<TweenCore> core) : core_(core) {}

Tween Tween::To(Ref<Object> target, Getter<float> getter, Setter<float> setter, float end, float duration) {
  return Make<float>(std::move(target), std::move(getter), std::move(setter), end, duration);
}
Tween Tween::To(Ref<Object> target, Getter<Vector2> getter, Setter<Vector2> setter, const Vector2& end,
                float duration) {
  return Make<Vector2>(std::move(target), std::move(getter), std::move(setter), end, duration);
}
Tween Tween::To(Ref<Object> target, Getter<Vector3> getter, Setter<Vector3> setter, const Vector3& end,
                float duration) {
  return Make<Vector3>(std::move(target), std::move(getter), std::move(setter), end, duration);
}
Tween Tween::To(Ref<Object> target, Getter<Vector4> getter, Setter<Vector4> setter, const Vector4& end,
                float duration) {
  return Make<Vector4>(std::move(target), std::move(getter), std::move(setter), end, duration);
}

// The lambdas hold the raw pointer, so t is also passed as the target: that anchors the tween to
// the object it reads and writes. Scale, Rotate and the local variants follow the same pattern.
Tween Tween::Move(Transform* t, const Vector3& end, float duration) {
  if (!CheckTransform(t, "Move")) return {};
  return Make<Vector3>(
      t, [t] { return t->position(); }, [t](const Vector3& p) { t->SetPosition(p); }, end, duration);
}
Tween Tween::MoveLocal(Transform* t, const Vector3& end, float duration) {
  if (!CheckTransform(t, "MoveLocal")) return {};
  return Make<Vector3>(
      t, [t] { return t->localPosition(); }, [t](const Vector3& p) { t->SetLocalPosition(p); }, end, duration);
}
Tween Tween::Scale(Transform* t, const Vector3& end, float duration) {
  if (!CheckTransform(t, "Scale")) return {};
  return Make<Vector3>(
      t, [t] { return t->localScale(); }, [t](const Vector3& s) { t->SetLocalScale(s); }, end, duration);
}
Tween Tween::Scale(Transform* t, float end, float duration) { return Scale(t, Vector3(end), duration); }

Tween Tween::Rotate(Transform* t, const Vector3& end, float duration, RotateMode mode) {
  if (!CheckTransform(t, "Rotate")) return {};
  // This mode blends Euler angles as plain numbers, so going from 0 to 720 on one axis makes two
  // full turns. The quaternion path below sees 720 as the same orientation as 0 and loses whole
  // turns.
  if (mode == RotateMode::FastBeyond360)
    return Make<Vector3>(
        t, [t] { return t->eulerAngles(); }, [t](const Vector3& e) { t->SetEulerAngles(e); }, end, duration);
  return Make<Quaternion>(
      t, [t] { return t->rotation(); }, [t](const Quaternion& q) { t->SetRotation(q); }, Euler(end), duration,
      &LerpRotation);
}
Tween Tween::RotateLocal(Transform* t, const Vector3& end, float duration, RotateMode mode) {
  if (!CheckTransform(t, "RotateLocal")) return {};
  if (mode == RotateMode::FastBeyond360)
    return Make<Vector3>(
        t, [t] { return t->localEulerAngles(); }, [t](const Vector3& e) { t->SetLocalEulerAngles(e); }, end, duration);
  return Make<Quaternion>(
      t, [t] { return t->localRotation(); }, [t](const Quaternion& q) { t->SetLocalRotation(q); }, Euler(end), duration,
      &LerpRotation);
}

// The wait is the sequence's own length, not a SetDelay. The interval must come first because
// AppendCallback places the callback at the current end: a delay of 2 puts it at 2, and a negative
// delay puts it at 0. The returned Tween refers to the same core as the Sequence.
Tween Tween::DelayedCall(Ref<Object> target, float delay, std::function<void()> callback) {
  Sequence s = Sequence::Create(std::move(target));
  s.AppendInterval(SaneDuration(delay)).AppendCallback(std::move(callback));
  return s;
}

int Tween::KillAll(const Object* target, bool complete) {
  // Unlike the factories, the calls here and below accept that no game is current, and then report
  // 0 or false.
  Game* g = Game::CurrentOrNull();
  return g ? g->Require<TweenSystem>().KillTarget(target, complete) : 0;
}
int Tween::KillAll(bool complete) {
  Game* g = Game::CurrentOrNull();
  return g ? g->Require<TweenSystem>().KillAll(complete) : 0;
}
bool Tween::IsTweening(const Object* target) {
  Game* g = Game::CurrentOrNull();
  return g && g->Require<TweenSystem>().IsTweening(target);
}

// ---- Settings ----
Tween& Tween::SetEase(Ease ease) {
  if (auto c = core()) c->ease = ease;
  return *this;
}
Tween& Tween::SetLoops(int loops, LoopType type) {
  if (auto c = core()) {
    // Any negative count means endless and is stored as -1, except in a nested tween, whose slot
    // must end, so it plays once. Zero also becomes 1.
    c->loops = loops < 0 ? (c->nested ? 1 : -1) : std::max(loops, 1);
    c->loopType = type;
  }
  return *this;
}
Tween& Tween::SetDelay(float seconds) {
  if (auto c = core()) c->delay = SaneDuration(seconds);
  return *this;
}
Tween& Tween::SetUpdate(bool unscaled) {
  if (auto c = core()) c->unscaled = unscaled;
  return *this;
}
Tween& Tween::SetTarget(Ref<Object> target) {
  if (auto c = core()) c->SetTarget(std::move(target));
  return *this;
}
// Each of the callback setters replaces the callback set before it, so a tween holds one of each
// kind.
Tween& Tween::OnStart(std::function<void()> callback) {
  if (auto c = core()) c->onStart = std::move(callback);
  return *this;
}
Tween& Tween::OnUpdate(std::function<void()> callback) {
  if (auto c = core()) c->onUpdate = std::move(callback);
  return *this;
}
Tween& Tween::OnComplete(std::function<void()> callback) {
  if (auto c = core()) c->onComplete = std::move(callback);
  return *this;
}

// ---- Control ----
Tween& Tween::Pause() {
  if (auto c = core(); c && !c->nested) c->paused = true;
  return *this;
}
Tween& Tween::Play() {
  if (auto c = core(); c && !c->nested) c->paused = false;
  return *this;
}
// Ending a tween only marks its core; nothing is removed from the system here. With `complete`,
// the finish runs first, while the core is not yet marked as killed, and the local `c` keeps it
// alive meanwhile. A second Kill returns early, so the finish is not repeated.
void Tween::Kill(bool complete) {
  auto c = core();
  if (!c || c->killed || c->nested) return;
  if (complete) TweenSystem::CompleteNow(*c);
  c->killed = true;
}

// ---- State ----
bool Tween::IsActive() const {
  auto c = core();
  return c && !c->killed;
}
// A tween still waiting out its delay counts as playing; only a pause or a kill changes the
// answer.
bool Tween::IsPlaying() const {
  auto c = core();
  return c && !c->killed && !c->paused;
}
float Tween::duration() const {
  auto c = core();
  return c && !c->killed ? c->duration : 0.0f;
}
float Tween::elapsed() const {
  auto c = core();
  // position counts the delay as well, so it is taken off and the result held at 0 or above. With
  // a delay of 0.5, position 0.3 gives 0 and position 2 gives 1.5.
  return c && !c->killed ? static_cast<float>(std::max(0.0, c->position - c->delay)) : 0.0f;
}

}  // namespace engine
