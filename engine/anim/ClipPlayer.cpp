/*
 * Plays clips on the object tree under an owner component and writes the blended result to
 * transforms and number fields. Binding maps each curve to a shared channel, so states that
 * animate the same thing add up in one place. A pass advances the states, sums their samples per
 * channel and layer, gathers transform results per target, and sets each target's position, angles
 * and scale as whole vectors. The epoch counter tells which channels and targets already hold data
 * of the current pass, so the others need no clearing.
 */
#include "engine/anim/ClipPlayer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/reflect/TypeInfo.h"

namespace engine {
namespace {

constexpr float kWeightEpsilon = 1e-6f;

// The state's own mode wins over the clip's, and the clip's over the caller's. The result is never
// Default, as Once is the last resort.
WrapMode Effective(const AnimationState& s, WrapMode defaultWrap) {
  if (s.wrapMode != WrapMode::Default) return s.wrapMode;
  if (s.clip().wrapMode != WrapMode::Default) return s.clip().wrapMode;
  if (defaultWrap != WrapMode::Default) return defaultWrap;
  return WrapMode::Once;
}

bool IsEuler(AnimChannel k) { return k >= AnimChannel::LocalEulerX && k <= AnimChannel::LocalEulerZ; }

// Relies on the enum order: 0 to 2 position, 3 to 5 angles, 6 to 8 scale, so 4 is the Y angle.
// Field channels must not come here.
float ReadTransform(const Transform& t, AnimChannel k) {
  const int i = static_cast<int>(k);
  if (i < 3) return t.localPosition()[i];
  if (i < 6) return t.localEulerAngles()[i - 3];
  return t.localScale()[i - 6];
}

const ResolveContext& NoContext() {
  static const ResolveContext ctx;
  return ctx;
}

}  // namespace

// ---------------------------------------------------------------- states

AnimationState& ClipPlayer::Add(std::shared_ptr<const AnimationClip> clip, std::string name) {
  if (!clip) clip = std::make_shared<const AnimationClip>();
  if (name.empty()) name = clip->name;
  // The state object is reused, so pointers to it stay valid and its speed, layer and wrap mode
  // are kept. The channel indices follow the old clip's curve order and have to go.
  if (AnimationState* s = Find(name)) {
    Stop(*s);
    s->clip_ = std::move(clip);
    s->bound_ = false;
    s->channels_.clear();
    return *s;
  }
  // States are held by pointer so that references handed out survive growth of the vector.
  states_.push_back(std::make_unique<AnimationState>(std::move(clip), std::move(name)));
  return *states_.back();
}

bool ClipPlayer::Remove(std::string_view name) {
  auto it = std::find_if(states_.begin(), states_.end(), [&](const auto& s) { return s->name == name; });
  if (it == states_.end()) return false;
  states_.erase(it);
  return true;
}

AnimationState* ClipPlayer::Find(std::string_view name) const {
  for (const auto& s : states_)
    if (s->name == name) return s.get();
  return nullptr;
}

bool ClipPlayer::anyPlaying() const {
  for (const auto& s : states_)
    if (s->enabled) return true;
  return false;
}

// Channels are shared, so one may have been marked unresolved while another state was playing; the
// state's own bound_ flag is not enough.
bool ClipPlayer::NeedsBind(const AnimationState& s) const {
  if (!s.bound_) return true;
  for (int ci : s.channels_)
    if (ci < 0 || !channels_[static_cast<std::size_t>(ci)].resolved) return true;
  return false;
}

void ClipPlayer::Begin(AnimationState& s) {
  // Targets missing or destroyed since the last bind are looked up again (an object
  // re-created under the same name is found).
  if (NeedsBind(s)) Bind(s);
  // A state already playing goes on from its present time.
  if (s.enabled) return;
  s.enabled = true;
  // A stopped clip played backward starts from its end.
  if (s.speed < 0 && s.time <= 0) s.time = s.length();
}

void ClipPlayer::Play(AnimationState& s, PlayMode mode) {
  for (const auto& o : states_)
    if (o.get() != &s && (mode == PlayMode::StopAll || o->layer == s.layer)) Stop(*o);
  Begin(s);
  // Overwrites any fade in progress; a state caught while fading out would otherwise sink on and
  // stop.
  s.weight = 1;
  s.targetWeight_ = 1;
  s.fadeRate_ = 0;
  s.stopWhenFaded_ = false;
}

void ClipPlayer::CrossFade(AnimationState& s, float fade, PlayMode mode) {
  // Written as a negation so that NaN, like zero and negative values, takes the instant path.
  if (!(fade > 0)) {
    Play(s, mode);
    return;
  }
  for (const auto& o : states_) {
    if (o.get() == &s || !(mode == PlayMode::StopAll || o->layer == s.layer)) continue;
    if (!o->enabled) continue;
    o->targetWeight_ = 0;
    // The rate brings the weight to 0 in exactly `fade` seconds: a weight of 0.6 over 0.3 seconds
    // falls by 2 per second.
    o->fadeRate_ = o->weight / fade;
    o->stopWhenFaded_ = true;
    // A state at weight 0 gets rate 0, which Advance ignores, so it would stay enabled for good
    // unless stopped here.
    if (o->fadeRate_ <= 0) Stop(*o);
  }
  // Stop leaves the weight as it was, so a stopped state may still carry 1 from its last run. This
  // must come before Begin, which sets enabled.
  if (!s.enabled) s.weight = 0;
  Begin(s);
  Blend(s, 1, fade);
}

void ClipPlayer::Blend(AnimationState& s, float targetWeight, float fade) {
  if (!s.enabled) {
    s.weight = 0;
    Begin(s);
  }
  // A state blended to 0 this way keeps running at no weight, unlike one faded out by CrossFade.
  s.stopWhenFaded_ = false;
  s.targetWeight_ = std::max(0.0f, targetWeight);
  if (!(fade > 0)) {
    s.weight = s.targetWeight_;
    s.fadeRate_ = 0;
    return;
  }
  // The rate has no sign; Advance picks the direction from the target.
  s.fadeRate_ = std::fabs(s.targetWeight_ - s.weight) / fade;
}

// Weight and binding are left alone, so playing the state again can reuse its channels.
void ClipPlayer::Stop(AnimationState& s) {
  s.enabled = false;
  s.time = 0;
  s.fadeRate_ = 0;
  s.stopWhenFaded_ = false;
  s.endsAfterSample_ = false;
}

void ClipPlayer::StopAll() {
  for (const auto& s : states_) Stop(*s);
}

// ---------------------------------------------------------------- the pass

void ClipPlayer::Tick(float dt, WrapMode defaultWrap) {
  bool any = false;
  for (const auto& s : states_) {
    if (!s->enabled) continue;
    if (!s->bound_) Bind(*s);  // enabled directly rather than played
    Advance(*s, dt, defaultWrap);
    // Checked after Advance, because a finished fade-out may just have stopped the state. With
    // none left nothing is written, and objects keep their last values.
    any = any || s->enabled;
  }
  if (!any) return;
  Apply();
  // Stopping waits until after Apply, which skips disabled states; done earlier, the end pose
  // would not be written.
  for (const auto& s : states_)
    if (s->endsAfterSample_) Stop(*s);
}

void ClipPlayer::Sample(WrapMode defaultWrap) {
  for (const auto& s : states_)
    if (s->enabled) {
      if (!s->bound_) Bind(*s);
      PlaceSample(*s, defaultWrap);
      // Sampling does not end a state, so the mark is dropped rather than left for a later Tick.
      s->endsAfterSample_ = false;
    }
  Apply();
}

void ClipPlayer::Advance(AnimationState& s, float dt, WrapMode defaultWrap) {
  if (s.fadeRate_ > 0) {
    const float step = s.fadeRate_ * dt;
    // Snaps to the target when the rest is within one step, so the weight cannot overshoot: at
    // rate 2 and dt 0.1, a weight of 0.15 goes straight to 0.
    if (std::fabs(s.targetWeight_ - s.weight) <= step) {
      s.weight = s.targetWeight_;
      s.fadeRate_ = 0;
      if (s.stopWhenFaded_ && s.weight <= 0) {
        Stop(s);
        return;
      }
    } else {
      s.weight += s.targetWeight_ > s.weight ? step : -step;
    }
  }
  // A speed or dt that is not finite leaves the time where it is; a time that is itself not finite
  // restarts at 0.
  if (std::isfinite(dt) && std::isfinite(s.speed)) s.time += dt * s.speed;
  if (!std::isfinite(s.time)) s.time = 0;
  PlaceSample(s, defaultWrap);
}

void ClipPlayer::PlaceSample(AnimationState& s, WrapMode defaultWrap) {
  const float len = s.length();
  s.endsAfterSample_ = false;
  switch (Effective(s, defaultWrap)) {
    case WrapMode::Loop:
      // Only the sample time is wrapped. The state's time keeps growing, which lets normalised
      // time pass 1.
      s.sampleTime_ = Repeat(s.time, len);
      break;
    case WrapMode::PingPong:
      s.sampleTime_ = PingPong(std::fabs(s.time), len);
      break;
    case WrapMode::ClampForever:
      s.sampleTime_ = Clamp(s.time, 0.0f, len);
      break;
    case WrapMode::Default:
    case WrapMode::Once:
      // The last frame shows the end it reached, then the state stops.
      if (s.speed >= 0 ? s.time >= len : s.time <= 0) {
        // With length 2 and speed -1, a time of -0.1 samples 0 and ends the state; with speed 1, a
        // time of 2.1 samples 2.
        s.sampleTime_ = s.speed >= 0 ? len : 0.0f;
        s.endsAfterSample_ = true;
      } else {
        s.sampleTime_ = Clamp(s.time, 0.0f, len);
      }
      break;
  }
}

void ClipPlayer::Apply() {
  ++epoch_;
  active_.clear();
  for (const auto& s : states_)
    if (s->enabled && s->weight > kWeightEpsilon && s->bound_) active_.push_back(s.get());
  if (active_.empty()) return;
  // States of one layer must lie side by side, because a change of layer is what closes the layer
  // before it. Higher layers come first to take their share first.
  if (active_.size() > 1)
    std::stable_sort(active_.begin(), active_.end(),
                     [](const AnimationState* a, const AnimationState* b) { return a->layer > b->layer; });

  // A layer's states add up; when the next layer begins, the finished one takes its share.
  const auto flush = [](Channel& c) {
    // Example: layer 1 has weight 0.25 and value 8, layer 0 weight 1 and value 4. The first adds 2
    // and leaves 0.75, the second adds 3, giving 5 with nothing left. The test also guards the
    // division below.
    if (c.sumW <= 0) return;
    const float take = std::min(c.sumW, 1.0f) * c.remaining;
    c.value += c.sumWV / c.sumW * take;
    c.remaining -= take;
    c.sumW = c.sumWV = 0;
  };

  touched_.clear();
  for (AnimationState* s : active_) {
    const auto& curves = s->clip_->curves;
    const float w = s->weight;
    // Curves and channels pair up by index.
    for (std::size_t i = 0; i < curves.size() && i < s->channels_.size(); ++i) {
      const int ci = s->channels_[i];
      if (ci < 0) continue;
      Channel& c = channels_[static_cast<std::size_t>(ci)];
      if (!c.resolved) continue;
      const float v = curves[i].curve.Evaluate(s->sampleTime_);
      if (c.epoch != epoch_) {
        c.epoch = epoch_;
        c.layer = s->layer;
        c.sumW = c.sumWV = c.value = 0;
        c.remaining = 1;
        touched_.push_back(ci);
      } else if (c.layer != s->layer) {
        flush(c);
        c.layer = s->layer;
      }
      c.sumW += w;
      c.sumWV += w * v;
    }
  }

  touchedTargets_.clear();
  for (int ci : touched_) {
    Channel& c = channels_[static_cast<std::size_t>(ci)];
    // No further layer follows to close the last one, so it is closed here.
    flush(c);
    Write(c, c.value);
  }
  for (int ti : touchedTargets_) {
    Target& t = targets_[static_cast<std::size_t>(ti)];
    Transform* tr = t.transform.get();
    if (!tr) continue;
    const unsigned m = t.mask;
    // Animated axes come from the results and the others from the transform: with only bit 1 set,
    // Y is replaced while X and Z stay.
    const auto merge = [&](unsigned shift, Vector3 current) {
      for (int a = 0; a < 3; ++a)
        if (m & (1u << (shift + a))) current[a] = t.values[shift + a];
      return current;
    };
    if (m & 0x7u) tr->SetLocalPosition(merge(0, tr->localPosition()));
    if (m & 0x38u) {
      // With all three angles animated, the current ones would be overwritten anyway and are not
      // read.
      const Vector3 e = (m & 0x38u) == 0x38u ? Vector3(0) : tr->localEulerAngles();
      tr->SetLocalEulerAngles(merge(3, e));
    }
    if (m & 0x1C0u) tr->SetLocalScale(merge(6, tr->localScale()));
  }
}

void ClipPlayer::Write(Channel& c, float blended) {
  if (c.kind == AnimChannel::Field) {
    Component* comp = c.fieldOwner.get();
    if (!comp || !c.info) {
      c.resolved = false;  // gone: looked up again on the next play
      return;
    }
    if (c.remaining > kWeightEpsilon) {
      const Value cur = c.info->get(*comp);
      // The weight no layer took goes to the value the field holds now.
      if (cur.isNumber()) blended += c.remaining * static_cast<float>(cur.asNumber());
    }
    const Value v =
        c.isInt ? Value(static_cast<std::int64_t>(RoundToInt(blended))) : Value(static_cast<double>(blended));
    std::string err = c.info->set(*comp, v, NoContext());
    // Logged once per channel, as the same failure could return on each pass.
    if (!err.empty() && !c.warned) {
      c.warned = true;
      Log::Error(Str("animation on \"", owner_->gameObject()->path(), "\": ", c.component, ".", c.field, ": ", err));
    }
    return;
  }
  Target& t = targets_[static_cast<std::size_t>(c.target)];
  Transform* tr = t.transform.get();
  if (!tr) {
    c.resolved = false;
    return;
  }
  if (c.remaining > kWeightEpsilon) {
    float cur = ReadTransform(*tr, c.kind);
    // c.value holds only the weighted share, so dividing by the weight taken gives the plain
    // angle. Example: animated 350 at half weight, read back 10. The nearest turn of 10 is 370,
    // and the blend is 175 + 185 = 360 rather than 180.
    if (IsEuler(c.kind)) {
      // Angles read back in [0, 360): take the turn nearest the animated value.
      const float animated = c.value / (1.0f - c.remaining);
      cur = animated + DeltaAngle(animated, cur);
    }
    blended += c.remaining * cur;
  }
  // The first channel to reach a target in a pass clears the old mask and queues the target; the
  // transform itself is set later in Apply.
  if (t.epoch != epoch_) {
    t.epoch = epoch_;
    t.mask = 0;
    touchedTargets_.push_back(c.target);
  }
  const int k = static_cast<int>(c.kind);
  t.mask |= 1u << k;
  t.values[k] = blended;
}

// ---------------------------------------------------------------- binding

void ClipPlayer::Bind(AnimationState& s) {
  const auto& curves = s.clip_->curves;
  // Indices found by an earlier bind are kept; only new slots start at -1.
  s.channels_.resize(curves.size(), -1);
  for (std::size_t i = 0; i < curves.size(); ++i) {
    if (s.channels_[i] < 0) s.channels_[i] = ChannelFor(curves[i]);
    // Taken after ChannelFor, which may grow channels_ and move its elements.
    Channel& c = channels_[static_cast<std::size_t>(s.channels_[i])];
    if (!c.resolved) Resolve(c, s);
  }
  // Set even if some channels did not resolve. Apply skips those, and the next Begin tries them
  // again.
  s.bound_ = true;
}

// Returns an index rather than a pointer, so it stays good as the list grows.
int ClipPlayer::ChannelFor(const CurveBinding& b) {
  for (std::size_t i = 0; i < channels_.size(); ++i) {
    const Channel& c = channels_[i];
    if (c.kind == b.channel && c.path == b.path && c.component == b.component && c.field == b.field)
      return static_cast<int>(i);
  }
  Channel c;
  c.path = b.path;
  c.kind = b.channel;
  c.component = b.component;
  c.field = b.field;
  channels_.push_back(std::move(c));
  return static_cast<int>(channels_.size() - 1);
}

bool ClipPlayer::Resolve(Channel& c, const AnimationState& s) {
  Transform* root = owner_->transform();
  Transform* at = c.path.empty() ? root : root->Find(c.path);
  const auto missing = [&](const std::string& what) {
    // Later attempts on this channel fail without another message.
    if (!c.warned) {
      c.warned = true;
      Log::Error(Str("animation on \"", owner_->gameObject()->path(), "\": clip \"", s.clip().name, "\": ", what));
    }
    return false;
  };
  if (!at) return missing(Str("no object \"", c.path, "\" under it"));
  if (c.kind == AnimChannel::Field) {
    Component* comp = at->gameObject()->GetComponent(c.component);
    if (!comp) return missing(Str("no ", c.component, " on \"", at->gameObject()->path(), "\""));
    const FieldInfo* f = comp->type().FindField(c.field);
    // Blending works on floats and Write can hand back only a float or a rounded int, so other
    // field types are refused.
    if (!f || f->readOnly || (f->typeName() != "float" && f->typeName() != "int"))
      return missing(Str(c.component, " has no writable number field \"", c.field, "\""));
    c.fieldOwner = comp;
    c.info = f;
    c.isInt = f->typeName() == "int";
  } else {
    int ti = -1;
    // Channels with the same path share one target, which is how their axes end up in a single set
    // call.
    for (std::size_t i = 0; i < targets_.size(); ++i)
      if (targets_[i].path == c.path) ti = static_cast<int>(i);
    if (ti < 0) {
      Target t;
      t.path = c.path;
      targets_.push_back(std::move(t));
      ti = static_cast<int>(targets_.size() - 1);
    }
    // Also refreshes an existing target whose object was destroyed and created again.
    targets_[static_cast<std::size_t>(ti)].transform = at;
    c.target = ti;
  }
  c.resolved = true;
  return true;
}

}  // namespace engine
