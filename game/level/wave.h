#pragma once
// A mode switch for scene objects: a zombie-wave object stays only in the easy survival
// runs, a robot-wave object only in the robot ones; otherwise it switches itself off as it
// is created.
#include "engine/core/Component.h"

namespace game {

class wave : public engine::Component {
 public:
  bool robot = false;

  void Awake() override;
  // Whether the object belongs to the run the progress keys describe.
  bool Wanted() const;
};

}  // namespace game
