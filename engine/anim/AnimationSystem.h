#pragma once
// The game's animation pass (phase 7): advances every live Animation and Animator and
// writes their curves; also the per-game cache of clips loaded from resources.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/runtime/Game.h"

namespace engine {

// A component the pass drives.
class Animated {
 public:
  virtual ~Animated() = default;
  virtual void AnimateStep(float dt, float unscaledDt) = 0;
};

class AnimationSystem final : public GameSystem {
 public:
  explicit AnimationSystem(Game& game) : game_(game) {}

  void Animate(float dt) override;

  // Joins the pass until the component is no longer active and enabled (or is gone).
  void Register(Component& owner, Animated& driver);

  // A clip from a JSON resource ("Anim/DoorOpen"), loaded once per game. Null, with one
  // error naming the file, when it is missing or wrong.
  std::shared_ptr<const AnimationClip> LoadClip(std::string_view path);
  std::size_t animatedCount() const { return entries_.size(); }

 private:
  struct Entry {
    Ref<Component> owner;
    Animated* driver = nullptr;
  };
  Game& game_;
  std::vector<Entry> entries_;
  std::unordered_map<std::string, std::shared_ptr<const AnimationClip>> clips_;
};

}  // namespace engine
