#include "game/enemies/RemoveBody.h"

#include "engine/core/GameObject.h"
#include "engine/reflect/Reflect.h"

namespace game {

void RemoveBody::OnEnable() {}
void RemoveBody::FixedUpdate() {}

TOVAK_REGISTER(RemoveBody, engine::Component) {
  t.State("startTime", &RemoveBody::startTime);
  t.Field("bodyStayTime", &RemoveBody::bodyStayTime);
  t.Field("GunPickup", &RemoveBody::GunPickup);
}

}  // namespace game
