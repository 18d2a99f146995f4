#include "game/level/DebrisPiece.h"

#include "engine/runtime/Game.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/reflect/Reflect.h"

namespace game {

void DebrisPiece::Update() {
  age += engine::Time::deltaTime();
  if (age >= lifetime) {
    gameObject()->SetActive(false);
    return;
  }
  // Full size for the first half, then shrinking to nothing.
  const float t = engine::Clamp01((age / lifetime - 0.5f) * 2);
  transform()->SetLocalScale(startScale * (1 - t));
}

TOVAK_REGISTER(DebrisPiece, engine::Component) {
  t.Field("lifetime", &DebrisPiece::lifetime);
  t.Field("startScale", &DebrisPiece::startScale);
  // Runtime state: how long the piece has been out.
  t.State("age", &DebrisPiece::age);
}

}  // namespace game
