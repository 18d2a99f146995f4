#pragma once
// What the health and drink items share: the player they serve, the collider pair they
// make ignore each other, and the positional sound of a use.
#include "engine/audio/AudioClip.h"

namespace engine {
class Component;
class GameObject;
}  // namespace engine

namespace game {

class FPSPlayer;

namespace pickup {
// The player who used the item: the user's FPSPlayer, else the scene's one.
FPSPlayer* PlayerOf(const engine::Component& item, engine::GameObject* user);
// Makes the item's colliders ignore the player's capsule.
void IgnorePlayer(const engine::Component& item);
// The use sound at the item through the positional one-shot sound: volume 0.75, fully 3D,
// pitch 1, heard from 1 to 500 m.
void PlayAt(const engine::Component& item, const engine::AudioClipRef& clip);
}  // namespace pickup

}  // namespace game
