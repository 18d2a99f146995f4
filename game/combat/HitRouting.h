#pragma once
// The one place that decides who takes a hit: by the struck object's layer and the kind of
// hit, the props, the falling apple, the player and the enemy parts it carries.
#include "game/combat/Hit.h"

namespace engine {
class GameObject;
}

namespace game {

class EnemyTarget;

struct HitResult {
  int props = 0;    // prop and apple entries that took the hit
  int characters = 0;  // enemy entries (root, body part) and the player that took it
  EnemyTarget* brianPart = nullptr;  // a brian-kind body part that was struck (it took nothing)
  int total() const { return props + characters; }
};

// The player's hits (bullet, pellet, melee, arrow):
//   layer 0   the apple, then the first of breakable, explosive and mine;
//   layer 1   a breakable prop;
//   layer 13  two independent tests: the root when it takes direct hits and the object has no
//             brian-kind part, then the body part on the same terms.
// Each entry that takes it credits `hit.player` with a hit (the hit marker).
// Blasts: layer 13 the body part, else the root; layer 11 the player; any other layer every
//   prop entry the object carries.
// Enemy shots: layers 11 and 20 the player; layer 13 a body part that is not brian-kind;
//   layer 0 the apple, then the first of breakable (broken by an enemy), explosive and mine.
HitResult ApplyHit(engine::GameObject& target, const Hit& hit);

}  // namespace game
