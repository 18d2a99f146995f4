/*
 * Builds a small world around one weapon and steps it by hand, so a test can check what the weapon
 * did. Build creates the player, camera, holder and gun inside one activation batch, lets the test
 * tune the weapon, then closes the batch and plays one frame. Until a Build call the fixture's
 * pointers are null, so it has to come before anything that reads them. The test doubles replace
 * frame methods with empty bodies, and some of them count or record the calls they receive.
 */
#pragma once
// A player, camera, holder and weapon built in code. The player's parts, the effects and
// the pool are the real types with their frame switched off, so a test sets their state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/audio/AudioSource.h"
#include "engine/runtime/Game.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Camera.h"
#include "game/level/BreakableObject.h"
#include "game/player/CameraControl.h"
#include "game/player/FPSPlayer.h"
#include "game/player/FPSRigidBodyWalker.h"
#include "game/player/InputControl.h"
#include "game/weapons/GrenadeObject.h"
#include "game/weapons/PlayerWeapons.h"
#include "game/weapons/VarnObjectPool.h"
#include "game/weapons/WeaponBehavior.h"
#include "game/weapons/WeaponEffects.h"
#include "tests/game/combat/FakeEnemy.h"

namespace game::weapons_test {

// The player's parts without their frame: the tests set their state by hand.
struct TestPlayer : FPSPlayer {
  // Counts of calls that would otherwise act on the player, so a test can assert both that a
  // request was made and how often.
  int hitTimes = 0, destroySounds = 0, bulletTimes = 0;
  void Start() override {}
  void Update() override {}
  void UpdateHitTime() override { ++hitTimes; }
  void Destroysound() override { ++destroySounds; }
  // The co_return makes this a coroutine that ends without waiting. The duration passed in is
  // ignored; only the request is counted.
  engine::Routine ActivateBulletTime(float) override {
    ++bulletTimes;
    co_return;
  }
};
struct TestWalker : FPSRigidBodyWalker {
  // With the frame methods empty, the walker does not work this out for itself, so it starts out
  // standing on the ground.
  TestWalker() { grounded = true; }
  void Start() override {}
  void Update() override {}
  void FixedUpdate() override {}
};
struct TestInput : InputControl {
  void Update() override {}
};
struct TestCamControl : CameraControl {
  void Start() override {}
  void Update() override {}
};
// Records what the hit resolution asked of the effects.
struct TestEffects : WeaponEffects {
  // Only the points are kept, in call order; the collider, the direction and the flags are
  // dropped.
  std::vector<engine::Vector3> impacts, marks;
  void Start() override {}
  void ImpactEffects(engine::Collider*, engine::Vector3 point, bool, bool, engine::Vector3) override {
    impacts.push_back(point);
  }
  void BulletMarks(engine::Collider*, engine::Vector3 point, engine::Vector3, bool) override { marks.push_back(point); }
};
using TestAI = combat_test::FakeAI;
using TestCharacterDamage = combat_test::FakeEnemyRoot;
using TestLocationDamage = combat_test::FakeEnemyPart;
struct TestGrenade : GrenadeObject {
  void Awake() override {}
  void OnEnable() override {}
  void Update() override {}
};
// Hands out one object of the test's.
struct TestPool : VarnObjectPool {
  // Every spawn returns this same object, so a second spawn moves the first one instead of adding
  // another.
  engine::Ref<engine::GameObject> item;
  int spawned = 0;
  void Awake() override {}
  void Start() override {}
  engine::GameObject* SpawnPooledObj(int, engine::Vector3 position, engine::Quaternion rotation) override {
    ++spawned;
    // The request is already counted here, so a test without an item can still see that a spawn
    // was asked for.
    if (!item) return nullptr;
    item->transform()->SetPosition(position);
    item->transform()->SetRotation(rotation);
    item->SetActive(true);
    return item.get();
  }
};

constexpr float kDt = 1.0f / 60.0f;
// Layers 0, 1, 13 and 18. The player is put on layer 11, outside the mask, while Prop defaults to
// layer 0, inside it.
constexpr int kMask = 1 | 2 | (1 << 13) | (1 << 18);

class WeaponRig : public ::testing::Test {
 protected:
  engine::Game game;
  engine::GameObject* player = nullptr;
  engine::GameObject* camera = nullptr;
  engine::GameObject* holderObj = nullptr;
  engine::GameObject* weaponObj = nullptr;
  TestPlayer* vitals = nullptr;
  TestWalker* walker = nullptr;
  TestInput* input = nullptr;
  TestEffects* effects = nullptr;
  PlayerWeapons* holder = nullptr;
  WeaponBehavior* w = nullptr;
  engine::Animation* anim = nullptr;  // the weapon model's clips

