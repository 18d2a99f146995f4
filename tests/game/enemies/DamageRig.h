#pragma once
// A small level for enemy damage and death: the player (capsule, vitals, gold pop-ups and the
// Morvek counter), the registry on "NPC Manager", and enemies built as the levels carry them:
// behaviour, damage, attack and agent on the root, body parts on layer 13.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/anim/AnimationClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Reflect.h"
#include "engine/runtime/Game.h"
#include "engine/ui/Text.h"
#include "game/enemies/AI.h"
#include "game/enemies/CharacterDamage.h"
#include "game/enemies/LocationDamage.h"
#include "game/enemies/NPCAttack.h"
#include "game/enemies/NPCRegistry.h"
#include "game/enemies/RemoveBody.h"
#include "game/player/FPSPlayer.h"
#include "game/progress/ProgressKeys.h"

namespace game::damage_test {

constexpr float kDt = 1.0f / 60.0f;

// The player's vitals without their frame, counting the bullet times asked of them.
struct DamagePlayer : FPSPlayer {
  int bulletTimes = 0;
  void Start() override {}
  void Update() override {}
  engine::Routine ActivateBulletTime(float) override {
    ++bulletTimes;
    co_return;
  }
};

struct Enemy {
  engine::GameObject* root = nullptr;
  AI* ai = nullptr;
  CharacterDamage* damage = nullptr;
  NPCAttack* attack = nullptr;
  engine::NavMeshAgent* agent = nullptr;
  std::vector<LocationDamage*> parts;
};

class DamageRig : public ::testing::Test {
 protected:
  engine::Game game;
  engine::GameObject* playerObj = nullptr;
  DamagePlayer* player = nullptr;
  engine::CapsuleCollider* capsule = nullptr;
  engine::Text* scoreText = nullptr;
  engine::Text* enemyScoreText = nullptr;
  engine::Text* morvekText = nullptr;
  NPCRegistry* registry = nullptr;
  engine::GameObject* templates = nullptr;  // inactive holder: what lies under it never runs

  DamageRig() : game(engine::GameConfig{.seed = 3}) {
    playerObj = game.CreateObject("Player");
    playerObj->SetTag("Player");
    playerObj->SetLayer(11);
    playerObj->transform()->SetPosition({0, 0, -20});
    capsule = playerObj->AddComponent<engine::CapsuleCollider>();
    capsule->height = 2;
    capsule->center = {0, 1, 0};
    player = playerObj->AddComponent<DamagePlayer>();
    player->Score = Popup("PlayerPopup", scoreText);
    player->ScoreMorvek = Popup("EnemyPopup", enemyScoreText);
    engine::GameObject* morveks = game.CreateObject("Morveks");
    morvekText = game.CreateObject("Count", morveks->transform())->AddComponent<engine::Text>();
    player->morveks = morveks;
    registry = game.CreateObject("NPC Manager")->AddComponent<NPCRegistry>();
    templates = game.CreateObject("Templates");
    templates->SetActive(false);
    Step(1);
  }

  engine::GameObject* Popup(const char* name, engine::Text*& text) {
    engine::GameObject* popup = game.CreateObject(name);
    engine::GameObject* panel = game.CreateObject("Panel", popup->transform());
    text = game.CreateObject("Text", panel->transform())->AddComponent<engine::Text>();
    popup->SetActive(false);
    return popup;
  }

  void Step(int n) {
    for (int i = 0; i < n; ++i) game.Frame(kDt);
  }
  void StepSeconds(float s) { Step(static_cast<int>(s / kDt + 0.5f)); }

  static void SetPref(IntKey k, int v) { Set(k, v); }

  // A body part on layer 13 with its own body (kinematic while alive, as the ragdoll keeps it).
  LocationDamage* Part(Enemy& e, const char* name, engine::Transform* parent, engine::Vector3 local,
                       bool body = true) {
    engine::GameObject* go = game.CreateObject(name, parent);
    go->SetLayer(13);
    go->transform()->SetLocalPosition(local);
    auto* box = go->AddComponent<engine::BoxCollider>();
    box->size = {0.2f, 0.2f, 0.2f};
    if (body) {
      auto* rb = go->AddComponent<engine::Rigidbody>();
      rb->isKinematic = true;
    }
    auto* part = go->AddComponent<LocationDamage>();
    part->AIComponent = e.ai;
    e.parts.push_back(part);
    return part;
  }

  // An enemy at `at`: `bodies` body parts, each with a body (0: a single body on the root).
  Enemy MakeEnemy(const char* name, float hp, int bodies, engine::Vector3 at = {0, 0, 0}) {
    Enemy e;
    e.root = game.CreateObject(name);
    e.root->SetActive(false);  // every field set before it wakes, as a scene load does
    e.root->SetLayer(13);
    e.root->transform()->SetPosition(at);
    e.ai = e.root->AddComponent<AI>();
    e.attack = e.root->AddComponent<NPCAttack>();
    e.attack->AIComponent = e.ai;
    e.agent = e.root->AddComponent<engine::NavMeshAgent>();
    if (bodies == 0) {
      e.root->AddComponent<engine::CapsuleCollider>();
      e.root->AddComponent<engine::Rigidbody>()->isKinematic = true;
    }
    engine::Transform* parent = e.root->transform();
    static const char* kNames[] = {"Hips", "Spine", "Chest", "Head", "LeftArm", "LeftForeArm",
                                   "RightArm", "RightForeArm", "LeftUpLeg", "LeftLeg", "RightUpLeg",
                                   "RightLeg", "LeftFoot", "RightFoot", "Neck"};
    for (int i = 0; i < bodies; ++i) Part(e, kNames[i % 15], parent, {0, 0.3f + 0.25f * static_cast<float>(i), 0});
    e.damage = e.root->AddComponent<CharacterDamage>();
    e.damage->initialHitPoints = hp;
    e.damage->AIComponent = e.ai;
    return e;
  }

  // Wakes an enemy built with MakeEnemy and runs its first frame.
  void Wake(Enemy& e) {
    e.root->SetActive(true);
    Step(1);
    // Enemies join the registry on their first frame; a rig without that behaviour joins here.
    if (std::none_of(registry->Npcs.begin(), registry->Npcs.end(), [&](const auto& r) { return r.get() == e.ai; }))
      registry->Npcs.emplace_back(e.ai);
  }

  Enemy Spawn(const char* name, float hp, int bodies, engine::Vector3 at = {0, 0, 0}) {
    Enemy e = MakeEnemy(name, hp, bodies, at);
    Wake(e);
    return e;
  }

  bool Registered(AI* ai) const {
    return std::any_of(registry->Npcs.begin(), registry->Npcs.end(), [&](const auto& r) { return r.get() == ai; });
  }

  // An attacking enemy of a faction, standing apart.
  Enemy Attacker(int faction) {
    Enemy e = Spawn("Attacker", 100, 0, {5, 0, 0});
    e.ai->factionNum = faction;
    return e;
  }

  static void Hit(CharacterDamage* d, float amount, engine::Transform* attacker = nullptr, bool isPlayer = true,
                  bool isExplosion = false, engine::Rigidbody* body = nullptr) {
    d->ApplyDamage(amount, {0, 0, 1}, {0, 1, -10}, attacker, isPlayer, isExplosion, body, 2.75f);
  }
};

}  // namespace game::damage_test
