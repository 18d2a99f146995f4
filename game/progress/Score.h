#pragma once
// 3D score pop-ups: when shown they face the camera, show "+score" (or a headshot text),
// top up the chosen weapon's spare ammunition and pay gold while raising the target alike.
#include <string>

#include "engine/core/Component.h"

namespace game {

class Score : public engine::Component {
 public:
  int score = 0;
  int weapon = 0;
  void OnEnable() override;

 protected:
  virtual std::string Label() const;
};

class Scoreheadshot : public Score {
 protected:
  std::string Label() const override;
};

}  // namespace game
