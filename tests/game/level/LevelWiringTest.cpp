// The level controller of every shipped map grants and equips the weapons its twelve weapon
// fields point at. They must be the player's own weapon objects: a field left on an object
// of the controller's own (or on nothing) grants a weapon the player never holds, and the
// fault shows only in play (a bought bow or grenade that cannot be selected).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/content/ContentLibrary.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/runtime/Game.h"
#include "game/progress/LevelController.h"
#include "game/weapons/PlayerWeapons.h"
#include "game/weapons/WeaponBehavior.h"

namespace game {
namespace {

engine::GameConfig ContentConfig() {
  engine::GameConfig c;
  c.contentRoot = std::filesystem::path(TOVAK_SOURCE_DIR) / "content";
  c.seed = 1;
  return c;
}

std::string PathOf(const engine::GameObject* go) {
  std::string path;
  for (const engine::Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
    path = path.empty() ? t->gameObject()->name() : t->gameObject()->name() + "/" + path;
  return path;
}

template <typename T>
std::vector<T*> AllOf(const engine::Scene& scene) {
  std::vector<T*> out;
  for (const auto& go : scene.objects())
    if (T* c = go->GetComponent<T>()) out.push_back(c);
  return out;
}

using Field = std::pair<const char*, engine::Ref<engine::GameObject> LevelController::*>;
const std::vector<Field> kWeaponFields = {
    {"Knife", &LevelController::Knife},   {"M1911", &LevelController::M1911},
    {"Shotgun", &LevelController::Shotgun}, {"MP5", &LevelController::MP5},
    {"AK47", &LevelController::AK47},     {"MP4", &LevelController::MP4},
    {"Sniper", &LevelController::Sniper}, {"Katana", &LevelController::Katana},
    {"Bow", &LevelController::Bow},       {"Shield", &LevelController::Shield},
    {"FragGrenade", &LevelController::FragGrenade}, {"Baseball", &LevelController::Baseball},
};

TEST(LevelWiring, EveryMapControllerPointsAtThePlayersWeapons) {
  engine::Game g{ContentConfig()};
  int maps = 0;
  for (const std::string& name : g.content().AllSceneFiles()) {
    ASSERT_TRUE(g.LoadSceneNow(name)) << name;
    const std::vector<LevelController*> controllers = AllOf<LevelController>(g.activeScene());
    if (controllers.empty()) continue;
    const std::vector<PlayerWeapons*> players = AllOf<PlayerWeapons>(g.activeScene());
    ASSERT_EQ(players.size(), 1u) << name << ": a map has one player";
    const auto& order = players[0]->weaponOrder;
    ++maps;
    for (LevelController* lc : controllers)
      for (const auto& [field, member] : kWeaponFields) {
        engine::GameObject* target = (lc->*member).get();
        SCOPED_TRACE(name + ": DinosaurCount." + field + " -> " + (target ? PathOf(target) : "nothing"));
        ASSERT_NE(target, nullptr);
        EXPECT_NE(target->GetComponent<WeaponBehavior>(), nullptr);
        EXPECT_TRUE(std::any_of(order.begin(), order.end(), [&](const auto& w) { return w.get() == target; }))
            << "not one of the player's weapons";
      }
  }
  EXPECT_GT(maps, 0) << "no map scene with a level controller was found";
}

}  // namespace
}  // namespace game
