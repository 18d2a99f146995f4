#pragma once
// A small level for enemy tests: the game's player rig on a floor, the "NPC Manager" with
// the registry, and enemies as the levels carry them (a root with the behaviour, damage,
// attack, agent and voice, a body part on layer 13 with its hit box). Nothing is walkable,
// so no navigation mesh is baked: the enemies stay inert where they are put, and tests
// drive their perception and attacks by calling them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/content/ContentLibrary.h"
#include "engine/content/Json.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/runtime/Game.h"
#include "game/enemies/AI.h"
#include "game/enemies/CharacterDamage.h"
#include "game/enemies/NPCAttack.h"
#include "game/enemies/NPCRegistry.h"
#include "game/player/FPSPlayer.h"
#include "game/player/FPSRigidBodyWalker.h"
#include "game/weapons/PlayerWeapons.h"
#include "game/weapons/WeaponBehavior.h"

namespace game::enemy_test {

constexpr float kDt = 1.0f / 60.0f;

// Strings are built by appending: GCC 12 at -O3 warns falsely on a literal + std::string.
inline std::string Vec(float x, float y, float z) {
  std::string s = "[";
  s += std::to_string(x);
  s += ", ";
  s += std::to_string(y);
  s += ", ";
  s += std::to_string(z);
  s += "]";
  return s;
}

struct EnemySpec {
  std::string name;
  float x = 0, y = 1.2f, z = 0;
  float yaw = 0;  // 0 faces +z
  int faction = 2;
  std::string ai;      // extra AI fields, JSON members with a leading comma
  std::string attack;  // extra NPCAttack fields
};

// An enemy as the levels build it; its body part stands 2 m tall around its origin.
inline std::string EnemyJson(const EnemySpec& e) {
  std::string s = R"({"name": ")";
  s += e.name;
  s += R"(", "layer": 13, "position": )";
  s += Vec(e.x, e.y, e.z);
  s += R"(, "rotation": )";
  s += Vec(0, e.yaw, 0);
  s += R"(, "components": [
      {"type": "NavMeshAgent"},
      {"type": "AudioSource", "playOnAwake": false, "spatialBlend": 1},
      {"type": "AI", "factionNum": )";
  s += std::to_string(e.faction);
  s += e.ai;
  s += R"(},
      {"type": "CharacterDamage", "initialHitPoints": 100},
      {"type": "NPCAttack", "burstShots": 3, "randomShots": 2)";
  s += e.attack;
  s += R"(}],
    "children": [{"name": "Body", "layer": 13, "components": [
      {"type": "CapsuleCollider", "radius": 0.35, "height": 2.0},
      {"type": "LocationDamage", "AIComponent": {"ref": ")";
  s += e.name;
  s += R"("}}]}]})";
  return s;
}

inline engine::GameConfig ContentConfig() {
  engine::GameConfig c;
  c.contentRoot = std::filesystem::path(TOVAK_SOURCE_DIR) / "content";
  return c;
}

class EnemyRig {
 public:
  // `objects`: further scene objects, each a JSON object with a leading comma.
  explicit EnemyRig(const std::string& objects, float playerYaw = 0) : game(ContentConfig()) {
    engine::Log::SetEcho(false);
    std::string json = R"({"name": "EnemyTest", "objects": [
      {"name": "Floor", "layer": 10, "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [120, 1, 120]}]},
      {"name": "NPC Manager", "components": [{"type": "NPCRegistry"}]},
      {"name": "NoWalking", "components": [{"type": "NavMeshSettings", "walkableLayerMask": 0}]},
      {"prefab": "player/PlayerRig", "name": "PlayerRig", "position": [0, 1, 0], "rotation": )";
    json += Vec(0, playerYaw, 0);
    json += "}";
    json += objects;
    json += "]}";
    auto scene = engine::ParseJson(json);
    EXPECT_TRUE(scene.has_value());
    EXPECT_TRUE(game.LoadSceneValueNow(*scene, "EnemyTest", "EnemyTest"));
    EXPECT_TRUE(game.content().TakeErrors().empty());
    // Past the first second: perception rests that long after a spawn.
    Step(1.2f);
    player = game.Find("Player");
    walker = player ? player->GetComponent<FPSRigidBodyWalker>() : nullptr;
    vitals = player ? player->GetComponent<FPSPlayer>() : nullptr;
    registry = game.Find("NPC Manager")->GetComponent<NPCRegistry>();
  }

  void Step(float seconds) {
    for (int i = 0, n = static_cast<int>(std::ceil(seconds / kDt)); i < n; ++i) game.Frame(kDt);
  }

  AI* Enemy(const std::string& name) {
    engine::GameObject* go = game.Find(name);
    return go ? go->GetComponent<AI>() : nullptr;
  }
  NPCAttack* Attack(const std::string& name) {
    engine::GameObject* go = game.Find(name);
    return go ? go->GetComponent<NPCAttack>() : nullptr;
  }

  // Enemies join the registry on their first frame; one that has not yet is added here,
  // in the order given.
  void Register(AI* ai) {
    auto& list = registry->Npcs;
    if (std::none_of(list.begin(), list.end(), [ai](const engine::Ref<AI>& r) { return r.get() == ai; }))
      list.push_back(ai);
  }

  WeaponBehavior* Weapon() {
    auto* holder = game.FindObjectOfType<PlayerWeapons>();
    return holder ? holder->CurrentWeapon() : nullptr;
  }

  engine::Transform* playerTransform() { return player->transform(); }

  engine::Game game;
  engine::GameObject* player = nullptr;
  FPSRigidBodyWalker* walker = nullptr;
  FPSPlayer* vitals = nullptr;
  NPCRegistry* registry = nullptr;
};

}  // namespace game::enemy_test
