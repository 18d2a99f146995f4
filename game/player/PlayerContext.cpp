/*
 * Collects the player's components into one PlayerContext. Find settles who the player is and
 * hands him to Of, which looks up each part through Locate; a part found nowhere stays null.
 */
#include "game/player/PlayerContext.h"

#include "engine/runtime/Game.h"
#include "engine/core/GameObject.h"
#include "engine/physics/CapsuleCollider.h"
#include "game/player/CameraControl.h"
#include "game/player/FPSPlayer.h"
#include "game/player/FPSRigidBodyWalker.h"
#include "game/player/InputControl.h"
#include "game/player/Ironsights.h"
#include "game/player/SmoothMouseLook.h"
#include "game/player/WeaponPivot.h"
#include "game/weapons/PlayerWeapons.h"

namespace game {

namespace {
// The fallback works part by part, so a part missing on the player may come from another object in
// the scene.
template <typename T>
T* Locate(engine::Game& game, engine::GameObject* player) {
  if (player)
    if (T* c = player->GetComponent<T>()) return c;
  return game.FindObjectOfType<T>();
}
}  // namespace

PlayerContext PlayerContext::Find(engine::Game& game) {
  engine::GameObject* cam = game.mainCamera();
  CameraControl* control = cam ? cam->GetComponent<CameraControl>() : nullptr;
  if (!control) control = game.FindObjectOfType<CameraControl>();
  engine::GameObject* player = control ? control->playerObj.get() : nullptr;
  if (!player) player = game.FindWithTag("Player");
  PlayerContext ctx = Of(game, player);
  // Of may have picked a different CameraControl, so the one that named the player is put back.
  if (control) ctx.camera = control;
  return ctx;
}

PlayerContext PlayerContext::Of(engine::Game& game, engine::GameObject* p) {
  PlayerContext ctx;
  ctx.player = p;
  // The capsule has no scene fallback, because an arbitrary capsule need not belong to the player.
  ctx.capsule = p ? p->GetComponent<engine::CapsuleCollider>() : nullptr;
  ctx.vitals = Locate<FPSPlayer>(game, p);
  ctx.movement = Locate<FPSRigidBodyWalker>(game, p);
  ctx.input = Locate<InputControl>(game, p);
  ctx.aiming = Locate<Ironsights>(game, p);
  ctx.camera = Locate<CameraControl>(game, p);
  ctx.look = Locate<SmoothMouseLook>(game, p);
  ctx.pivot = Locate<WeaponPivot>(game, p);
  ctx.holder = Locate<PlayerWeapons>(game, p);
  return ctx;
}

}  // namespace game
