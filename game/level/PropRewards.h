#pragma once
// What breaking or blowing up a prop shares: the pop-ups the gold goes to, whether props
// pay at all, and the player's destroy sound and bullet time.
namespace engine {
class Component;
class Game;
class GameObject;
}  // namespace engine

namespace game {

class FPSPlayer;

// The player's vitals; null when the scene has no player yet.
FPSPlayer* ScenePlayer(engine::Game& game);
// The player pop-up (enemy = false) or the enemy pop-up: the player's Score / ScoreMorvek,
// else the level controller's own pop-ups.
engine::GameObject* PropPopup(engine::Game& game, bool enemy);
// Props pay outside free play and survival, while the level runs.
bool PropsPay();
// The gold of one broken prop: 50, 100 or 150 with equal chance.
int PropAward();

}  // namespace game
