#pragma once
// The ad mask: a view that covers the screen while the host shows an ad; it starts hidden and
// the host's "abMask" message hides it again.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
}

namespace game {

class JADMask : public engine::Component {
 public:
  engine::Ref<engine::GameObject> View;

  // First frame: the view starts hidden.
  void Start() override;
  // The host is done with its ad.
  void HideView();
};

}  // namespace game
