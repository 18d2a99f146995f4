/*
 * Finds the player for an item, stops the two from colliding and plays the item's sound. The
 * functions keep no state, so each call searches again.
 */
#include "game/player/PickupSupport.h"

#include "engine/runtime/Game.h"
#include "engine/core/Transform.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/player/FPSPlayer.h"
#include "game/weapons/PlayAudioAtPos.h"

namespace game::pickup {

FPSPlayer* PlayerOf(const engine::Component& item, engine::GameObject* user) {
  // A user without an FPSPlayer is no error; the scene search then decides, and callers must
  // expect null when that finds none either.
  if (user)
    if (auto* p = user->GetComponent<FPSPlayer>()) return p;
  return item.game().FindObjectOfType<FPSPlayer>();
}

void IgnorePlayer(const engine::Component& item) {
  FPSPlayer* player = item.game().FindObjectOfType<FPSPlayer>();
  auto* capsule = player ? player->GetComponent<engine::CapsuleCollider>() : nullptr;
  if (!capsule) return;
  // Only colliders on the item's own object are paired with the capsule, not those on its
  // children.
  for (engine::Collider* c : item.gameObject()->GetComponents<engine::Collider>())
    engine::Physics::IgnoreCollision(*c, *capsule, true);
}

void PlayAt(const engine::Component& item, const engine::AudioClipRef& clip) {
  // The positional one-shot sound outlives the item, so the item's removal does not cut it.
  PlayAudioAtPos::PlayClipAt(clip, item.transform()->position(), 0.75f, 1, 1, 1, 500);
}

}  // namespace game::pickup
