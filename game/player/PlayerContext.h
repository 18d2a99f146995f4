#pragma once
// The player's parts as one small set of typed references, found once: vitals, movement,
// input, aiming, look, camera, weapon pivot and the weapon holder. Weapons, pick-ups and
// effects keep one and read the parts' fields directly.
#include <type_traits>

#include "engine/core/Ref.h"

namespace engine {
class CapsuleCollider;
class Game;
class GameObject;
}  // namespace engine

namespace game {

class CameraControl;
class FPSPlayer;
class FPSRigidBodyWalker;
class InputControl;
class Ironsights;
class PlayerWeapons;
class SmoothMouseLook;
class WeaponPivot;

struct PlayerContext {
  engine::Ref<engine::GameObject> player;
  engine::Ref<engine::CapsuleCollider> capsule;
  engine::Ref<FPSPlayer> vitals;
  engine::Ref<FPSRigidBodyWalker> movement;
  engine::Ref<InputControl> input;
  engine::Ref<Ironsights> aiming;
  engine::Ref<CameraControl> camera;
  engine::Ref<SmoothMouseLook> look;
  engine::Ref<WeaponPivot> pivot;
  engine::Ref<PlayerWeapons> holder;

  // The player of the game: the main camera's controller names him (else the object tagged
  // "Player"); each part is taken from him, else from anywhere in the scene.
  static PlayerContext Find(engine::Game& game);
  // The parts of a given player object (null: only the scene search).
  static PlayerContext Of(engine::Game& game, engine::GameObject* player);
};

// A part's field, or `fallback` while the part is missing (a weapon outside a player, a
// scene without a look component): the value a standing, healthy, first-person player gives.
template <typename P, typename F>
F Read(const engine::Ref<P>& part, F P::*field, std::type_identity_t<F> fallback) {
  const P* p = part.get();
  return p ? p->*field : fallback;
}
// Writes a part's field; nothing while the part is missing.
template <typename P, typename F>
void Write(const engine::Ref<P>& part, F P::*field, std::type_identity_t<F> value) {
  if (P* p = part.get()) p->*field = value;
}

}  // namespace game
