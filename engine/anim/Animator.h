#pragma once
// A state machine over clips, driven by parameters: game code sets flags and numbers
// ("Walk", "Run", "Attacking", "Shoot") and reads them back; transitions whose conditions
// hold cross-fade to their state. Advanced in phase 7 like Animation.
//
// Parameters need no declaration: setting one makes it (or changes its kind); reading an
// unknown one gives false / 0. A trigger stays set until a transition uses it or it is
// reset. States loop unless their clip says otherwise; a play-once clip holds its last
// frame while its state lasts.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/AnimatorGraph.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/core/Component.h"

namespace engine {

enum class AnimatorUpdateMode { Normal, UnscaledTime };

class Animator : public Component, public Animated {
 public:
  // ---- Fields ----
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;
  std::string defaultState;  // empty: the first state
  float speed = 1;
  AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;

  Animator();

  // ---- Parameters ----
  void SetFloat(const std::string& name, float value);
  float GetFloat(const std::string& name) const;
  void SetInteger(const std::string& name, int value);
  int GetInteger(const std::string& name) const;
  void SetBool(const std::string& name, bool value);
  bool GetBool(const std::string& name) const;
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  bool HasParameter(const std::string& name) const;

  // ---- States ----
  // Enters the state at once (from its start unless it is the current one); false for
  // an unknown state (logged once per name).
  bool Play(const std::string& state);
  bool CrossFade(const std::string& state, float duration);
  const std::string& currentState() const { return current_; }
  bool IsInState(const std::string& state) const { return current_ == state; }
  // Of the current state's clip; past 1 once a looping clip has gone round.
  float currentNormalizedTime() const;
  // A state built in code (its clip may be null: no motion).
  void AddState(const std::string& name, std::shared_ptr<const AnimationClip> clip, float stateSpeed = 1);
  void AddTransition(AnimatorTransition transition) { transitions.push_back(std::move(transition)); }
  // The clip state behind a state (null when unknown).
  AnimationState* clipState(const std::string& state);

  // ---- Hooks ----
  void OnEnable() override;
  void Start() override;
  void AnimateStep(float dt, float unscaledDt) override;

 private:
  enum class Kind { Float, Int, Bool, Trigger };
  struct Parameter {
    std::string name;
    Kind kind = Kind::Float;
    float number = 0;
    bool flag = false;
  };
  Parameter& Param(const std::string& name, Kind kind);
  const Parameter* FindParam(const std::string& name) const;
  bool Holds(const AnimatorCondition& c) const;
  void Build();
  void MakeState(const std::string& name, std::shared_ptr<const AnimationClip> clip, float stateSpeed);
  void EvaluateTransitions();
  bool Enter(const std::string& state, float fade);

  ClipPlayer player_;
  std::vector<Parameter> params_;
  std::string current_;
  std::size_t builtStates_ = 0;
  std::vector<std::string> warned_;
};

}  // namespace engine

TOVAK_ENUM(engine::AnimatorUpdateMode, {engine::AnimatorUpdateMode::Normal, "Normal"},
           {engine::AnimatorUpdateMode::UnscaledTime, "UnscaledTime"});