  // A weapon aimed down +Z from (0, 1.6, 0); `tune` sets its fields before its first frame.
  template <typename F>
  void Build(F tune) {
    game.BeginActivationBatch();
    player = game.CreateObject("Player");
    player->SetTag("Player");
    player->SetLayer(11);
    player->AddComponent<engine::CapsuleCollider>()->radius = 0.4f;
    vitals = player->AddComponent<TestPlayer>();
    walker = player->AddComponent<TestWalker>();
    input = player->AddComponent<TestInput>();
    player->AddComponent<TestCamControl>();
    camera = game.CreateObject("Main Camera");
    camera->SetTag("MainCamera");
    camera->AddComponent<engine::Camera>();
    camera->transform()->SetPosition({0, 1.6f, 0});
    holderObj = game.CreateObject("Weapons", camera->transform());
    holder = holderObj->AddComponent<PlayerWeapons>();
    for (int i = 0; i < 3; ++i) holderObj->AddComponent<engine::AudioSource>()->playOnAwake = false;
    weaponObj = game.CreateObject("Gun", holderObj->transform());
    engine::GameObject* model = game.CreateObject("Model", weaponObj->transform());
    anim = model->AddComponent<engine::Animation>();
    anim->playAutomatically = false;
    // Each clip lasts half a second, which is 30 frames at kDt.
    for (const char* clip : {"Fire", "Reload", "Ready", "Neutral", "Melee", "Pull"})
      anim->AddClip(engine::AnimationClip(clip, 0.5f, engine::WrapMode::Once));
    w = weaponObj->AddComponent<WeaponBehavior>();
    w->model.weaponMesh = model;
    w->firing.bulletMask = kMask;
    w->inventory.haveWeapon = true;
    // Slot 0 is left empty, so the gun is weapon number 1.
    holder->weaponOrder = {nullptr, weaponObj};
    effects = game.CreateObject("Effects")->AddComponent<TestEffects>();
    // Tuning comes after the rig's own defaults, so a test can override the mask or the ownership
    // flag set above.
    tune(*w);
    game.EndActivationBatch();
    Step(1);
  }
  void Build() {
    Build([](WeaponBehavior&) {});
  }

  void Step(int frames) {
    for (int i = 0; i < frames; ++i) game.Frame(kDt);
  }
  // Adding a half rounds to the nearest frame: 2.1 s gives 126 frames, and 0.04 s, or 2.4 frames,
  // gives 2.
  void StepSeconds(float s) { Step(static_cast<int>(s / kDt + 0.5f)); }
  // Past the pause after the first frame and the two seconds in which reloads are refused.
  void Settle() { StepSeconds(2.1f); }

  // A static box on a layer, centred at `at`.
  engine::GameObject* Box(const char* name, engine::Vector3 at, engine::Vector3 size, int layer,
                          const char* tag = "Untagged") {
    engine::GameObject* go = game.CreateObject(name);
    go->SetLayer(layer);
    go->SetTag(tag);
    go->transform()->SetPosition(at);
    go->AddComponent<engine::BoxCollider>()->size = size;
    return go;
  }
  BreakableObject* Prop(const char* name, engine::Vector3 at, int layer = 0, const char* tag = "Wood") {
    // A unit cube reaches half a unit each way, so a prop at (0, 1.6, 5) shows the weapon its face
    // at z = 4.5.
    auto* b = Box(name, at, {1, 1, 1}, layer, tag)->AddComponent<BreakableObject>();
    b->sloMoKillChance = 0;
    return b;
  }
};

}  // namespace game::weapons_test
