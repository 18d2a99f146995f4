#pragma once
// One hit as every damage source describes it: a ray, a swing, an arrow, a blast or an
// enemy's shot. The receivers (props, the apple, the player, enemy parts) take it whole.
#include "engine/math/Math.h"

namespace engine {
class Rigidbody;
class Transform;
}  // namespace engine

namespace game {

class FPSPlayer;

enum class HitKind { Bullet, Pellet, Melee, Blast, Arrow, EnemyShot };

struct Hit {
  float amount = 0;                        // damage
  engine::Vector3 point{0, 0, 0};          // where it struck
  engine::Vector3 normal{0, 1, 0};         // surface normal there
  engine::Vector3 direction{0, 0, 1};      // attack direction
  engine::Vector3 attackerPosition{0, 0, 0};  // the camera for the player's hits, the blast centre
  engine::Transform* attacker = nullptr;   // the weapon, arrow, prop or enemy; none for a mine (valid for the call)
  engine::Rigidbody* body = nullptr;       // the struck body part's body, when known
  HitKind kind = HitKind::Bullet;
  float force = 0;                         // body force handed to the receiver
  bool melee = false;                      // an enemy's blow rather than its shot
  FPSPlayer* player = nullptr;             // the player whose weapon it was: credited with the hit

  // The player's own weapons and arrows (enemies turn on him, kills pay in survival).
  bool byPlayer() const { return kind == HitKind::Bullet || kind == HitKind::Pellet || kind == HitKind::Melee ||
                                 kind == HitKind::Arrow; }
  bool isExplosion() const { return kind == HitKind::Blast; }
};

}  // namespace game
