#include "game/enemies/RemoveBody.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/reflect/Reflect.h"
#include "engine/runtime/Game.h"
#include "game/weapons/ArrowObject.h"

namespace game {

void RemoveBody::OnEnable() {
  if (started_) return;  // the clock runs from the first enable only
  started_ = true;
  startTime = engine::Time::time();
}

void RemoveBody::FixedUpdate() {
  if (removed_ || engine::Time::time() <= startTime + bodyStayTime) return;
  removed_ = true;
  // The gun and the arrows outlive the body: they would go with it as its children.
  if (engine::GameObject* gun = GunPickup.get()) gun->transform()->SetParent(nullptr);
  ArrowObject::FreeStuckArrows(*transform());
  game().Destroy(gameObject());
}

TOVAK_REGISTER(RemoveBody, engine::Component) {
  t.State("startTime", &RemoveBody::startTime);
  t.Field("bodyStayTime", &RemoveBody::bodyStayTime);
  t.Field("GunPickup", &RemoveBody::GunPickup);
}

}  // namespace game
