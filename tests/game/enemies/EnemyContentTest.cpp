// The wiring of every enemy the game ships, read from the prefab templates: what an enemy
// root must carry, where its body parts send their damage, how its ragdoll hangs together
// and whether a dead model can take the live pose. A fault here shows only in play (a part
// whose hits go nowhere, a ragdoll that falls apart, an enemy that cannot walk).
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/Game.h"
#include "engine/ui/Image.h"
#include "game/enemies/AI.h"
#include "game/enemies/CharacterDamage.h"
#include "game/enemies/LocationDamage.h"
#include "game/enemies/NPCAttack.h"
#include "game/enemies/RemoveBody.h"

namespace game {
namespace {

constexpr int kEnemyLayer = 13;

engine::GameConfig ContentConfig() {
  engine::GameConfig c;
  c.contentRoot = std::filesystem::path(TOVAK_SOURCE_DIR) / "content";
  return c;
}

bool IsUnder(const engine::Transform* t, const engine::Transform* ancestor) {
  for (; t; t = t->parent())
    if (t == ancestor) return true;
  return false;
}

// The path of `t` below `root` ("" for the root itself).
std::string PathBelow(const engine::Transform* t, const engine::Transform* root) {
  std::string path;
  for (; t && t != root; t = t->parent()) path = t->gameObject()->name() + (path.empty() ? "" : "/" + path);
  return path;
}

// Every enemy root in the shipped prefabs (enemies inside other prefabs included), with
// the prefab it was found in.
struct Enemy {
  std::string prefab;
  AI* ai;
};

std::vector<Enemy> AllEnemies(engine::Game& g) {
  std::vector<Enemy> out;
  for (const std::string& path : g.content().AllPrefabPaths()) {
    engine::GameObject* tmpl = g.content().LoadPrefab(path);
    if (!tmpl) continue;
    for (AI* ai : tmpl->GetComponentsInChildren<AI>(true)) out.push_back({path, ai});
  }
  return out;
}

class EnemyContent : public ::testing::Test {
 protected:
  engine::Game g{ContentConfig()};
  std::vector<Enemy> enemies = AllEnemies(g);
};

TEST_F(EnemyContent, EveryEnemyRootCarriesWhatItsBehaviourNeeds) {
  std::set<std::string> prefabs;
  for (const Enemy& e : enemies) {
    prefabs.insert(e.prefab);
    engine::GameObject* go = e.ai->gameObject();
    const std::string where = e.prefab + ": " + go->name();
    EXPECT_NE(go->GetComponent<CharacterDamage>(), nullptr) << where;
    EXPECT_NE(go->GetComponent<NPCAttack>(), nullptr) << where;
    EXPECT_NE(go->GetComponent<engine::NavMeshAgent>(), nullptr) << where;
    EXPECT_NE(go->GetComponent<engine::AudioSource>(), nullptr) << where;
    if (auto* attack = go->GetComponent<NPCAttack>(); attack && (e.ai->robot || e.ai->morvek)) {
      EXPECT_TRUE(attack->firesnd) << where << ": robots and the Morvek sound their attacks";
    }
  }
  // The kinds the game uses all exist (and so were checked above).
  for (const char* p : {"enemies/Zombie", "enemies/ZombieRunner", "enemies/ZombieBrute", "enemies/Robot", "enemies/Morvek",
                        "enemies/Brian", "enemies/Friend", "enemies/GolfCart"})
    EXPECT_EQ(prefabs.count(p), 1u) << p;
}

// An enemy switched on after the load (the rig's Morveks, the prize box's enemies) gets its
// enable hooks in component order. Its behaviour asks at once whether its agent stands on
// the mesh (if not, it stays inert for good) and the Morvek's life bar reads the hit points
// (at none it empties and stops): the agent and the damage must be enabled first.
TEST_F(EnemyContent, TheAgentAndTheHitPointsAreUpBeforeTheBehaviourStarts) {
  for (const Enemy& e : enemies) {
    const auto& comps = e.ai->gameObject()->components();
    auto index = [&](auto* c) {
      for (std::size_t i = 0; i < comps.size(); ++i)
        if (comps[i].get() == c) return static_cast<int>(i);
      return -1;
    };
    const int ai = index(e.ai);
    const std::string where = e.prefab + ": " + e.ai->gameObject()->name();
    EXPECT_LT(index(e.ai->GetComponent<engine::NavMeshAgent>()), ai) << where;
    EXPECT_LT(index(e.ai->GetComponent<CharacterDamage>()), ai) << where;
  }
}

TEST_F(EnemyContent, BodyPartsSendTheirDamageToTheirOwnEnemyAndSitOnTheEnemyLayer) {
  for (const Enemy& e : enemies) {
    const engine::Transform* root = e.ai->transform();
    for (LocationDamage* part : e.ai->gameObject()->GetComponentsInChildren<LocationDamage>(true)) {
      const std::string where = e.prefab + ": " + PathBelow(part->transform(), root);
      EXPECT_EQ(part->AIComponent.get(), e.ai) << where;
      EXPECT_EQ(part->gameObject()->layer(), kEnemyLayer) << where;
      EXPECT_NE(part->GetComponent<engine::Collider>(), nullptr) << where;
      EXPECT_EQ(part->brian, e.ai->brian) << where;
      if (part->brian) {
        EXPECT_EQ(part->gameObject()->tag(), "Brian") << where;
      }
      if (part->scream) {
        EXPECT_TRUE(IsUnder(part->scream->transform(), root)) << where;
      }
    }
    // A solid collider of an enemy is one it can be hit on.
    for (engine::Collider* c : e.ai->gameObject()->GetComponentsInChildren<engine::Collider>(true)) {
      if (!c->isTrigger) {
        EXPECT_EQ(c->gameObject()->layer(), kEnemyLayer) << e.prefab << ": " << PathBelow(c->transform(), root);
      }
    }
  }
}

TEST_F(EnemyContent, ARagdollIsKinematicWhileAliveAndEveryPartHangsFromItsParent) {
  for (const Enemy& e : enemies) {
    const engine::Transform* root = e.ai->transform();
    const auto bodies = e.ai->gameObject()->GetComponentsInChildren<engine::Rigidbody>(true);
    for (engine::Rigidbody* b : bodies) EXPECT_TRUE(b->isKinematic) << e.prefab << ": " << PathBelow(b->transform(), root);
    if (bodies.size() < 2) continue;  // one body: no ragdoll
    int unjoined = 0;
    for (engine::Rigidbody* b : bodies) {
      const std::string where = e.prefab + ": " + PathBelow(b->transform(), root);
      auto* joint = b->GetComponent<engine::CharacterJoint>();
      if (!joint) {
        ++unjoined;
        continue;
      }
      engine::Rigidbody* parent = joint->connectedBody.get();
      ASSERT_NE(parent, nullptr) << where << ": a joint without a body pins the part to the world";
      EXPECT_TRUE(IsUnder(b->transform(), parent->transform()) && parent != b) << where;
    }
    EXPECT_EQ(unjoined, 1) << e.prefab << ": exactly one part (the pelvis) is the ragdoll's root";
  }
}

TEST_F(EnemyContent, ADeadModelHasEveryPartOfTheLiveOneAndFallsFreely) {
  int replaced = 0;
  for (const Enemy& e : enemies) {
    auto* damage = e.ai->GetComponent<CharacterDamage>();
    if (!damage || !damage->deadReplacement) continue;
    ++replaced;
    const engine::GameObject* dead = damage->deadReplacement.get();
    const std::string where = e.prefab + " -> " + dead->name();
    EXPECT_LE(e.ai->gameObject()->GetComponentsInChildren<engine::Rigidbody>(true).size(), 1u)
        << where << ": an enemy with several bodies ragdolls and never uses its dead model";
    auto* remover = dead->GetComponent<RemoveBody>();
    ASSERT_NE(remover, nullptr) << where;
    EXPECT_FALSE(remover->enabled()) << where << ": the death enables it when the body is to go";
    // The pose is copied child by child, by name: every live part needs its dead twin.
    const engine::Transform* root = e.ai->transform();
    for (LocationDamage* part : e.ai->gameObject()->GetComponentsInChildren<LocationDamage>(true)) {
      const std::string path = PathBelow(part->transform(), root);
      const engine::Transform* twin = dead->transform()->Find(path);
      ASSERT_NE(twin, nullptr) << where << ": " << path;
      auto* body = twin->gameObject()->GetComponent<engine::Rigidbody>();
      ASSERT_NE(body, nullptr) << where << ": " << path;
      EXPECT_FALSE(body->isKinematic) << where << ": " << path;
      EXPECT_EQ(twin->gameObject()->GetComponent<LocationDamage>(), nullptr) << where << ": a corpse takes no damage";
    }
  }
  EXPECT_GT(replaced, 0);
}

TEST_F(EnemyContent, TheMorveksLifeBarIsItsSecondChildWithAFillImage) {
  int morveks = 0;
  for (const Enemy& e : enemies) {
    if (!e.ai->morvek) continue;
    ++morveks;
    engine::Transform* bar = e.ai->transform()->GetChild(1);
    ASSERT_NE(bar, nullptr) << e.prefab;
    ASSERT_NE(bar->GetChild(1), nullptr) << e.prefab;
    EXPECT_NE(bar->GetChild(1)->gameObject()->GetComponent<engine::Image>(), nullptr) << e.prefab;
  }
  EXPECT_GE(morveks, 7) << "the Morvek, the rig's five and the prize box's";
}

}  // namespace
}  // namespace game
