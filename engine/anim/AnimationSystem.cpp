#include "engine/anim/AnimationSystem.h"

#include <exception>

#include "engine/anim/AnimationClip.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/Log.h"

namespace engine {
namespace {
[[maybe_unused]] const bool registered = [] {
  Game::RegisterSystem(SystemOrder::Animation, [](Game& g) { return std::make_unique<AnimationSystem>(g); });
  // Clips live under resources/Anim/; check-content validates them as clips, not prefabs.
  ContentLibrary::RegisterResourceKind("Anim", [](const Value& json, const std::string& source) {
    std::string error;
    return AnimationClip::FromJson(json, source, &error) ? std::string() : error;
  });
  return true;
}();
}  // namespace

void AnimationSystem::Register(Component& owner, Animated& driver) {
  for (const Entry& e : entries_)
    if (e.driver == &driver && e.owner.get() == &owner) return;
  entries_.push_back({&owner, &driver});
}

void AnimationSystem::Animate(float dt) {
  const float udt = game_.time().unscaledDeltaTime;
  // Entries are dropped in place when their component is gone or asleep (it registers
  // again when enabled); one registering during the pass waits for the next one.
  const std::size_t n = entries_.size();
  std::size_t keep = 0;
  for (std::size_t i = 0; i < n; ++i) {
    Entry e = entries_[i];
    Component* c = e.owner.get();
    if (!c || !c->isActiveAndEnabled()) continue;
    try {
      e.driver->AnimateStep(dt, udt);
    } catch (const std::exception& ex) {
      Log::Error(Str("animation on \"", c->gameObject()->path(), "\" failed: ", ex.what()));
    }
    entries_[keep++] = e;
  }
  // Anything added while stepping sits after n.
  for (std::size_t i = n; i < entries_.size(); ++i) entries_[keep++] = entries_[i];
  entries_.resize(keep);
}

std::shared_ptr<const AnimationClip> AnimationSystem::LoadClip(std::string_view path) {
  std::string key(path);
  if (auto it = clips_.find(key); it != clips_.end()) return it->second;
  std::shared_ptr<const AnimationClip> clip;
  if (auto json = game_.content().LoadJsonResource(path)) {  // a missing file is reported there
    std::string err;
    if (auto c = AnimationClip::FromJson(*json, key + ".json", &err))
      clip = std::make_shared<const AnimationClip>(std::move(*c));
    else
      Log::Error(Str("animation clip ", err));
  }
  clips_[key] = clip;  // failures too: one error per file, not one per use
  return clip;
}

}  // namespace engine
