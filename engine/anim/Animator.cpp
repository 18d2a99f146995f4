/*
 * Runs a state machine whose states are clips held by one ClipPlayer. Play, CrossFade, Start and
 * passing transitions lead to Enter, which records the current state's name and tells the player
 * to fade to it. Conditions read the parameters by name from a flat list. Each AnimateStep first
 * builds states newly added to the field, then evaluates transitions, and ticks the player last,
 * so a state entered during a step is already advanced and sampled in that step.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime/Game.h"
#include "engine/core/Log.h"
#include "engine/reflect/Reflect.h"

namespace engine {

Animator::Animator() : player_(*this) {}

// ---------------------------------------------------------------- parameters

Animator::Parameter& Animator::Param(const std::string& name, Kind kind) {
  for (Parameter& p : params_)
    if (p.name == name) {
      // Only the kind changes; number and flag keep what they held. After SetFloat("x", 2) and
      // SetBool("x", true) the number is still 2, though conditions now look at the flag.
      p.kind = kind;
      return p;
    }
  // The returned reference lasts only until the next new parameter, since growing the vector may
  // move its elements. The setters use it at once.
  params_.push_back({name, kind, 0, false});
  return params_.back();
}

const Animator::Parameter* Animator::FindParam(const std::string& name) const {
  for (const Parameter& p : params_)
    if (p.name == name) return &p;
  return nullptr;
}

void Animator::SetFloat(const std::string& name, float value) { Param(name, Kind::Float).number = value; }
float Animator::GetFloat(const std::string& name) const {
  const Parameter* p = FindParam(name);
  return p ? p->number : 0.0f;
}
void Animator::SetInteger(const std::string& name, int value) {
  // Integers share the float slot, so they are exact up to 16777216 in magnitude; 16777217 reads
  // back as 16777216.
  Param(name, Kind::Int).number = static_cast<float>(value);
}
int Animator::GetInteger(const std::string& name) const {
  const Parameter* p = FindParam(name);
  // Drops the fraction: a parameter set to 2.7 reads as 2.
  return p ? static_cast<int>(p->number) : 0;
}
void Animator::SetBool(const std::string& name, bool value) { Param(name, Kind::Bool).flag = value; }
bool Animator::GetBool(const std::string& name) const {
  const Parameter* p = FindParam(name);
  return p && p->flag;
}
void Animator::SetTrigger(const std::string& name) { Param(name, Kind::Trigger).flag = true; }
void Animator::ResetTrigger(const std::string& name) { Param(name, Kind::Trigger).flag = false; }
bool Animator::HasParameter(const std::string& name) const { return FindParam(name) != nullptr; }

bool Animator::Holds(const AnimatorCondition& c) const {
  const Parameter* p = FindParam(c.parameter);
  // A parameter is viewed both as flag and as number, so each mode works on each kind: a true bool
  // passes Greater 0.5, and a float of 0.2 passes If. A name never set counts as false and 0,
  // which lets IfNot hold.
  const bool flag = p && (p->kind == Kind::Bool || p->kind == Kind::Trigger ? p->flag : p->number != 0);
  const float n = p ? (p->kind == Kind::Bool || p->kind == Kind::Trigger ? (p->flag ? 1.0f : 0.0f) : p->number) : 0.0f;
  switch (c.mode) {
    case ConditionMode::If:
      return flag;
    case ConditionMode::IfNot:
      return !flag;
    case ConditionMode::Greater:
      return n > c.threshold;
    case ConditionMode::Less:
      return n < c.threshold;
    case ConditionMode::Equals:
      return n == c.threshold;
    case ConditionMode::NotEqual:
      return n != c.threshold;
  }
  return false;
}

// ---------------------------------------------------------------- states

// States added to the `states` field since the last look become clip states.
void Animator::Build() {
  // Only the count is compared, so editing an entry that has already been built does not reach the
  // player.
  if (builtStates_ == states.size()) return;
  AnimationSystem& sys = game().Require<AnimationSystem>();
  for (std::size_t i = builtStates_; i < states.size(); ++i) {
    const AnimatorState& spec = states[i];
    std::shared_ptr<const AnimationClip> clip;
    if (!spec.clip.empty()) clip = sys.LoadClip(spec.clip);  // a failure is reported there
    MakeState(spec.name, clip, spec.speed);
  }
  builtStates_ = states.size();
}

void Animator::AddState(const std::string& name, std::shared_ptr<const AnimationClip> clip, float stateSpeed) {
  // Entries still waiting in the field must be built first; otherwise moving builtStates_ to the
  // new size below would skip them.
  Build();
  MakeState(name, std::move(clip), stateSpeed);
  if (std::none_of(states.begin(), states.end(), [&](const AnimatorState& st) { return st.name == name; })) {
    // Listed without a clip path, as the clip came from code. Counting the entry as built keeps
    // Build from replacing that clip with an empty one.
    states.push_back({name, {}, stateSpeed});
    builtStates_ = states.size();
  }
}

void Animator::MakeState(const std::string& name, std::shared_ptr<const AnimationClip> clip, float stateSpeed) {
  // A state without a clip, or whose clip failed to load, gets an empty one, so it can still be
  // entered and left through transitions.
  if (!clip) clip = std::make_shared<const AnimationClip>(name);
  AnimationState& s = player_.Add(clip, name);
  s.speed = stateSpeed;
  // States loop by default; a play-once clip holds its end while the state lasts.
  const WrapMode m = clip->wrapMode;
  s.wrapMode = m == WrapMode::Default ? WrapMode::Loop : (m == WrapMode::Once ? WrapMode::ClampForever : m);
}

AnimationState* Animator::clipState(const std::string& state) {
  Build();
  return player_.Find(state);
}

bool Animator::Enter(const std::string& state, float fade) {
  Build();
  AnimationState* s = player_.Find(state);
  if (!s) {
    if (std::find(warned_.begin(), warned_.end(), state) == warned_.end()) {
      warned_.push_back(state);
      Log::Warning(Str("Animator on \"", gameObject()->path(), "\": no state \"", state, "\""));
    }
    return false;
  }
  // The state may still be fading out from an earlier transition; without the stop it would carry
  // on from its old time. Entering the current state again skips this, so a running clip is not
  // rewound.
  if (current_ != state) {
    ClipPlayer::Stop(*s);  // a state is entered from its start
    current_ = state;
  }
  player_.CrossFade(*s, fade, PlayMode::StopAll);
  game().Require<AnimationSystem>().Register(*this, *this);
  return true;
}

bool Animator::Play(const std::string& state) { return Enter(state, 0); }
bool Animator::CrossFade(const std::string& state, float duration) { return Enter(state, duration); }

float Animator::currentNormalizedTime() const {
  const AnimationState* s = player_.Find(current_);
  return s ? s->normalizedTime() : 0.0f;
}

void Animator::EvaluateTransitions() {
  // List order is priority: the first transition that passes wins.
  for (const AnimatorTransition& t : transitions) {
    const bool any = t.from.empty() || t.from == "Any";
    if (!any && t.from != current_) continue;
    if (any && t.to == current_) continue;  // "Any" never re-enters the state it is in
    // This runs before the tick, so it sees the time reached in the previous step.
    if (t.hasExitTime && currentNormalizedTime() < t.exitTime) continue;
    // With no conditions this is true, so such a transition fires as soon as its source state and
    // exit time allow.
    if (!std::all_of(t.conditions.begin(), t.conditions.end(), [this](const AnimatorCondition& c) { return Holds(c); }))
      continue;
    // Triggers are cleared only once everything has passed; one set too early stays set while
    // another condition or the exit time holds the transition back.
    for (const AnimatorCondition& c : t.conditions)
      for (Parameter& p : params_)
        if (p.name == c.parameter && p.kind == Kind::Trigger) p.flag = false;
    Enter(t.to, t.duration);
    return;  // one transition per pass
  }
}

// ---------------------------------------------------------------- hooks

void Animator::OnEnable() { game().Require<AnimationSystem>().Register(*this, *this); }

void Animator::Start() {
  Build();
  // A state already entered by code before Start is kept.
  if (current_.empty()) {
    const std::string first = !defaultState.empty() ? defaultState : (states.empty() ? std::string() : states[0].name);
    if (!first.empty()) Play(first);
  }
}

void Animator::AnimateStep(float dt, float unscaledDt) {
  Build();
  EvaluateTransitions();
  // Fades run on this scaled step too: at speed 0.5 a 0.1 second cross-fade takes 0.2 seconds. At
  // speed 0 clips and fades stand still while transitions are still evaluated.
  const float step = (updateMode == AnimatorUpdateMode::UnscaledTime ? unscaledDt : dt) * speed;
  player_.Tick(step, WrapMode::Default);
}

TOVAK_REGISTER(Animator, Component) {
  t.Field("states", &Animator::states);
  t.Field("transitions", &Animator::transitions);
  t.Field("defaultState", &Animator::defaultState);
  t.Field("speed", &Animator::speed);
  t.Field("updateMode", &Animator::updateMode);
  t.ReadOnly("currentState", &Animator::currentState);
  // The getters are const member functions, which methods cannot register yet.
  t.Method("SetFloat", &Animator::SetFloat);
  t.Method("SetInteger", &Animator::SetInteger);
  t.Method("SetBool", &Animator::SetBool);
  t.Method("SetTrigger", &Animator::SetTrigger);
  t.Method("ResetTrigger", &Animator::ResetTrigger);
  t.Method("Play", &Animator::Play);
  t.Method("CrossFade", &Animator::CrossFade);
}

}  // namespace engine
