#pragma once
// One pooled debris piece: a small physics cube that shrinks to nothing over its lifetime
// and then goes back to the pool (inactive).
#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace game {

class DebrisPiece : public engine::Component {
 public:
  float lifetime = 1.4f;
  float age = 0;
  engine::Vector3 startScale{0.2f, 0.2f, 0.2f};

  void Update() override;
};

}  // namespace game
