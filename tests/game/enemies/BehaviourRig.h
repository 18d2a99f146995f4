#pragma once
// A flat walkable floor, a player capsule and enemies built the way a scene builds them:
// components added while the object is inactive, settings written, then switched on.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSource.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/prefs/Prefs.h"
#include "engine/runtime/Game.h"
#include "game/enemies/AI.h"
#include "game/enemies/CharacterDamage.h"
#include "game/enemies/NPCAttack.h"
#include "game/enemies/WaypointGroup.h"
#include "game/player/FPSPlayer.h"
#include "game/player/FPSRigidBodyWalker.h"

namespace game::behaviour_test {

using engine::Vector3;
constexpr float kDt = 1.0f / 60.0f;

// The player's vitals without their frame: the enemies only read his HUD objects.
struct BehaviourPlayer : FPSPlayer {
  void Start() override {}
  void Update() override {}
};
// The player's body without its movement: enemies only look at its object and capsule.
struct BehaviourWalker : FPSRigidBodyWalker {
  void Start() override {}
  void Update() override {}
  void FixedUpdate() override {}
};

class BehaviourRig : public ::testing::Test {
 public:
  engine::Game game;
  engine::GameObject* player = nullptr;

  BehaviourRig() {
    engine::NavMeshSource floor;
    floor.AddBox({0, -0.5f, 0}, {60, 1, 60});
    EXPECT_TRUE(engine::NavMesh::Bake(floor));
    player = game.CreateObject("Player");
    player->SetActive(false);
    player->SetTag("Player");
    player->SetLayer(11);
    player->transform()->SetPosition({0, 1, -20});
    player->AddComponent<engine::CapsuleCollider>();
    player->SetActive(true);
  }

  // An enemy as a prefab carries it: body collider, agent, behaviour, attack and hit points.
  AI* Enemy(const std::string& name, Vector3 at, const std::function<void(AI&)>& settings = {}) {
    engine::GameObject* go = game.CreateObject(name);
    go->SetActive(false);
    go->SetLayer(13);
    go->transform()->SetPosition(at);
    go->AddComponent<engine::CapsuleCollider>();
    go->AddComponent<engine::NavMeshAgent>();
    AI* ai = go->AddComponent<AI>();
    go->AddComponent<NPCAttack>();
    auto* damage = go->AddComponent<CharacterDamage>();
    damage->initialHitPoints = damage->hitPoints = 100;
    ai->spawned = true;  // set up here, started by SpawnNPC as a spawner does
    if (settings) settings(*ai);
    go->SetActive(true);
    return ai;
  }

  // A route whose waypoints are the children of one object, in order.
  WaypointGroup* Route(const std::vector<Vector3>& points, bool active = true) {
    engine::GameObject* go = game.CreateObject("Route");
    go->SetActive(false);
    auto* group = go->AddComponent<WaypointGroup>();
    for (std::size_t i = 0; i < points.size(); ++i)
      game.CreateObject("Waypoint" + std::to_string(i + 1), go->transform())->transform()->SetPosition(points[i]);
    if (active) go->SetActive(true);
    return group;
  }

  static engine::AudioClipRef Clip(const std::string& name, float seconds) {
    return engine::AudioClip::Create(name, static_cast<int>(seconds * 48000), 1, 48000);
  }

  int Voices() { return static_cast<int>(game.Require<engine::AudioSystem>().mixer().voiceCount()); }

  void Run(float seconds) {
    for (int i = 0, n = static_cast<int>(seconds / kDt + 0.5f); i < n; ++i) game.Frame(kDt);
  }
  // Runs frames until `done` (true) or `seconds` have passed (false).
  template <typename F>
  bool RunUntil(float seconds, F&& done) {
    for (int i = 0, n = static_cast<int>(seconds / kDt + 0.5f); i < n; ++i) {
      if (done()) return true;
      game.Frame(kDt);
    }
    return done();
  }
  float Now() const { return static_cast<float>(game.time().time); }
};

}  // namespace game::behaviour_test
