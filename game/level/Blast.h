#pragma once
// The blast of a barrel or a mine: every collider within reach that nothing shields takes
// damage by its kind, and rigid bodies are pushed away.
#include "engine/math/Math.h"

namespace engine {
class Component;
}

namespace game {

struct BlastSpec {
  engine::Vector3 center{0, 0, 0};
  float reach = 7;        // colliders within this distance are hit
  float damage = 200;     // at the centre
  bool falloff = true;    // damage × (1 − distance / reach), else the full damage everywhere
  float force = 15;       // explosion force on rigid bodies
  int mask = ~0;          // what the blast reaches
  int obstructionMask = 0;  // what shields from it (0: nothing)
};

// `source` is the exploding component: its own colliders are left out and it is named as
// the attacker.
void ApplyBlast(engine::Component& source, const BlastSpec& spec);

// The damage a blast deals at a distance.
float BlastDamageAt(const BlastSpec& spec, float distance);

}  // namespace game
