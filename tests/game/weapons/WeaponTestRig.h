#pragma once
// A player, camera, holder and weapon built in code, with stand-ins for the player's
// components (registered under test names so that a build with the real ones still links).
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
#include "game/weapons/Linked.h"
#include "game/weapons/PlayerWeapons.h"
#include "game/weapons/WeaponBehavior.h"

namespace game::weapons_test {

struct TestPlayer : engine::Component {
  float hitPoints = 100;
  bool zoomed = false, canBackstab = false, showAmmo = true;
  int hitTimes = 0, destroySounds = 0, bulletTimes = 0;
  void UpdateHitTime() { ++hitTimes; }
  void Destroysound() { ++destroySounds; }
  void ActivateBulletTime(float) { ++bulletTimes; }
};
struct TestWalker : engine::Component {
  float inputX = 0, inputY = 0, fallingDistance = 0, playerHeightMod = 0, midPos = 0.89f, standingCamHeight = 0.89f;
  bool hideWeapon = false, lowerGunForClimb = false, lowerGunForSwim = false, sprintActive = false, sprintReload = false,
       cancelSprint = false, moving = false, prone = false, proneRisen = false, crouched = false, grounded = true,
       jumping = false, forwardSprintOnly = true, holdingBreath = false, holdingObject = false, canRun = false;
};
struct TestInput : engine::Component {
  bool fireHold = false, firePress = false, reloadPress = false, fireModePress = false, meleePress = false,
       grenadeHold = false, flashlightPress = false, zoomPress = false;
};
struct TestCamControl : engine::Component {
  bool thirdPersonActive = false, rotating = false;
  float zoomDistance = 0;
};
// Records what the hit resolution and the pool were asked to do.
struct TestEffects : engine::Component {
  std::vector<engine::Vector3> impacts, marks;
  void ImpactEffects(engine::Component*, engine::Vector3 point, bool, bool, engine::Vector3) { impacts.push_back(point); }
  void BulletMarks(engine::Component*, engine::Vector3 point, engine::Vector3, bool) { marks.push_back(point); }
};
struct TestAI : engine::Component {
  bool morvek = false;
};
struct TestCharacterDamage : engine::Component {
  std::vector<float> hits;
  void ApplyDamage(float d, engine::Vector3, engine::Vector3, engine::Component*, bool, bool, engine::Component*, float) {
    hits.push_back(d);
  }
};
struct TestLocationDamage : engine::Component {
  engine::Ref<engine::Component> AIComponent;
  bool brian = false;
  std::vector<float> hits;
  void ApplyDamage(float d, engine::Vector3, engine::Vector3, engine::Component*, bool, bool) { hits.push_back(d); }
};
struct TestGrenade : engine::Component {
  float fuseTimeAmt = 0;
};
struct TestPool : engine::Component {
  engine::Ref<engine::GameObject> item;
  int spawned = 0;
  engine::GameObject* SpawnPooledObj(int, engine::Vector3 position, engine::Quaternion rotation) {
    ++spawned;
    if (!item) return nullptr;
    item->transform()->SetPosition(position);
    item->transform()->SetRotation(rotation);
    item->SetActive(true);
    return item.get();
  }
};

// Points the name links at the stand-ins for the life of a test.
struct StandInNames {
  LinkedTypes saved = LinkedTypes::names();
  StandInNames() {
    LinkedTypes& n = LinkedTypes::names();
    n.fpsPlayer = "TestPlayer";
    n.walker = "TestWalker";
    n.input = "TestInput";
    n.cameraControl = "TestCamControl";
    n.weaponEffects = "TestEffects";
    n.ai = "TestAI";
    n.characterDamage = "TestCharacterDamage";
    n.locationDamage = "TestLocationDamage";
    n.objectPool = "TestPool";
    n.grenade = "TestGrenade";
    for (std::string* s : {&n.ironsights, &n.mouseLook, &n.pivot, &n.appleFall, &n.arrow, &n.shell}) *s = "NoSuchType";
  }
  ~StandInNames() { LinkedTypes::names() = saved; }
};

constexpr float kDt = 1.0f / 60.0f;
constexpr int kMask = 1 | 2 | (1 << 13) | (1 << 18);

class WeaponRig : public ::testing::Test {
 protected:
  StandInNames names;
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
    for (const char* clip : {"Fire", "Reload", "Ready", "Neutral", "Melee", "Pull"})
      anim->AddClip(engine::AnimationClip(clip, 0.5f, engine::WrapMode::Once));
    w = weaponObj->AddComponent<WeaponBehavior>();
    w->weaponMesh = model;
    w->bulletMask = kMask;
    w->haveWeapon = true;
    holder->weaponOrder = {nullptr, weaponObj};
    effects = game.CreateObject("Effects")->AddComponent<TestEffects>();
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
    auto* b = Box(name, at, {1, 1, 1}, layer, tag)->AddComponent<BreakableObject>();
    b->sloMoKillChance = 0;
    return b;
  }
};

}  // namespace game::weapons_test
