/*
 * Builds the small scene the effects tests share and the helpers they drive it with. The
 * constructor makes the player and progress bar, then the inactive weapon holder, then the pool,
 * and last the effects component, which it links to the holder and to the pool's mark indices.
 * Building the pool runs one frame, but the effects component is added after it, so a test that
 * needs that component to have had a frame must step once itself. Tests then call the effects
 * directly, read the results from the public members, and step frames where time matters.
 */
#pragma once
// A level's object pool, effects component and weapon holder built in code, with doubles
// for the enemies and the scripted progress bar.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/runtime/Game.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/MeshRenderer.h"
#include "game/weapons/FadeOutDecals.h"
#include "game/level/LevelProgressBar.h"
#include "game/player/FPSPlayer.h"
#include "game/weapons/PlayerWeapons.h"
#include "game/weapons/TempAudioTimer.h"
#include "game/weapons/VarnObjectPool.h"
#include "game/weapons/WeaponBehavior.h"
#include "game/weapons/WeaponEffects.h"
#include "tests/game/combat/FakeEnemy.h"

namespace game::effects_test {

// Keeps every amount in the order it was added, narrowed to float. The two lists are separate so
// that a test can tell which of the two calls was made.
struct FxProgressBar : engine::Component, LevelProgressBar {
  std::vector<float> values, kidValues;
  void AddValue(double v) override { values.push_back(static_cast<float>(v)); }
  void AddValuekid(double v) override { kidValues.push_back(static_cast<float>(v)); }
};
using FxAI = combat_test::FakeAI;
using FxLocation = combat_test::FakeEnemyPart;
using FxCharacter = combat_test::FakeEnemyRoot;
// The player's vitals without their frame: the rig only reads what the hits record.
struct FxPlayer : FPSPlayer {
  // Counts the calls in place of the player's own hit-time handling.
  int hitTimes = 0;
  void Start() override {}
  void Update() override {}
  void UpdateHitTime() override { ++hitTimes; }
};

constexpr float kDt = 1.0f / 60.0f;

// Pool indices of the rig: 0 sounds, 1 stone marks, 2 glass marks, 3 one-copy mark.
class EffectsRig : public ::testing::Test {
 protected:
  engine::Game game;
  engine::GameObject* player = nullptr;
  VarnObjectPool* pool = nullptr;
  WeaponEffects* fx = nullptr;
  PlayerWeapons* holder = nullptr;
  WeaponBehavior* weapon = nullptr;
  FxProgressBar* bar = nullptr;

  // The default seed is fixed, so a test that depends on random choices sees the same ones in
  // every run.
  explicit EffectsRig(std::uint64_t seed = 1) : game(engine::GameConfig{.seed = seed}) {
    player = game.CreateObject("Player");
    player->SetTag("Player");
    player->SetLayer(11);
    player->AddComponent<engine::CapsuleCollider>();
    player->AddComponent<FxPlayer>();
    bar = game.CreateObject("ProgressBar")->AddComponent<FxProgressBar>();
    BuildHolder();
    BuildPool();
    fx = game.CreateObject("Effects")->AddComponent<WeaponEffects>();
    fx->PlayerWeaponsComponent = holder;
    // These numbers index objRegistry and must follow the order in which BuildPool fills it.
    fx->stoneMarksID = {1};
    fx->glassMarksID = {2};
  }

  // The holder and its weapon stay switched off: the effects only read the weapon's tuning.
  void BuildHolder() {
    engine::GameObject* h = game.CreateObject("Weapons");
    // Switched off before anything is added. The gun keeps its own active flag but is inactive in
    // the hierarchy through this parent.
    h->SetActive(false);
    holder = h->AddComponent<PlayerWeapons>();
    engine::GameObject* gun = game.CreateObject("Gun", h->transform());
    weapon = gun->AddComponent<WeaponBehavior>();
    // currentWeapon indexes this list, so index 0 makes the gun the weapon whose tuning the tests
    // change through `weapon`.
    holder->weaponOrder = {gun};
    holder->currentWeapon = 0;
  }

