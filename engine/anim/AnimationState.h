#pragma once
// Playback state of one clip in an Animation (or an Animator): where it is, how fast it
// goes, how much it counts in the blend. Fields may be set directly at any time; the next
// animation pass (phase 7) uses them.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"

namespace engine {

class AnimationState {
 public:
  std::string name;
  // Seconds per second; negative plays backward.
  float speed = 1;
  // Seconds into the clip. Grows past the length for looping and clamped modes (the
  // sample wraps); a play-once clip is stopped (and rewound) when it passes an end.
  float time = 0;
  // Higher layers are blended first and take the weight they have; lower ones share what
  // remains.
  int layer = 0;
  float weight = 0;
  // Default: the clip's wrap mode, then the Animation's (Once when neither says).
  WrapMode wrapMode = WrapMode::Default;
  // Playing. Setting it true plays the state as it stands.
  bool enabled = false;

  const AnimationClip& clip() const { return *clip_; }
  float length() const { return clip_->length; }
  // time / length (0 for a clip of no length); a looping clip reads past 1.
  float normalizedTime() const { return clip_->length > 0 ? time / clip_->length : 0.0f; }
  void SetNormalizedTime(float t) { time = t * clip_->length; }

  explicit AnimationState(std::shared_ptr<const AnimationClip> clip, std::string stateName)
      : name(std::move(stateName)), clip_(std::move(clip)) {}

 private:
  friend class ClipPlayer;
  std::shared_ptr<const AnimationClip> clip_;
  // Fading towards targetWeight at fadeRate weight per second (0: not fading).
  float targetWeight_ = 1;
  float fadeRate_ = 0;
  bool stopWhenFaded_ = false;
  // Set by the pass: where to sample this frame, and whether the clip ends after it.
  float sampleTime_ = 0;
  bool endsAfterSample_ = false;
  // One channel index per curve of the clip; bound on first play.
  std::vector<int> channels_;
  bool bound_ = false;
};

}  // namespace engine
