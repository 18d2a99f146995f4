#pragma once
// One step of a scripted route: when the player stands in it, its character walks to
// `movePosition`, says a line, and the next step appears.
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Collider;
class Transform;
}  // namespace engine

namespace game {

class AI;

class MoveTrigger : public engine::Component {
 public:
  engine::Ref<AI> npcToMove;
  engine::Ref<engine::Transform> movePosition;
  bool runToGoal = false;
  bool moved = false, rotated = false;
  engine::Ref<MoveTrigger> nextMoveTrigger;
  bool isStartingTrigger = false;
  std::vector<engine::AudioClipRef> followSnds;
  float followVol = 1;

  void Start() override;
  void Update() override;
  void OnTriggerStay(engine::Collider& other) override;

 private:
  engine::Ref<engine::Transform> player_;
  bool shownByRoute_ = false;  // the previous step showed this one: it stays shown
};

}  // namespace game
