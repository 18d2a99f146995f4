/*
 * Recycles small debris cubes so that repeated bursts do not keep creating objects. Spawn prefers
 * an inactive piece, makes a new one while below capacity, and otherwise takes a flying one in
 * turn through next. A piece frees itself when DebrisPiece deactivates it at the end of its
 * lifetime, so the active flag alone marks it as available.
 */
#include "game/level/DebrisPool.h"

#include "engine/runtime/Game.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/MeshRenderer.h"
#include "game/combat/Layers.h"
#include "game/level/DebrisPiece.h"

namespace game {

DebrisPool& DebrisPool::Of(engine::Game& game) {
  // An existing pool returns here, so the layer rules below are set only when a pool is made.
  if (auto* pool = game.FindObjectOfType<DebrisPool>()) return *pool;
  engine::GameObject* root = game.CreateObject("FractureDebris");
  // Debris bumps into the world but never into the player.
  engine::Physics::IgnoreLayerCollision(kDebrisLayer, kPlayerLayer);
  engine::Physics::IgnoreLayerCollision(kDebrisLayer, kPlayerViewLayer);
  return *root->AddComponent<DebrisPool>();
}

engine::GameObject* DebrisPool::MakePiece() {
  engine::GameObject* go = game().CreateObject("Debris", transform());
  go->SetLayer(kDebrisLayer);
  auto* r = go->AddComponent<engine::MeshRenderer>();
  r->shadowCastingMode = engine::ShadowCastingMode::Off;
  go->AddComponent<engine::BoxCollider>();
  auto* body = go->AddComponent<engine::Rigidbody>();
  body->mass = 0.2f;
  go->AddComponent<DebrisPiece>();
  // Left inactive so that Spawn can place, size and colour the piece before it appears.
  go->SetActive(false);
  return go;
}

engine::GameObject* DebrisPool::Spawn(const engine::Vector3& position, const engine::Quaternion& rotation, float size,
                                      const engine::Color& color, const engine::Vector3& velocity, float lifetime) {
  engine::GameObject* go = nullptr;
  for (const auto& p : pieces)
    if (p && !p->activeSelf()) {
      go = p.get();
      break;
    }
  if (!go && static_cast<int>(pieces.size()) < capacity) {
    go = MakePiece();
    pieces.push_back(go);
  }
  if (!go) {  // every piece is flying: reuse the oldest
    if (pieces.empty()) return nullptr;
    // Wraps the index before use: with 48 pieces, a next of 48 becomes 0. It then moves one past
    // the piece handed out, so forced reuse goes round the list in order.
    next %= static_cast<int>(pieces.size());
    go = pieces[next++].get();
    if (!go) return nullptr;
    go->SetActive(false);
  }
  engine::Transform* t = go->transform();
  t->SetPosition(position);
  t->SetRotation(rotation);
  t->SetLocalScale(engine::Vector3(size));
  if (auto* r = go->GetComponent<engine::MeshRenderer>()) r->SetColor(color);
  auto* piece = go->GetComponent<DebrisPiece>();
  // A reused piece still carries the age of its last flight; without the reset, Update could
  // switch it off again at once.
  piece->age = 0;
  piece->lifetime = lifetime;
  piece->startScale = engine::Vector3(size);
  go->SetActive(true);
  if (auto* body = go->GetComponent<engine::Rigidbody>()) {
    // Set after activation, replacing whatever motion was left from the last flight. The spin gets
    // a random axis and a size of at most 8.
    body->SetVelocity(velocity);
    body->SetAngularVelocity(engine::Random::insideUnitSphere() * 8.0f);
  }
  return go;
}

TOVAK_REGISTER(DebrisPool, engine::Component) {
  t.Field("capacity", &DebrisPool::capacity);
  // Runtime state: the pieces made and the next one to hand out.
  t.State("pieces", &DebrisPool::pieces);
  t.State("next", &DebrisPool::next);
}

}  // namespace game
