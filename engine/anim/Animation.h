#pragma once
// Clip animation of an object and its children: named clip states played, cross-faded
// and blended; written in phase 7 (after tweens, before LateUpdate).
//
//   auto* a = door->AddComponent<Animation>();
//   a->clips = {"Anim/DoorOpen"};        // resource paths (content: "clips": [...])
//   a->Play("DoorOpen");
//   a->state("DoorOpen")->speed = -1;    // close: plays back from the end
//
// Unknown clip names do nothing beyond one log line per name.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/core/Component.h"

namespace engine {

class Animation : public Component, public Animated {
 public:
  // ---- Fields (content and scenarios) ----
  // Clip resources; each becomes a state named after its clip.
  std::vector<std::string> clips;
  // The default clip: a state name or a resource path. Played on start when
  // playAutomatically, and by Play().
  std::string clip;
  bool playAutomatically = true;
  // For states whose clip says Default (Once when this says Default too).
  WrapMode wrapMode = WrapMode::Default;

  Animation();

  // ---- Playing ----
  bool Play();  // the default clip
  // False when there is no such clip.
  bool Play(std::string_view name, PlayMode mode = PlayMode::StopSameLayer);
  void CrossFade(std::string_view name, float fadeLength = 0.3f, PlayMode mode = PlayMode::StopSameLayer);
  void Blend(std::string_view name, float targetWeight = 1.0f, float fadeLength = 0.3f);
  void Stop();  // every state; stopping rewinds
  void Stop(std::string_view name);
  void Rewind();
  void Rewind(std::string_view name);
  // Writes the states as they stand now, without advancing time.
  void Sample();
  bool IsPlaying(std::string_view name);
  bool isPlaying() const;
  // Reflected forms of Play(name) and CrossFade(name) (one string argument).
  bool PlayByName(std::string name);
  void CrossFadeByName(std::string name);

  // ---- States and clips ----
  // Null when there is no such clip.
  AnimationState* state(std::string_view name);
  // Never null: an unknown name gives a detached state whose changes go nowhere.
  AnimationState& operator[](std::string_view name);
  // A clip built in code (name: the clip's own when empty). Replaces a state of that name.
  AnimationState& AddClip(std::shared_ptr<const AnimationClip> clip, std::string name = {});
  AnimationState& AddClip(AnimationClip clip, std::string name = {});
  void RemoveClip(std::string_view name);
  int GetClipCount();
  const std::vector<std::unique_ptr<AnimationState>>& states();

  // ---- Hooks ----
  void OnEnable() override;
  void Start() override;
  void AnimateStep(float dt, float unscaledDt) override;

 private:
  void SyncClips();
  AnimationState* Lookup(std::string_view name);
  void Join();

  ClipPlayer player_;
  std::vector<std::string> loadedPaths_;
  std::unordered_set<std::string> warned_;
  std::unique_ptr<AnimationState> detached_;
};

}  // namespace engine
