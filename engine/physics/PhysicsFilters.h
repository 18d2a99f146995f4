#pragma once
// The pair rules of the physics world: the layer matrix and ignored pairs (CollidersMayTouch),
// the fixed rules of Bullet object pairs (ObjectsMayPair), and the Bullet hooks that apply
// them to the broadphase, the dispatcher and the children of compounds. Internal to the
// physics module (it pulls in Bullet).
#include <cstdint>
#include <memory>
#include <utility>

#include "engine/physics/BulletUtil.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

class Collider;

// The key of IgnoreCollision's pairs: the object handles of both colliders, low first.
std::pair<std::uint64_t, std::uint64_t> PairKey(const Collider& a, const Collider& b);
std::uint64_t HandleKey(const Collider& c);

// A dispatcher that consults the world's rules each step, so that ignores and layer changes
// apply to pairs that already exist (their stale contacts are then neither solved nor
// reported).
std::unique_ptr<btCollisionDispatcher> MakeFilteringDispatcher(btCollisionConfiguration* config,
                                                               PhysicsWorld::Impl* impl);
// The broadphase filter: pairs ObjectsMayPair rejects never reach the narrow phase.
std::unique_ptr<btOverlapFilterCallback> MakePairFilter(PhysicsWorld::Impl* impl);

}  // namespace engine
