#include "game/weapons/FadeOutDecals.h"

#include <algorithm>

#include "engine/runtime/Game.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/MeshRenderer.h"
#include "game/weapons/VarnObjectPool.h"

namespace game {

void FadeOutDecals::Awake() {
  myTransform = transform();
  if (!RendererComponent) RendererComponent = GetComponentInChildren<engine::MeshRenderer>(true);
  if (engine::Transform* p = transform()->parent(); p && !parentObj) {
    parentObj = p->gameObject();
    parentObjTransform = p;
  }
  decalScale_ = transform()->localScale();
}

void FadeOutDecals::InitializeDecal() {
  startTime = engine::Time::time() + static_cast<float>(markDuration);
  if (engine::MeshRenderer* r = RendererComponent.get()) tempColor = r->color();
  tempColor.w = 1;
  if (engine::MeshRenderer* r = RendererComponent.get()) r->SetColor(tempColor);
}

void FadeOutDecals::Update() {
  const float now = engine::Time::time();
  if (now <= startTime) return;
  tempColor.w = std::clamp(tempColor.w - engine::Time::deltaTime(), 0.0f, 255.0f);
  if (engine::MeshRenderer* r = RendererComponent.get()) r->SetColor(tempColor);
  if (now > startTime + static_cast<float>(markDuration)) ReturnToPool();
}

void FadeOutDecals::ReturnToPool() {
  engine::GameObject* mark = parentObj.get();
  if (!mark) {  // a decal without its mark object only hides itself
    gameObject()->SetActive(false);
    return;
  }
  if (engine::Transform* t = parentObjTransform.get()) {
    VarnObjectPool* pool = VarnObjectPool::Instance();
    engine::Transform* home = pool && pool->myTransform ? pool->myTransform.get() : nullptr;
    t->SetParent(home);
    // The mark object took the inverse scale of its last surface; back in the pool it is
    // plain again, so its next placement starts from a known size.
    t->SetLocalScale(engine::Vector3(1));
  }
  mark->SetActive(false);
}

TOVAK_REGISTER(FadeOutDecals, engine::Component) {
  t.Field("markDuration", &FadeOutDecals::markDuration);
  // Runtime state: the fade so far and what the mark finds for itself.
  t.State("startTime", &FadeOutDecals::startTime);
  t.State("RendererComponent", &FadeOutDecals::RendererComponent);
  t.State("tempColor", &FadeOutDecals::tempColor);
  t.State("parentObj", &FadeOutDecals::parentObj);
  t.State("parentObjTransform", &FadeOutDecals::parentObjTransform);
  t.State("myTransform", &FadeOutDecals::myTransform);
  t.Method("InitializeDecal", &FadeOutDecals::InitializeDecal);
}

}  // namespace game
