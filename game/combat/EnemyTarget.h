#pragma once
// What an enemy offers to hits. The enemy's root damage component and each body part's hit
// box implement EnemyTarget; its behaviour component implements EnemyBehaviour. The hit
// routine and the impact effects reach enemies through these types only.
namespace engine {
class Component;
}

namespace game {

struct Hit;

class EnemyTarget {
 public:
  enum class Role { Root, BodyPart };

  virtual ~EnemyTarget() = default;
  virtual Role targetRole() const = 0;
  // Whether a direct hit is taken now: a root while its behaviour is on and it is not the
  // Morvek (whose root is never damaged directly), a body part while its owner's behaviour is on.
  virtual bool TakesDirectHits() const = 0;
  // A body part of the brian kind: it reacts to hits instead of taking them.
  virtual bool brianPart() const { return false; }
  virtual void TakeHit(const Hit& hit) = 0;
  // The brian-kind reaction of a body part (slow motion, the scream); others ignore it.
  virtual void HitBrian() {}
};

class EnemyBehaviour {
 public:
  virtual ~EnemyBehaviour() = default;
  virtual engine::Component& behaviourComponent() = 0;
  // Marks the enemy as the brian kind (the caller switches its behaviour off).
  virtual void MarkBrian() = 0;
};

}  // namespace game
