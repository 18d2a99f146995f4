// The world's own lists stay as large as what lives: ignored pairs go with their colliders,
// and reloading a scene leaves nothing behind.
#include "tests/engine/physics/PhysicsTestSupport.h"

namespace engine::physics_test {
namespace {

// How a collider that ignores the player comes into being.
enum class Kind {
  Live,      // enabled on an active object
  Inactive,  // switched off before any of its hooks ran (as a pooled copy is)
  Disabled,  // awoken, then deactivated
};

GameObject* MakeIgnoring(Game& game, Collider& player, Kind kind, int i) {
  if (kind == Kind::Inactive) game.BeginActivationBatch();
  GameObject* go = MakeSphere(game, "Copy" + std::to_string(i), {static_cast<float>(i % 10), 3, 0}, 0.2f);
  if (kind == Kind::Inactive) {
    go->SetActive(false);
    game.EndActivationBatch();
  }
  Physics::IgnoreCollision(*go->GetComponent<Collider>(), player);
  if (kind == Kind::Disabled) go->SetActive(false);
  return go;
}

TEST(PhysicsBookkeeping, IgnoredPairsGoWhenEitherColliderIsDestroyed) {
  struct Case {
    const char* name;
    Kind kind;
    bool destroyComponent;  // the collider alone, not its object
  };
  const Case cases[] = {
      {"live colliders", Kind::Live, false},
      {"never awoken colliders", Kind::Inactive, false},
      {"deactivated colliders", Kind::Disabled, false},
      {"collider components", Kind::Live, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game game;
    MakeFloor(game);
    Collider& player = *MakeBox(game, "Player", {0, 1, 0})->GetComponent<Collider>();
    PhysicsWorld& world = *game.Find<PhysicsWorld>();
    for (int round = 0; round < 20; ++round) {
      std::vector<GameObject*> made;
      for (int i = 0; i < 10; ++i) made.push_back(MakeIgnoring(game, player, c.kind, i));
      game.Frame(0.02f);
      // Deactivation keeps a pair; only destruction ends it.
      ASSERT_EQ(world.bookkeeping().ignoredPairs, 10);
      ASSERT_TRUE(Physics::GetIgnoreCollision(*made[0]->GetComponent<Collider>(), player));
      for (GameObject* go : made) {
        if (c.destroyComponent) game.Destroy(go->GetComponent<Collider>());
        else game.Destroy(go);
      }
      game.Frame(0.02f);
      ASSERT_EQ(world.bookkeeping().ignoredPairs, 0) << "round " << round;
      ASSERT_EQ(world.bookkeeping().ignoringColliders, 0) << "round " << round;
    }
  }

  // The player going first takes every pair it was in; the copies keep no stale partner.
  Game game;
  Collider* player = MakeBox(game, "Player", {0, 1, 0})->GetComponent<Collider>();
  PhysicsWorld& world = *game.Find<PhysicsWorld>();
  std::vector<GameObject*> copies;
  for (int i = 0; i < 5; ++i) copies.push_back(MakeIgnoring(game, *player, Kind::Live, i));
  Physics::IgnoreCollision(*copies[0]->GetComponent<Collider>(), *copies[1]->GetComponent<Collider>());
  game.Destroy(player->gameObject());
  game.Frame(0.02f);
  EXPECT_EQ(world.bookkeeping().ignoredPairs, 1);
  EXPECT_EQ(world.bookkeeping().ignoringColliders, 2);
  EXPECT_TRUE(Physics::GetIgnoreCollision(*copies[1]->GetComponent<Collider>(), *copies[0]->GetComponent<Collider>()));
  // Un-ignoring the last pair of a collider lets it go too.
  Physics::IgnoreCollision(*copies[0]->GetComponent<Collider>(), *copies[1]->GetComponent<Collider>(), false);
  EXPECT_EQ(world.bookkeeping().ignoredPairs, 0);
  EXPECT_EQ(world.bookkeeping().ignoringColliders, 0);
}

TEST(PhysicsBookkeeping, ReloadingASceneLeavesNothingBehind) {
  Game game;
  PhysicsWorld& world = *game.Find<PhysicsWorld>();
  // A small level: floor, a player, bodies resting and touching, a trigger, a pool of
  // switched-off copies ignoring the player and a moved wall; then a reload.
  auto load = [&] {
    game.ResetScene("Level");
    MakeFloor(game);
    GameObject* player = MakeBox(game, "Player", {0, 1, 0});
    AddBody(player)->isKinematic = true;
    player->AddComponent<ContactLog>();  // someone hears its contacts, so they are kept
    for (int i = 0; i < 6; ++i) AddBody(MakeSphere(game, "Ball", {i * 1.2f - 3, 0.5f, 3}));
    MakeBox(game, "Zone", {0, 1, 0}, Vector3(3))->GetComponent<BoxCollider>()->isTrigger = true;
    for (int i = 0; i < 20; ++i) MakeIgnoring(game, *player->GetComponent<Collider>(), Kind::Inactive, i);
    game.NotifySceneLoaded();
    Step(game, 5);
    MakeBox(game, "Wall", {5, 0, 5})->transform()->SetPosition({6, 0, 5});
    RaycastHit hit;
    Physics::Raycast({0, 1, -5}, {0, 0, 1}, hit);
    Step(game, 5);
  };
  load();
  const PhysicsWorld::Bookkeeping first = world.bookkeeping();
  EXPECT_EQ(first.ignoredPairs, 20);
  EXPECT_GT(first.contactPairs, 0);
  for (int i = 0; i < 30; ++i) load();
  const PhysicsWorld::Bookkeeping later = world.bookkeeping();
  EXPECT_EQ(later.ignoredPairs, first.ignoredPairs);
  EXPECT_EQ(later.ignoringColliders, first.ignoringColliders);
  EXPECT_EQ(later.contactPairs, first.contactPairs);
  EXPECT_EQ(later.hotColliders, first.hotColliders);
  EXPECT_LE(later.looseColliders, world.colliderCount());  // each static collider once at most
  EXPECT_EQ(later.bulletObjects, first.bulletObjects);
  EXPECT_EQ(later.overlappingPairs, first.overlappingPairs);
  EXPECT_EQ(world.colliderCount(), 10);
  EXPECT_EQ(world.bodyCount(), 7);
}

}  // namespace
}  // namespace engine::physics_test
