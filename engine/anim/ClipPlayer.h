#pragma once
// The playback core shared by Animation and Animator: clip states, fades, wrap modes, and
// the weighted blend of every playing state written to its channels once per pass.
//
// Blending, per channel: layers from the highest down; the states of a layer average by
// weight, and the layer takes min(its total weight, 1) of what earlier layers left.
// Weight left over at the end keeps the channel's value from before the pass, so a state
// fading in from 0 starts from wherever the object was.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationState.h"
#include "engine/core/Ref.h"

namespace engine {

class Component;
class Transform;
struct FieldInfo;

// What Play and CrossFade stop (or fade out): the states of the same layer, or all.
enum class PlayMode { StopSameLayer, StopAll };

class ClipPlayer {
 public:
  explicit ClipPlayer(Component& owner) : owner_(&owner) {}
  ClipPlayer(const ClipPlayer&) = delete;
  ClipPlayer& operator=(const ClipPlayer&) = delete;

  // Adds a state for the clip under `name` (the clip's name when empty); a state of that
  // name already there takes the new clip and starts over, stopped.
  AnimationState& Add(std::shared_ptr<const AnimationClip> clip, std::string name = {});
  bool Remove(std::string_view name);
  AnimationState* Find(std::string_view name) const;
  const std::vector<std::unique_ptr<AnimationState>>& states() const { return states_; }

  void Play(AnimationState& s, PlayMode mode);
  // Fades `s` in to weight 1 and the others of its layer (or all) out over `fade`
  // seconds; those faded out stop. fade <= 0 is Play.
  void CrossFade(AnimationState& s, float fade, PlayMode mode);
  // Fades one state towards a weight without touching the others.
  void Blend(AnimationState& s, float targetWeight, float fade);
  static void Stop(AnimationState& s);
  void StopAll();
  bool anyPlaying() const;

  // One pass: advance time and fades by dt, sample and write the blend, then stop the
  // play-once states that reached their end. `defaultWrap` stands in when both a state
  // and its clip say Default.
  void Tick(float dt, WrapMode defaultWrap);
  // Writes the blend of the states as they stand, without advancing.
  void Sample(WrapMode defaultWrap);

 private:
  struct Channel {
    std::string path;
    AnimChannel kind = AnimChannel::Field;
    std::string component, field;
    int target = -1;            // transform channels: index into targets_
    Ref<Component> fieldOwner;  // field channels
    const FieldInfo* info = nullptr;
    bool isInt = false;
    bool resolved = false;
    bool warned = false;
    // Blend accumulators of the current pass.
    std::uint32_t epoch = 0;
    int layer = 0;
    float sumW = 0, sumWV = 0, value = 0, remaining = 1;
  };
  struct Target {
    std::string path;
    Ref<Transform> transform;
    std::uint32_t epoch = 0;
    unsigned mask = 0;     // channels written this pass (bit per AnimChannel)
    float values[9] = {};  // their results
  };

  void Advance(AnimationState& s, float dt, WrapMode defaultWrap);
  void PlaceSample(AnimationState& s, WrapMode defaultWrap);
  void Begin(AnimationState& s);
  bool NeedsBind(const AnimationState& s) const;
  void Bind(AnimationState& s);
  int ChannelFor(const CurveBinding& b);
  bool Resolve(Channel& c, const AnimationState& s);
  void Apply();
  void Write(Channel& c, float blended);

  Component* owner_;
  std::vector<std::unique_ptr<AnimationState>> states_;
  std::vector<Channel> channels_;
  std::vector<Target> targets_;
  std::vector<int> touched_;
  std::vector<int> touchedTargets_;
  std::vector<AnimationState*> active_;
  std::uint32_t epoch_ = 0;
};

}  // namespace engine

TOVAK_ENUM(engine::PlayMode, {engine::PlayMode::StopSameLayer, "StopSameLayer"},
           {engine::PlayMode::StopAll, "StopAll"});
