#include "game/player/PickupSupport.h"

#include "engine/audio/AudioSource.h"
#include "engine/runtime/Game.h"
#include "engine/core/Transform.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/player/FPSPlayer.h"

namespace game::pickup {

FPSPlayer* PlayerOf(const engine::Component& item, engine::GameObject* user) {
  if (user)
    if (auto* p = user->GetComponent<FPSPlayer>()) return p;
  return item.game().FindObjectOfType<FPSPlayer>();
}

void IgnorePlayer(const engine::Component& item) {
  FPSPlayer* player = item.game().FindObjectOfType<FPSPlayer>();
  auto* capsule = player ? player->GetComponent<engine::CapsuleCollider>() : nullptr;
  if (!capsule) return;
  for (engine::Collider* c : item.gameObject()->GetComponents<engine::Collider>())
    engine::Physics::IgnoreCollision(*c, *capsule, true);
}

void PlayAt(const engine::Component& item, const engine::AudioClipRef& clip) {
  if (!clip) return;
  // A short-lived 3D source at the item, so the item's own removal does not cut the sound.
  engine::GameObject* go = item.game().CreateObject("PickupSound");
  go->transform()->SetPosition(item.transform()->position());
  auto* src = go->AddComponent<engine::AudioSource>();
  src->playOnAwake = false;
  src->volume = 0.75f;
  src->spatialBlend = 1;
  src->pitch = 1;
  src->minDistance = 1;
  src->maxDistance = 500;
  src->clip = clip;
  src->Play();
  item.game().Destroy(go, clip->length() + 0.1f);
}

}  // namespace game::pickup
