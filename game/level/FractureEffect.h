#pragma once
// The shattering of a prop: on the "Explode" message a few debris pieces in the prop's
// colour fly out of its volume, tumble with physics and shrink away. Pieces come from one
// scene-wide pool, so breaking props creates nothing after the first few.
#include "engine/core/Component.h"

namespace game {

class FractureEffect : public engine::Component {
 public:
  int pieces = 6;
  float pieceScale = 0.3f;  // edge of a piece relative to the prop's smallest extent
  float spread = 3;         // outward speed, m/s
  float lifetime = 1.4f;    // seconds until a piece is gone

  void Explode();
};

}  // namespace game
