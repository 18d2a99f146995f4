// What an enemy knows: sight, hearing, the lean and the behind test.
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/enemies/AI.h"
#include "game/player/FPSRigidBodyWalker.h"

namespace game {

void AI::CanSeeTarget() {}

float AI::PlayerCapsuleHeight() const { return 0; }

void AI::TargetPlayer() {
  target = playerTransform;
  targetEyeHeight = 0.25f * PlayerCapsuleHeight();
}

}  // namespace game
