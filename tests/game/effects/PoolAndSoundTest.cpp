// The object pool's circle of copies, its refill of destroyed copies, and the positional
// one-shot sound that borrows a copy of pool 0 until its clip has played.
#include "engine/physics/Physics.h"
#include "game/player/HealthPickup.h"
#include "game/weapons/PlayAudioAtPos.h"
#include "tests/game/effects/EffectsRig.h"

namespace game::effects_test {
namespace {

using PoolTest = EffectsRig;

TEST_F(PoolTest, MakesSwitchedOffCopiesUnderItselfOnItsFirstFrame) {
  ASSERT_EQ(VarnObjectPool::instance.get(), pool);
  for (const MultiDimensionalPool& entry : pool->objRegistry) {
    ASSERT_EQ(static_cast<int>(entry.pooledObjs.size()), entry.poolSize);
    for (const auto& copy : entry.pooledObjs) {
      ASSERT_TRUE(copy);
      EXPECT_FALSE(copy->activeSelf());
      EXPECT_EQ(copy->transform()->parent(), pool->transform());
    }
  }
  // Only the entry that asks for it ignores the player's capsule.
  auto* capsule = player->GetComponent<engine::CapsuleCollider>();
  EXPECT_EQ(pool->FPSWalkerCapsule.get(), capsule);
  // The collider is looked up on the copy's first child and not on the copy itself, so an entry
  // passed in here needs a prefab with such a child.
  auto decalCollider = [](const MultiDimensionalPool& e) {
    return e.pooledObjs[0]->transform()->GetChild(0)->gameObject()->GetComponent<engine::Collider>();
  };
  EXPECT_TRUE(engine::Physics::GetIgnoreCollision(*decalCollider(pool->objRegistry[2]), *capsule));
  EXPECT_FALSE(engine::Physics::GetIgnoreCollision(*decalCollider(pool->objRegistry[1]), *capsule));
}

TEST_F(PoolTest, HandsCopiesOutInACircleAtTheGivenPose) {
  std::vector<engine::GameObject*> got;
  // The x of each spawn is its number, so a copy's position tells which spawn placed it last: the
  // first copy is put at x = 0 and again at x = 3.
  for (int k = 0; k < 4; ++k) got.push_back(pool->SpawnPooledObj(1, {k, 2, 3}, engine::Euler(0, 90, 0)));
  EXPECT_NE(got[0], got[1]);
  EXPECT_NE(got[1], got[2]);
  EXPECT_EQ(got[3], got[0]) << "the fourth spawn of a three-copy pool takes the first copy again";
  EXPECT_TRUE(got[3]->activeSelf());
  EXPECT_NEAR(got[3]->transform()->position().x, 3, 1e-5);
  EXPECT_NEAR(got[3]->transform()->eulerAngles().y, 90, 1e-3);
  // The index goes 1, 2, 0, 1 over four spawns of a three-slot circle.
  EXPECT_EQ(pool->objRegistry[1].nextActive, 1);
}

TEST_F(PoolTest, UnknownIndicesGiveNothing) {
  // The two indices lie on either side of the registry. The pool answers with null, so a caller
  // has to check the result before using it.
  EXPECT_EQ(pool->SpawnPooledObj(-1, {}, engine::IdentityQuaternion()), nullptr);
  EXPECT_EQ(pool->SpawnPooledObj(4, {}, engine::IdentityQuaternion()), nullptr);
}

// Marks stuck to a prop go when the prop is destroyed; without a refill the pool would run
// dry over a level and marks would stop appearing.
TEST_F(PoolTest, ASlotWhoseCopyWasDestroyedGetsAFreshCopy) {
  MultiDimensionalPool& entry = pool->objRegistry[1];
  for (auto& copy : entry.pooledObjs) game.Destroy(copy.get());
  // The step carries out the destruction, so the slots hold dead references when the spawns begin.
  Step(1);
  // Five spawns go once round the three slots and on into a second round, so each slot is refilled
  // and two of the fresh copies are then handed out again.
  for (int k = 0; k < 5; ++k) {
    engine::GameObject* got = pool->SpawnPooledObj(1, {0, 0, 0}, engine::IdentityQuaternion());
    ASSERT_NE(got, nullptr) << "spawn " << k;
    EXPECT_EQ(got->name(), "StoneMark");
  }
  // A refill replaces the copy in its slot. Appending new copies would satisfy the spawns above
  // but fail here.
  EXPECT_EQ(entry.pooledObjs.size(), 3u);
}

TEST_F(PoolTest, RecycledCopiesGoBackUnderThePoolSwitchedOff) {
  engine::GameObject* wall = Surface("Wall", "Stone", {0, 0, 5});
  engine::GameObject* got = pool->SpawnPooledObj(1, {0, 0, 0}, engine::IdentityQuaternion());
  // A copy hung on a surface would be destroyed along with it, so recycling has to bring it back
  // from whatever parent it has by then.
  got->transform()->SetParent(wall->transform());
  pool->RecyclePooledObj(1, got);
  EXPECT_FALSE(got->activeSelf());
  EXPECT_EQ(got->transform()->parent(), pool->transform());
}

TEST_F(PoolTest, ASoundPlaysOnAPooledObjectThatSwitchesOffWhenTheClipEnds) {
  engine::AudioClipRef clip = Clip("Knock", 0.1f);
  // After the position come volume, spatial blend, pitch and the near and far distances. Most of
  // the values differ, so arguments passed on in the wrong order show up in the checks.
  engine::AudioSource* src = PlayAudioAtPos::PlayClipAt(clip, {1, 2, 3}, 0.6f, 1, 0.9f, 3, 500);
  ASSERT_NE(src, nullptr);
  engine::GameObject* obj = src->gameObject();
  EXPECT_EQ(src->clip, clip);
  EXPECT_FLOAT_EQ(src->volume, 0.6f);
  EXPECT_FLOAT_EQ(src->pitch, 0.9f);
  EXPECT_FLOAT_EQ(src->spatialBlend, 1);
  EXPECT_FLOAT_EQ(src->minDistance, 3);
  EXPECT_FLOAT_EQ(src->maxDistance, 500);
  EXPECT_NEAR(obj->transform()->position().z, 3, 1e-5);
  // At a pitch of 0.9 the 0.1 s clip lasts about 0.11 s. Two frames fall well inside that, and the
  // 0.3 s that follow run past it.
  Step(2);
  EXPECT_TRUE(obj->activeSelf()) << "still playing";
  StepSeconds(0.3f);
  EXPECT_FALSE(obj->activeSelf()) << "the copy is free again once the clip has played";
}

TEST_F(PoolTest, AHealthItemSoundsThroughThePositionalOneShot) {
  engine::GameObject* item = game.CreateObject("Medkit");
  item->transform()->SetPosition({4, 0, 1});
  auto* health = item->AddComponent<HealthPickup>();
  health->pickupSound = Clip("Gulp", 0.1f);
  // With one clip for both cases the test does not depend on whether the player had room for more
  // health.
  health->fullSound = health->pickupSound;
  Step(1);
  health->PickUpItem(player);
  // The sound object of pool 0 plays it at the item, with the item's values.
  engine::GameObject* sound = pool->objRegistry[0].pooledObjs[0].get();
  // This is the first sound of the test, so slot 0 of the circle is the one that plays it.
  ASSERT_TRUE(sound && sound->activeSelf());
  auto* src = sound->GetComponent<engine::AudioSource>();
  EXPECT_EQ(src->clip, health->pickupSound);
  EXPECT_FLOAT_EQ(src->volume, 0.75f);
  EXPECT_FLOAT_EQ(src->maxDistance, 500);
  EXPECT_NEAR(sound->transform()->position().x, 4, 1e-5);
}

TEST_F(PoolTest, NoClipOrNoPoolPlaysNothing) {
  EXPECT_EQ(PlayAudioAtPos::PlayClipAt(nullptr, {}, 1), nullptr);
  EXPECT_EQ(pool->objRegistry[0].nextActive, 0) << "a missing clip takes no sound object";
  // A good clip has nowhere to play once the pool is gone, so callers have to accept a null source
  // even when they do pass a clip.
  game.Destroy(pool->gameObject());
  Step(1);
  EXPECT_EQ(PlayAudioAtPos::PlayClipAt(Clip("Knock"), {}, 1), nullptr);
}

}  // namespace
}  // namespace game::effects_test
