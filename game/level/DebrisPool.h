#pragma once
// The pool of debris pieces shared by every shattering prop of a scene. It lives on its
// own root object, made on first use; when every piece is flying the oldest is reused.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace engine {
class Game;
class GameObject;
}  // namespace engine

namespace game {

class DebrisPool : public engine::Component {
 public:
  int capacity = 48;
  std::vector<engine::Ref<engine::GameObject>> pieces;
  int next = 0;

  // The scene's pool, made when there is none.
  static DebrisPool& Of(engine::Game& game);
  // A piece placed at `position`, sized, coloured and thrown with `velocity`.
  engine::GameObject* Spawn(const engine::Vector3& position, const engine::Quaternion& rotation, float size,
                            const engine::Color& color, const engine::Vector3& velocity, float lifetime);

 private:
  engine::GameObject* MakePiece();
};

}  // namespace game
