/*
 * Turns clip names into states held by a ClipPlayer and starts, stops or samples those states.
 * Name lookups first load the paths newly added to `clips`, then search the player. Calls that
 * start a state also join the animation pass, which from then on calls AnimateStep and so hands
 * each time step to the player. The pass drops a component it finds inactive, so joining has to
 * happen again on enable.
 */
#include "engine/anim/Animation.h"

#include <algorithm>

#include "engine/runtime/Game.h"
#include "engine/core/Log.h"
#include "engine/reflect/Reflect.h"

namespace engine {

Animation::Animation() : player_(*this) {}

// Passes itself twice: as the owner, whose life and active state the pass checks, and as the
// driver it steps. Register ignores a pair it already holds, so repeated calls are harmless.
void Animation::Join() { game().Require<AnimationSystem>().Register(*this, *this); }

void Animation::OnEnable() {
  Join();
  // Enabled again after its first start: play the default clip again, as on start.
  if (started() && playAutomatically && !clip.empty() && !player_.anyPlaying()) Play();
}

void Animation::Start() {
  // The anyPlaying test keeps a clip that other code started before Start from being replaced by
  // the default one.
  if (playAutomatically && !clip.empty() && !player_.anyPlaying()) Play();
}

void Animation::AnimateStep(float dt, float) { player_.Tick(dt, wrapMode); }

// Paths added to `clips` since the last look are loaded (once per game each).
void Animation::SyncClips() {
  if (clips == loadedPaths_) return;
  AnimationSystem& sys = game().Require<AnimationSystem>();
  for (const std::string& path : clips) {
    // Compares with the paths seen at the last sync, failed ones included, so a broken file is not
    // tried again here.
    if (std::find(loadedPaths_.begin(), loadedPaths_.end(), path) != loadedPaths_.end()) continue;
    // A state already using the clip's name wins, so a clip added from code is not replaced by one
    // from a file.
    if (auto c = sys.LoadClip(path); c && !player_.Find(c->name)) player_.Add(c);
  }
  loadedPaths_ = clips;
}

AnimationState* Animation::Lookup(std::string_view name) {
  SyncClips();
  if (AnimationState* s = player_.Find(name)) return s;
  // The default clip may be written as a resource path.
  if (!name.empty() && name == clip && name.find('/') != std::string_view::npos) {
    if (auto c = game().Require<AnimationSystem>().LoadClip(name)) {
      // States are keyed by clip name, not path: "Anim/DoorOpen" may hold a clip named "DoorOpen".
      // Reusing that state keeps its time and weight, where Add would replace it.
      if (AnimationState* s = player_.Find(c->name)) return s;
      return &player_.Add(c);
    }
    return nullptr;  // the load reported it
  }
  // insert reports true only the first time a name is seen, which limits the log to one line per
  // name.
  if (warned_.insert(std::string(name)).second)
    Log::Warning(Str("Animation on \"", gameObject()->path(), "\": no clip \"", name, "\""));
  return nullptr;
}

bool Animation::Play() { return !clip.empty() && Play(clip); }

bool Animation::Play(std::string_view name, PlayMode mode) {
  AnimationState* s = Lookup(name);
  if (!s) return false;
  player_.Play(*s, mode);
  Join();
  return true;
}

void Animation::CrossFade(std::string_view name, float fadeLength, PlayMode mode) {
  if (AnimationState* s = Lookup(name)) {
    player_.CrossFade(*s, fadeLength, mode);
    Join();
  }
}

void Animation::Blend(std::string_view name, float targetWeight, float fadeLength) {
  if (AnimationState* s = Lookup(name)) {
    player_.Blend(*s, targetWeight, fadeLength);
    Join();
  }
}

void Animation::Stop() { player_.StopAll(); }
void Animation::Stop(std::string_view name) {
  if (AnimationState* s = Lookup(name)) ClipPlayer::Stop(*s);
}

void Animation::Rewind() {
  // Only the time changes; a playing state stays enabled and goes on from the start.
  for (const auto& s : player_.states()) s->time = 0;
}
void Animation::Rewind(std::string_view name) {
  if (AnimationState* s = Lookup(name)) s->time = 0;
}

void Animation::Sample() { player_.Sample(wrapMode); }

bool Animation::IsPlaying(std::string_view name) {
  SyncClips();
  // Uses Find rather than Lookup, so asking about an unknown name gives false without a warning.
  const AnimationState* s = player_.Find(name);
  return s && s->enabled;
}

bool Animation::isPlaying() const { return player_.anyPlaying(); }

bool Animation::PlayByName(std::string name) { return name.empty() ? Play() : Play(name); }
void Animation::CrossFadeByName(std::string name) { CrossFade(name); }

AnimationState* Animation::state(std::string_view name) {
  SyncClips();
  return player_.Find(name);
}

AnimationState& Animation::operator[](std::string_view name) {
  if (AnimationState* s = Lookup(name)) return *s;
  // One detached state, reset on each use, so a reference taken earlier never dangles.
  static const auto empty = std::make_shared<const AnimationClip>();
  if (!detached_) detached_ = std::make_unique<AnimationState>(empty, std::string());
  *detached_ = AnimationState(empty, std::string(name));
  return *detached_;
}

AnimationState& Animation::AddClip(std::shared_ptr<const AnimationClip> c, std::string name) {
  return player_.Add(std::move(c), std::move(name));
}
AnimationState& Animation::AddClip(AnimationClip c, std::string name) {
  return AddClip(std::make_shared<const AnimationClip>(std::move(c)), std::move(name));
}
// The path stays in loadedPaths_, so SyncClips does not bring the clip back while `clips` still
// lists it.
void Animation::RemoveClip(std::string_view name) { player_.Remove(name); }
int Animation::GetClipCount() {
  SyncClips();
  return static_cast<int>(player_.states().size());
}
const std::vector<std::unique_ptr<AnimationState>>& Animation::states() {
  SyncClips();
  return player_.states();
}

TOVAK_REGISTER(Animation, Component) {
  t.Field("clips", &Animation::clips);
  t.Field("clip", &Animation::clip);
  t.Field("playAutomatically", &Animation::playAutomatically);
  t.Field("wrapMode", &Animation::wrapMode);
  t.ReadOnly("isPlaying", &Animation::isPlaying);
  // By name for messages, scenarios and UI bindings (an empty name: the default clip).
  t.Method("Play", &Animation::PlayByName);
  t.Method("CrossFade", &Animation::CrossFadeByName);
  // Stop and Rewind are overloaded; the casts pick the forms without arguments.
  t.Method("Stop", static_cast<void (Animation::*)()>(&Animation::Stop));
  t.Method("Rewind", static_cast<void (Animation::*)()>(&Animation::Rewind));
}

}  // namespace engine
