/*
 * Matches an operation string against the two JOperate names and spawns the template that belongs
 * to it; an unknown type is logged and otherwise ignored.
 */
#include "game/host/JOperateFunction.h"

#include "engine/runtime/Game.h"
#include "engine/core/Log.h"
#include "engine/reflect/Reflect.h"
#include "game/host/JOperate.h"

namespace game {
using engine::Str;
using engine::Log::Debug;

TOVAK_REGISTER(JOperateFunction, engine::Component) {
  t.Field("LBR", &JOperateFunction::LBR);
  t.Field("RP", &JOperateFunction::RP);
  t.Method("AcceptOperate", &JOperateFunction::AcceptOperate);
}

void JOperateFunction::AcceptOperate(const std::string& type) {
  Debug(Str("接收到类型", engine::Log::Escaped(type), ",请求显示"));
  if (type == JOperate::LBR) {
    Debug("福袋雨事件处理");
    Spawn(LBR);
  } else if (type == JOperate::RP) {
    Debug("随机道具事件处理");
    Spawn(RP);
  }
}

void JOperateFunction::Spawn(const engine::Ref<engine::GameObject>& prefab) {
  if (!prefab) return;
  // The copy is activated explicitly, so a template kept inactive in the scene still shows up; the
  // template itself stays as it was.
  engine::GameObject* copy = game().Instantiate(*prefab, transform());
  if (copy) copy->SetActive(true);
}

}  // namespace game
