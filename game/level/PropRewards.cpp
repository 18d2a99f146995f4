#include "game/level/PropRewards.h"

#include "engine/runtime/Game.h"
#include "game/progress/ProgressKeys.h"
#include "game/weapons/Linked.h"

namespace game {

engine::Component* ScenePlayer(engine::Game& game) {
  return FindNamedInScene(game, LinkedTypes::names().fpsPlayer);
}

engine::GameObject* PropPopup(engine::Game& game, bool enemy) {
  if (engine::Component* player = ScenePlayer(game)) {
    LinkedField f;
    f.Bind(player, enemy ? "ScoreMorvek" : "Score");
    if (engine::GameObject* popup = f.GetObject()) return popup;
  }
  return game.Find(enemy ? "LevelController/EnemyPopup" : "LevelController/PlayerPopup");
}

bool PropsPay() {
  return Get(keys::FREEMODE) == 0 && Get(keys::SurvivalMode) == 0 && Get(keys::EndLevel) == 0;
}

int PropAward() {
  static constexpr int kAmounts[] = {50, 100, 150};
  return kAmounts[engine::Random::Range(0, 3)];
}

}  // namespace game
