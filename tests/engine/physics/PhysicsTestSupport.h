/*
 * Builds the scenes for the physics tests, runs them and records what the engine reports. A test
 * creates a Game, adds shapes and bodies through the builders, hangs a ContactLog on whichever
 * object should listen and calls Step; the engine then calls the log's hooks. The pointers handed
 * back belong to the Game, so they end with it and must not be deleted. The log keeps begin and
 * end events apart from the repeated ones, so that a test can compare an exact sequence however
 * many steps it ran.
 */
#pragma once
// Small scenes for the physics tests: objects with one shape (and a body when asked),
// and a recorder of contact callbacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/Game.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collision.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace engine::physics_test {

// Compares the length of the difference, not each component. A NaN makes the comparison false and
// so fails, and the message prints both vectors.
inline ::testing::AssertionResult Near(Vector3 actual, Vector3 expected, float tol = 1e-3f) {
  if (glm::length(actual - expected) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") vs ("
                                       << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

inline GameObject* MakeBox(Game& g, const std::string& name, Vector3 pos, Vector3 size = Vector3(1)) {
  GameObject* go = g.CreateObject(name);
  go->transform()->SetPosition(pos);
  // The size is a full edge length, so the default box reaches 0.5 m to each side. It is written
  // after the component is added, and the tests count on it from the first step or query.
  go->AddComponent<BoxCollider>()->size = size;
  return go;
}
inline GameObject* MakeSphere(Game& g, const std::string& name, Vector3 pos, float radius = 0.5f) {
  GameObject* go = g.CreateObject(name);
  go->transform()->SetPosition(pos);
  go->AddComponent<SphereCollider>()->radius = radius;
  return go;
}
// Gravity and the kinematic flag stay at their defaults; returning the body lets a caller set them
// in the same statement.
inline Rigidbody* AddBody(GameObject* go, float mass = 1) {
  auto* rb = go->AddComponent<Rigidbody>();
  rb->mass = mass;
  return rb;
}
// A 40 × 40 m floor whose top face is at y = 0.
inline GameObject* MakeFloor(Game& g) { return MakeBox(g, "Floor", Vector3(0, -0.5f, 0), Vector3(40, 1, 40)); }

// Records every contact callback as "Kind:OtherObjectName".
class ContactLog final : public Component {
 public:
  std::vector<std::string> calls;
  void OnTriggerEnter(Collider& c) override { calls.push_back("TriggerEnter:" + c.gameObject()->name()); }
  void OnTriggerStay(Collider& c) override { stays.push_back("TriggerStay:" + c.gameObject()->name()); }
  void OnTriggerExit(Collider& c) override { calls.push_back("TriggerExit:" + c.gameObject()->name()); }
  void OnCollisionEnter(const Collision& c) override {
    calls.push_back("CollisionEnter:" + c.collider->gameObject()->name());
    // Each Enter overwrites the one before, so with several contacts this holds the latest.
    lastEnter = c;
  }
  void OnCollisionStay(const Collision& c) override { stays.push_back("CollisionStay:" + c.collider->gameObject()->name()); }
  void OnCollisionExit(const Collision& c) override { calls.push_back("CollisionExit:" + c.collider->gameObject()->name()); }
  // Grows by one for each contact and step, so tests look at its size rather than its exact
  // content.
  std::vector<std::string> stays;
  Collision lastEnter;
  // Matches the whole string and looks through calls alone, so asking for a Stay gives 0.
  int Count(const std::string& call) const {
    int n = 0;
    for (const auto& c : calls) n += c == call;
    return n;
  }
};

// With the default dt 50 frames make one second.
inline void Step(Game& g, int frames, float dt = 0.02f) {
  for (int i = 0; i < frames; ++i) g.Frame(dt);
}

}  // namespace engine::physics_test