  // A template is switched off before its components are added, so that they do not run on the
  // template itself.
  engine::GameObject* Template(const char* name) {
    engine::GameObject* t = game.CreateObject(name);
    t->SetActive(false);
    return t;
  }
  // Makes three levels: the mark root, a "Decal" child that fades, and a "Hole" below it with the
  // renderer. Tests reach the decal as child 0 of the mark, so it must stay the first child.
  engine::GameObject* MarkTemplate(const char* name) {
    engine::GameObject* t = Template(name);
    engine::GameObject* decal = game.CreateObject("Decal", t->transform());
    decal->AddComponent<FadeOutDecals>()->markDuration = 1;
    decal->AddComponent<engine::BoxCollider>()->isTrigger = true;
    game.CreateObject("Hole", decal->transform())->AddComponent<engine::MeshRenderer>();
    return t;
  }
  void BuildPool() {
    engine::GameObject* sound = Template("TempSound");
    sound->AddComponent<engine::AudioSource>()->playOnAwake = false;
    sound->AddComponent<TempAudioTimer>();
    engine::GameObject* p = game.CreateObject("Pool");
    // The pool stays off until its registry is complete. Its lists of copies start empty and the
    // pool fills them itself, so switching it on earlier could let it start from an unfinished
    // registry.
    p->SetActive(false);
    pool = p->AddComponent<VarnObjectPool>();
    pool->objRegistry.resize(4);
    // Each entry starts with its template and the number of copies, and nextActive starts at 0.
    // The single copy in entry 3 forces every placement to reuse the same object.
    pool->objRegistry[0] = {sound, 4, 0, false, {}};
    pool->objRegistry[1] = {MarkTemplate("StoneMark"), 3, 0, false, {}};
    pool->objRegistry[2] = {MarkTemplate("GlassMark"), 3, 0, true, {}};
    pool->objRegistry[3] = {MarkTemplate("OnlyMark"), 1, 0, false, {}};
    p->SetActive(true);
    Step(1);
  }

  // At scale 1 a surface at z 5 has its near face at z 4.5, and at scale 2 at z 4; the tests use
  // those as hit points. The parent is set before the position, which is in world space.
  engine::GameObject* Surface(const char* name, const char* tag, engine::Vector3 pos, engine::Vector3 scale = {1, 1, 1},
                              int layer = 10, engine::Transform* parent = nullptr) {
    engine::GameObject* go = game.CreateObject(name, parent);
    go->SetTag(tag);
    go->SetLayer(layer);
    go->transform()->SetPosition(pos);
    go->transform()->SetLocalScale(scale);
    go->AddComponent<engine::BoxCollider>();
    return go;
  }
  static engine::Collider* Col(engine::GameObject* go) { return go->GetComponent<engine::Collider>(); }
  static engine::AudioClipRef Clip(const char* name, float seconds = 0.1f) {
    // The default 0.1 s gives 4410 samples at 44100 Hz.
    return engine::AudioClip::Create(name, static_cast<int>(seconds * 44100), 1, 44100);
  }
  // The mark objects under a surface.
  static std::vector<engine::GameObject*> MarksOn(engine::GameObject* surface) {
    // Returns every direct child, active or not, without checking that it is a mark, so a surface
    // under test should have no other children. The list is a snapshot and does not follow later
    // changes.
    std::vector<engine::GameObject*> out;
    for (engine::Transform* c : surface->transform()->children()) out.push_back(c->gameObject());
    return out;
  }
  void Step(int n) {
    for (int i = 0; i < n; ++i) game.Frame(kDt);
  }
  // Adding a half rounds to the nearest frame: 0.9 s becomes 54 frames and 0.6 s becomes 36. Plain
  // truncation could lose a frame to float error.
  void StepSeconds(float s) { Step(static_cast<int>(s / kDt + 0.5f)); }
};

}  // namespace game::effects_test
