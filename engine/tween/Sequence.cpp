/*
 * Builds a timeline by editing the SequenceCore behind the handle. Appending works from the core's
 * current length, while Join reads the start time that the last Append or Insert stored, so the
 * order of calls decides the layout. A handle without a sequence core makes the editing calls do
 * nothing, and they still return *this for chaining.
 */
#include "engine/tween/Sequence.h"

#include "engine/runtime/Game.h"
#include "engine/core/Log.h"
#include "engine/tween/TweenCore.h"
#include "engine/tween/TweenSystem.h"

namespace engine {
namespace {

SequenceCore* AsSequence(const std::shared_ptr<TweenCore>& c) { return dynamic_cast<SequenceCore*>(c.get()); }

// A tween can sit in one place only, and a sequence not inside itself.
bool Adoptable(SequenceCore* seq, const std::shared_ptr<TweenCore>& child) {
  if (!seq || !child) return false;
  if (child->killed || child->nested || child.get() == seq) {
    Log::Warning("Sequence: that tween has ended or already belongs to a sequence; not added");
    return false;
  }
  return true;
}

}  // namespace

Sequence Sequence::Create(Ref<Object> target) {
  auto core = std::make_shared<SequenceCore>();
  core->SetTarget(std::move(target));
  Game::Current().Require<TweenSystem>().Add(core);
  return Sequence(core);
}

Sequence& Sequence::Append(Tween tween) {
  auto c = core();
  auto child = tween.core();
  if (SequenceCore* s = AsSequence(c); Adoptable(s, child)) {
    // The old end is this tween's start, so it is stored before Add can move the end. With length
    // 2, the tween starts at 2 and so does a following Join.
    s->lastAppendAt = s->length;
    s->Add(s->length, child, {});
  }
  return *this;
}

Sequence& Sequence::Join(Tween tween) {
  auto c = core();
  auto child = tween.core();
  if (SequenceCore* s = AsSequence(c); Adoptable(s, child)) s->Add(s->lastAppendAt, child, {});
  return *this;
}

Sequence& Sequence::Insert(float time, Tween tween) {
  auto c = core();
  auto child = tween.core();
  if (SequenceCore* s = AsSequence(c); Adoptable(s, child)) {
    s->lastAppendAt = time;
    s->Add(time, child, {});
  }
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  // Zero, negative and NaN are ignored. lastAppendAt stays as it was, so a Join after an interval
  // still lines up with the tween before the gap.
  if (SequenceCore* s = AsSequence(core()); s && seconds > 0) {
    s->length += seconds;
    s->duration = static_cast<float>(s->length);
  }
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
  if (SequenceCore* s = AsSequence(core()); s && callback) s->Add(s->length, nullptr, std::move(callback));
  return *this;
}

Sequence& Sequence::InsertCallback(float time, std::function<void()> callback) {
  if (SequenceCore* s = AsSequence(core()); s && callback) s->Add(time, nullptr, std::move(callback));
  return *this;
}

}  // namespace engine
