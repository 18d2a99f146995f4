#pragma once
// The gold award every paying event performs: restart the pop-up, show "+n", add n to
// "GoldLevel". The caller checks the conditions (mode, "EndLevel") first.
namespace engine {
class GameObject;
}

namespace game {

void AwardGold(int amount, engine::GameObject* popup);

}  // namespace game
