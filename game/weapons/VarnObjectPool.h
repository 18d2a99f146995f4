#pragma once
// The level's object pool: one registry entry per pool index, each a circle of copies of a
// template made on the pool's first frame. Projectiles, shells, bullet marks and the
// temporary sound objects (index 0) come from here instead of being created per shot.
// Copies are handed out in a circle whether or not their last user is done with them.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/reflect/Reflect.h"

namespace engine {
class Collider;
class GameObject;
class Transform;
}  // namespace engine

namespace game {

// One pool index: the template, how many copies, and the circle of copies.
struct MultiDimensionalPool {
  engine::Ref<engine::GameObject> prefab;
  int poolSize = 0;
  int nextActive = 0;
  bool ignorePlayerCollision = false;
  std::vector<engine::Ref<engine::GameObject>> pooledObjs;
};

class VarnObjectPool : public engine::Component {
 public:
  // The pool of the running level (set when the pool is created; null once it is gone).
  static inline engine::Ref<VarnObjectPool> instance;
  // The pool of the running level: `instance`, or the first pool of the current game when
  // `instance` belongs to a level that is gone.
  static VarnObjectPool* Instance();

  std::vector<MultiDimensionalPool> objRegistry;
  engine::Ref<engine::Collider> FPSWalkerCapsule;
  engine::Ref<engine::Transform> myTransform;

  void Awake() override;
  // First frame: the copies of every entry.
  void Start() override;

  // The next copy of pool `objRegIndex`, activated at the given pose; null when the index
  // is unknown or the pool has no copy left.
  // Virtual so that tests can hand out objects of their own.
  virtual engine::GameObject* SpawnPooledObj(int objRegIndex, engine::Vector3 spawnPosition, engine::Quaternion spawnRotation);
  // Gives a copy back: it goes under the pool, inactive.
  void RecyclePooledObj(int objRegIndex, engine::GameObject* obj);

 private:
  void FindPlayerCollider();
  void FillPools();
  engine::GameObject* MakeCopy(MultiDimensionalPool& entry);
  bool filled_ = false;
};

}  // namespace game

namespace engine {
// Registry entries are written in content as maps: {"prefab": "Prefabs/effects/BulletMark",
// "poolSize": 12, "ignorePlayerCollision": true}.
template <>
struct ValueTraits<game::MultiDimensionalPool> {
  static Value To(const game::MultiDimensionalPool& p);
  static std::string From(const Value& v, game::MultiDimensionalPool& out, const ResolveContext& ctx);
  static std::string name() { return "MultiDimensionalPool"; }
};
}  // namespace engine
