#include "game/weapons/VarnObjectPool.h"

#include "engine/runtime/Game.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/player/PlayerContext.h"

namespace game {

VarnObjectPool* VarnObjectPool::Instance() {
  if (VarnObjectPool* p = instance.get()) return p;
  engine::Game* g = engine::Game::CurrentOrNull();
  VarnObjectPool* found = g ? g->FindObjectOfType<VarnObjectPool>() : nullptr;
  if (found) instance = found;
  return found;
}

void VarnObjectPool::Awake() {
  instance = this;
  myTransform = transform();
}

void VarnObjectPool::Start() {
  FindPlayerCollider();
  FillPools();
}

void VarnObjectPool::FindPlayerCollider() {
  if (FPSWalkerCapsule) return;
  engine::GameObject* player = PlayerContext::Find(game()).player.get();
  if (!player) return;
  engine::Collider* col = player->GetComponent<engine::CapsuleCollider>();
  if (!col) col = player->GetComponent<engine::Collider>();
  FPSWalkerCapsule = col;
}

engine::GameObject* VarnObjectPool::MakeCopy(MultiDimensionalPool& entry) {
  engine::GameObject* tmpl = entry.prefab.get();
  if (!tmpl) return nullptr;
  engine::Transform* parent = myTransform ? myTransform.get() : transform();
  // Inside a batch the copy is switched off before any of its hooks run, so a pooled sound
  // does not play and a pooled grenade does not light its fuse while the level loads.
  game().BeginActivationBatch();
  engine::GameObject* copy = game().Instantiate(*tmpl, parent->position(), parent->rotation(), parent);
  if (copy) copy->SetActive(false);
  game().EndActivationBatch();
  if (!copy) return nullptr;
  if (entry.ignorePlayerCollision)
    if (engine::Collider* player = FPSWalkerCapsule.get())
      for (engine::Collider* c : copy->GetComponentsInChildren<engine::Collider>(true))
        engine::Physics::IgnoreCollision(*c, *player);
  return copy;
}

void VarnObjectPool::FillPools() {
  if (filled_) return;
  filled_ = true;
  for (MultiDimensionalPool& entry : objRegistry) {
    if (!entry.prefab) continue;
    entry.pooledObjs.clear();
    entry.pooledObjs.reserve(static_cast<std::size_t>(std::max(0, entry.poolSize)));
    for (int k = 0; k < entry.poolSize; ++k)
      if (engine::GameObject* copy = MakeCopy(entry)) entry.pooledObjs.emplace_back(copy);
    entry.nextActive = 0;
  }
}

engine::GameObject* VarnObjectPool::SpawnPooledObj(int objRegIndex, engine::Vector3 spawnPosition,
                                                  engine::Quaternion spawnRotation) {
  if (!filled_) {  // a caller ahead of the pool's first frame still gets a copy
    FindPlayerCollider();
    FillPools();
  }
  if (objRegIndex < 0 || objRegIndex >= static_cast<int>(objRegistry.size())) {
    engine::Log::Warning(engine::Str("VarnObjectPool: no pool at index ", objRegIndex));
    return nullptr;
  }
  MultiDimensionalPool& entry = objRegistry[objRegIndex];
  const int n = static_cast<int>(entry.pooledObjs.size());
  if (n == 0) return nullptr;
  engine::GameObject* obj = nullptr;
  for (int tries = 0; tries < 3 && !obj; ++tries) {
    if (entry.nextActive < 0 || entry.nextActive >= n) entry.nextActive = 0;
    engine::Ref<engine::GameObject>& slot = entry.pooledObjs[entry.nextActive];
    // A copy goes when whatever it was stuck to is destroyed (a mark on a broken crate);
    // the slot gets a fresh copy so the pool does not run dry over a level.
    if (!slot) slot = MakeCopy(entry);
    obj = slot.get();
    if (!obj) entry.nextActive = (entry.nextActive + 1) % n;
  }
  if (!obj) return nullptr;
  engine::Transform* t = obj->transform();
  t->SetPosition(spawnPosition);
  t->SetRotation(spawnRotation);
  // A copy still in use is taken over: switching it off first lets it start afresh (a
  // grenade relights its fuse, a sound source stops its old clip).
  if (obj->activeSelf()) obj->SetActive(false);
  obj->SetActive(true);
  entry.nextActive = (entry.nextActive + 1) % n;
  return obj;
}

void VarnObjectPool::RecyclePooledObj(int /*objRegIndex*/, engine::GameObject* obj) {
  if (!obj) return;
  obj->transform()->SetParent(myTransform ? myTransform.get() : transform());
  obj->SetActive(false);
}

TOVAK_REGISTER(VarnObjectPool, engine::Component) {
  t.Field("objRegistry", &VarnObjectPool::objRegistry);
  t.Field("FPSWalkerCapsule", &VarnObjectPool::FPSWalkerCapsule);
  t.Field("myTransform", &VarnObjectPool::myTransform);
  t.Method("SpawnPooledObj", &VarnObjectPool::SpawnPooledObj);
  t.Method("RecyclePooledObj", &VarnObjectPool::RecyclePooledObj);
}

}  // namespace game

namespace engine {

Value ValueTraits<game::MultiDimensionalPool>::To(const game::MultiDimensionalPool& p) {
  return Value::Map{{"prefab", ValueTraits<Ref<GameObject>>::To(p.prefab)},
                    {"poolSize", ValueTraits<int>::To(p.poolSize)},
                    {"nextActive", ValueTraits<int>::To(p.nextActive)},
                    {"ignorePlayerCollision", ValueTraits<bool>::To(p.ignorePlayerCollision)},
                    {"pooledObjs", ValueTraits<std::vector<Ref<GameObject>>>::To(p.pooledObjs)}};
}

std::string ValueTraits<game::MultiDimensionalPool>::From(const Value& v, game::MultiDimensionalPool& out,
                                                           const ResolveContext& ctx) {
  if (!v.isMap()) return ExpectedError("a map (prefab, poolSize, nextActive, ignorePlayerCollision)", v);
  game::MultiDimensionalPool tmp;
  for (const auto& [key, value] : v.asMap()) {
    std::string err;
    if (key == "prefab") err = ValueTraits<Ref<GameObject>>::From(value, tmp.prefab, ctx);
    else if (key == "poolSize") err = ValueTraits<int>::From(value, tmp.poolSize, ctx);
    else if (key == "nextActive") err = ValueTraits<int>::From(value, tmp.nextActive, ctx);
    else if (key == "ignorePlayerCollision") err = ValueTraits<bool>::From(value, tmp.ignorePlayerCollision, ctx);
    else if (key == "pooledObjs") err = ValueTraits<std::vector<Ref<GameObject>>>::From(value, tmp.pooledObjs, ctx);
    else err = "unknown field \"" + key + "\"";
    if (!err.empty()) return key + ": " + err;
  }
  if (tmp.poolSize < 0) return "poolSize: must not be negative";
  out = std::move(tmp);
  return {};
}

}  // namespace engine
