#pragma once
// Host-triggered events: the host answers a request point with an operation type, and this
// component brings up the matching panel by copying its template under its own object.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
}

namespace game {

class JOperateFunction : public engine::Component {
 public:
  engine::Ref<engine::GameObject> LBR;  // template of the lucky-bag-rain event
  engine::Ref<engine::GameObject> RP;   // template of the random-props event

  void AcceptOperate(const std::string& type);

 private:
  void Spawn(const engine::Ref<engine::GameObject>& prefab);
};

}  // namespace game
