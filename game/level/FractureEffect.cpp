/*
 * Reads size, colour and centre from the prop once, then gives each piece a random start point,
 * rotation and outward speed and passes it to the game's DebrisPool. The component keeps no state
 * of its own between calls.
 */
#include "game/level/FractureEffect.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime/Game.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/MeshRenderer.h"
#include "game/level/DebrisPool.h"

namespace game {

using engine::Vector3;

void FractureEffect::Explode() {
  DebrisPool& pool = DebrisPool::Of(game());
  engine::Transform* t = transform();
  const Vector3 extent = glm::abs(t->lossyScale());
  // The thinnest side sets the size, so a flat prop does not throw oversized chunks. A board
  // scaled 2 × 1 × 0.1 gives 0.1 × 0.3 = 0.03, which the clamp raises to 0.05.
  const float smallest = std::max(0.05f, std::min({extent.x, extent.y, extent.z}));
  const float size = std::clamp(smallest * pieceScale, 0.05f, 0.5f);
  auto* renderer = GetComponent<engine::MeshRenderer>();
  const engine::Color color = renderer ? renderer->color() : engine::Color(0.6f, 0.6f, 0.6f, 1);
  const Vector3 center = t->position();
  for (int i = 0; i < pieces; ++i) {
    // Somewhere inside the prop's box, thrown outward from its centre and a little up.
    const Vector3 local(engine::Random::Range(-0.4f, 0.4f), engine::Random::Range(-0.4f, 0.4f),
                        engine::Random::Range(-0.4f, 0.4f));
    const Vector3 at = t->TransformPoint(local);
    Vector3 out = engine::Normalized(at - center + Vector3(0, 0.3f, 0));
    // A point exactly 0.3 below the centre cancels the lift; without this fallback the piece would
    // get no speed.
    if (engine::SqrMagnitude(out) == 0) out = Vector3(0, 1, 0);
    pool.Spawn(at, engine::Random::rotation(), size, color, out * spread * engine::Random::Range(0.6f, 1.0f),
               lifetime);
  }
}

TOVAK_REGISTER(FractureEffect, engine::Component) {
  t.Field("pieces", &FractureEffect::pieces);
  t.Field("pieceScale", &FractureEffect::pieceScale);
  t.Field("spread", &FractureEffect::spread);
  t.Field("lifetime", &FractureEffect::lifetime);
  t.Method("Explode", &FractureEffect::Explode);
}

}  // namespace game
