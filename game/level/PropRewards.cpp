/*
 * Looks up the player, the pop-ups and the mode keys afresh on every call, so no pointer outlives
 * a scene change here.
 */
#include "game/level/PropRewards.h"

#include "engine/runtime/Game.h"
#include "game/progress/ProgressKeys.h"
#include "game/player/FPSPlayer.h"

namespace game {

FPSPlayer* ScenePlayer(engine::Game& game) { return game.FindObjectOfType<FPSPlayer>(); }

engine::GameObject* PropPopup(engine::Game& game, bool enemy) {
  // A player whose pop-up reference is empty also falls through to the lookup by path.
  if (FPSPlayer* player = ScenePlayer(game))
    if (engine::GameObject* popup = (enemy ? player->ScoreMorvek : player->Score).get()) return popup;
  return game.Find(enemy ? "LevelController/EnemyPopup" : "LevelController/PlayerPopup");
}

bool PropsPay() {
  return Get(keys::FREEMODE) == 0 && Get(keys::SurvivalMode) == 0 && Get(keys::EndLevel) == 0;
}

int PropAward() {
  static constexpr int kAmounts[] = {50, 100, 150};
  // The 3 is the table's length and must change with it.
  return kAmounts[engine::Random::Range(0, 3)];
}

}  // namespace game
