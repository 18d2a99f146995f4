// The three forms of death: the ragdoll of the enemy's own bodies (with the dropped gun), the
// dead model that takes the live pose, and the robot's timed death with its barrel; the
// corpse that stays standing; and the timed removal of bodies.
#include <glm/geometric.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/physics/Physics.h"
#include "game/enemies/NPCSpawner.h"
#include "game/level/ExplosiveObject.h"
#include "game/weapons/ArrowObject.h"
#include "game/weapons/WeaponPickup.h"
#include "tests/game/enemies/DamageRig.h"

namespace game::damage_test {
namespace {

using engine::Vector3;

// Both helpers that build things leave the state a death has to change: arrows are held and clips
// loop, so a freed arrow or a stopped clip can be put down to the death.
class Death : public DamageRig {
 protected:
  // A stuck arrow under `parent`, as an arrow that hit looks: kinematic, a trigger, held.
  ArrowObject* StuckArrow(engine::Transform* parent, bool active = true) {
    // The object's active state is set before its components are added, so an arrow asked for as
    // inactive never wakes. `hitTime` is the current time and `waitDuration` is longer than these
    // tests run.
    engine::GameObject* go = game.CreateObject("Arrow", parent);
    go->SetActive(active);
    go->AddComponent<engine::Rigidbody>()->isKinematic = true;
    go->AddComponent<engine::BoxCollider>()->isTrigger = true;
    auto* arrow = go->AddComponent<ArrowObject>();
    arrow->hit = true;
    arrow->waitDuration = 100;
    arrow->hitTime = engine::Time::time();
    return arrow;
  }
  // Freed is the reverse of what StuckArrow sets up: a dynamic body, a solid collider and no
  // parent. The missing parent matters most, because destroying a corpse destroys its children
  // too.
  static void ExpectFreed(ArrowObject* arrow) {
    engine::GameObject* go = arrow->gameObject();
    EXPECT_EQ(go->transform()->parent(), nullptr);
    EXPECT_EQ(go->tag(), "Usable");
    EXPECT_TRUE(arrow->falling);
    EXPECT_FALSE(go->GetComponent<engine::Rigidbody>()->isKinematic);
    EXPECT_FALSE(go->GetComponent<engine::BoxCollider>()->isTrigger);
  }
  // Call this before Wake, so that the behaviour has its animation on its first frame. Automatic
  // play is off, so a playing clip was started by the game code, and looping clips do not run out
  // by themselves.
  engine::Animation* Clips(Enemy& e, std::initializer_list<const char*> names) {
    auto* anim = e.root->AddComponent<engine::Animation>();
    anim->playAutomatically = false;
    for (const char* n : names) anim->AddClip(engine::AnimationClip(n, 2, engine::WrapMode::Loop));
    e.ai->AnimationComponent = anim;
    return anim;
  }
};

// ---------------------------------------------------------------- ragdoll

TEST_F(Death, RagdollGoesLimpDropsTheGunAndLeaves) {
  // Eleven parts with a body each, and no dead model or robot flag, lead to the ragdoll form of
  // death.
  Enemy z = MakeEnemy("Zombie", 100, 11);
  engine::Animation* anim = Clips(z, {"idle", "gshot"});  // no die sound: nothing else stops the clips
  // Part 7 is "RightForeArm" in the rig's list of names, so the gun hangs from a body that goes
  // limp.
  engine::Transform* hand = z.parts[7]->transform();
  engine::GameObject* gun = game.CreateObject("Gun", hand);
  gun->transform()->SetLocalEulerAngles({0, 90, 0});
  // The item lies under the inactive holder and never runs itself. The death has to make a copy of
  // it, which is why the dropped gun is later compared with `item`.
  engine::GameObject* item = game.CreateObject("GunItem", templates->transform());
  item->AddComponent<WeaponPickup>();
  z.damage->gunObj = gun->transform();
  z.damage->gunItem = item;
  z.damage->gunStayTime = 2;
  engine::GameObject* spawnerObj = game.CreateObject("Spawner");
  auto* spawner = spawnerObj->AddComponent<NPCSpawner>();
  // The enemy is in the spawner's list as well as the registry, and its death has to clear it from
  // both.
  spawner->Npcs.emplace_back(z.ai);
  z.ai->spawned = true;
  Wake(z);
  z.ai->NPCSpawnerComponent = spawner;
  ASSERT_EQ(z.damage->bodies.size(), 11u);

  // Alive: the bodies follow the animation.
  EXPECT_TRUE(z.damage->ragdollState);
  for (const auto& b : z.damage->bodies) EXPECT_TRUE(b->isKinematic);
  EXPECT_TRUE(anim->IsPlaying("idle"));

  engine::Rigidbody* struck = z.parts[2]->thisRigidBody.get();
  ASSERT_NE(struck, nullptr);
  // The gun's place is read before the hit, because afterwards the gun is hidden and the bodies
  // begin to move.
  const Vector3 gunPos = gun->transform()->position();
  const engine::Quaternion gunRot = gun->transform()->rotation();
  // One point kills an enemy with 100 hit points here: without the `robot` flag, hits do not wear
  // it down. The hit goes through part 2, the chest, so that this part's body is the one to be
  // pushed.
  z.parts[2]->ApplyDamage(1, {0, 0, 1}, {0, 1, -10}, playerObj->transform(), true, false);

  // No frame has run since the hit, so these changes happen inside the call. The bodies turn
  // dynamic only in the following frame, which the next block checks.
  EXPECT_TRUE(z.damage->ragdollActive);
  EXPECT_FALSE(z.ai->enabled());
  EXPECT_FALSE(z.agent->enabled());
  EXPECT_FALSE(z.attack->enabled());
  EXPECT_FALSE(Registered(z.ai));
  EXPECT_TRUE(spawner->Npcs.empty());

  Step(1);
  EXPECT_FALSE(z.damage->ragdollState);
  for (const auto& b : z.damage->bodies) EXPECT_FALSE(b->isKinematic);
  EXPECT_FALSE(anim->isPlaying()) << "the clips must not pose the dynamic bodies";
  for (const auto& a : z.damage->bodies) {
    auto* ca = a->GetComponent<engine::Collider>();
    // The corpse must not block or shove the player, so each body ignores the player's capsule.
    // The bodies still collide with one another, or the limbs would sink into the trunk.
    EXPECT_TRUE(engine::Physics::GetIgnoreCollision(*ca, *capsule));
    for (const auto& b : z.damage->bodies)
      if (a.get() != b.get()) {
        EXPECT_FALSE(engine::Physics::GetIgnoreCollision(*ca, *b->GetComponent<engine::Collider>()));
      }
  }
  EXPECT_FALSE(gun->activeSelf());
  engine::GameObject* dropped = z.damage->gunInst.get();
  ASSERT_NE(dropped, nullptr);
  EXPECT_NE(dropped, item);
  EXPECT_LT(glm::distance(dropped->transform()->position(), gunPos + Vector3(0, 0, 0.35f)), 1e-3f);
  // The drop is turned relative to the gun's world rotation, so the gun's own 90 degrees carry
  // over. The absolute value of the dot product is used because q and -q are the same rotation.
  const engine::Quaternion expected = gunRot * engine::Euler({0, 180, 180});
  EXPECT_GT(std::abs(glm::dot(dropped->transform()->rotation(), expected)), 0.9999f);

  // One frame is about 0.017 s, too short for the 0.02 s delay; after these two frames 0.05 s have
  // passed.
  Step(2);  // the push lands 0.02 s after the death
  EXPECT_GT(struck->velocity().z, 2.0f);
  EXPECT_LT(std::abs(z.damage->bodies[0]->velocity().z), 0.5f) << "only the struck part is pushed";

  // With a stay time of 2 s, the gun is looked for about 1.85 s after the death, when it must
  // still lie there, and about 2.15 s after it, when it must be gone.
  StepSeconds(1.8f);
  EXPECT_TRUE(z.damage->gunInst);
  StepSeconds(0.3f);
  EXPECT_FALSE(z.damage->gunInst) << "the dropped gun goes after its stay time";
}

TEST_F(Death, BulletTimeOnlyForThePlayersAndBlastKills) {
  struct {
    const char* name;
    bool byEnemy, isPlayer, isExplosion;
    int bulletTimes;
  } cases[] = {{"the player's kill", false, true, false, 1},
               {"a blast's kill", false, false, true, 1},
               {"another enemy's kill", true, false, false, 0}};
  Enemy shooter = Attacker(3);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one player, so the counter starts from zero each time. It is read straight
    // after the hit, without a frame between, so the kill itself has to ask for the bullet time.
    player->bulletTimes = 0;
    Enemy e = MakeEnemy("Zombie", 100, 2);
    // A chance of 1 takes the dice out: a count of 0 can then only come from who made the kill.
    e.damage->sloMoKillChance = 1;
    Wake(e);
    Hit(e.damage, 1, c.byEnemy ? shooter.root->transform() : nullptr, c.isPlayer, c.isExplosion);
    EXPECT_TRUE(e.damage->ragdollActive);
    EXPECT_EQ(player->bulletTimes, c.bulletTimes);
  }
}

TEST_F(Death, EnablingAgainResetsHitPointsWithoutDuplicates) {
  Enemy z = Spawn("Zombie", 100, 11);
  z.damage->robot = true;  // keeps the hit points readable
  // The hit leaves 70 of 100, so a reset to 100 is visible. Gathering the bodies a second time
  // without clearing the list would give 22 instead of 11.
  Hit(z.damage, 30);
  z.root->SetActive(false);
  z.root->SetActive(true);
  EXPECT_FLOAT_EQ(z.damage->hitPoints, 100);
  EXPECT_EQ(z.damage->bodies.size(), 11u);
}

// ---------------------------------------------------------------- dead model

// The live model: Hips > Chest > Head, posed; the dead model has the same names and a spare.
class DeadModel : public Death {
 protected:
  engine::GameObject* deadTemplate = nullptr;
  Enemy z;

  // PushByTheStruckPartOrByTheBlast calls this again to get a fresh template and enemy, so it must
  // not rely on running once. The template's bones all sit at zero, so a pose found on the dead
  // model must have been copied from the live one.
  void SetUp() override {
    deadTemplate = game.CreateObject("ZombieDead", templates->transform());
    engine::GameObject* hips = Bone(deadTemplate->transform(), "Hips", {0, 0, 0}, true);
    engine::GameObject* chest = Bone(hips->transform(), "Chest", {0, 0, 0}, true);
    Bone(chest->transform(), "Head", {0, 0, 0}, false);
    Bone(deadTemplate->transform(), "Spare", {0, 0, 0}, false);
    engine::GameObject* gun = game.CreateObject("Gun", chest->transform());
    auto* remover = deadTemplate->AddComponent<RemoveBody>();
    // The remover starts disabled, so the corpse's timer can run only if the death switches it on.
    remover->SetEnabled(false);
    remover->GunPickup = gun;

    // With 0 parts the enemy has a single body on its root and its bones are bare transforms, so
    // it does not go limp as a ragdoll.
    z = MakeEnemy("Zombie", 100, 0, {0, 0, 0});
    engine::GameObject* lhips = Bone(z.root->transform(), "Hips", {0, 1, 0}, false);
    lhips->transform()->SetLocalEulerAngles({0, 30, 0});
    engine::GameObject* lchest = Bone(lhips->transform(), "Chest", {0, 0.5f, 0}, false);
    lchest->transform()->SetLocalEulerAngles({10, 0, 0});
    Bone(lchest->transform(), "Head", {0, 0.4f, 0.05f}, false);
    // This template selects the dead model. The same one-body enemy without it would stay
    // standing.
    z.damage->deadReplacement = deadTemplate;
    z.damage->removeBody = true;
  }

  // Bones with a body have gravity off, so any speed measured on them comes from the push and not
  // from falling.
  engine::GameObject* Bone(engine::Transform* parent, const char* name, Vector3 local, bool body) {
    engine::GameObject* go = game.CreateObject(name, parent);
    go->SetLayer(13);
    go->transform()->SetLocalPosition(local);
    if (body) {
      go->AddComponent<engine::BoxCollider>()->size = {0.3f, 0.3f, 0.3f};
      go->AddComponent<engine::Rigidbody>()->useGravity = false;
    }
    return go;
  }
};

TEST_F(DeadModel, TakesThePoseIsPushedAndGoesAfterItsStayTime) {
  engine::Transform* liveChest = z.root->transform()->Find("Hips/Chest");
  Wake(z);
  ArrowObject* arrow = StuckArrow(liveChest);
  // The second arrow is inactive, so the search for stuck arrows has to include inactive children.
  ArrowObject* hidden = StuckArrow(liveChest, false);
  // The pose is saved before the hit because the live enemy is destroyed with its bones soon
  // after. Here the chest stands at y = 1 + 0.5 = 1.5.
  const Vector3 chestPos = liveChest->position();
  const engine::Quaternion chestRot = liveChest->rotation();
  const Vector3 headPos = liveChest->Find("Head")->position();

  Hit(z.damage, 1, playerObj->transform(), true, false);

  // `dead` is fetched before any frame runs. After the next steps the live enemy is gone, and
  // nothing reached through `z` may be used.
  engine::Transform* dead = z.damage->dead.get();
  ASSERT_NE(dead, nullptr);
  EXPECT_LT(glm::distance(dead->Find("Hips/Chest")->position(), chestPos), 1e-4f);
  EXPECT_GT(std::abs(glm::dot(dead->Find("Hips/Chest")->rotation(), chestRot)), 0.9999f);
  EXPECT_LT(glm::distance(dead->Find("Hips/Chest/Head")->position(), headPos), 1e-4f);
  EXPECT_EQ(dead->Find("Spare")->localPosition(), Vector3(0, 0, 0)) << "a part the live model lacks stays";
  EXPECT_FALSE(z.ai->enabled());
  EXPECT_FALSE(z.attack->enabled());
  EXPECT_FALSE(Registered(z.ai));
  ExpectFreed(arrow);
  ExpectFreed(hidden);
  // Passing true includes inactive children, so no collider of the corpse escapes the check.
  for (auto* c : dead->gameObject()->GetComponentsInChildren<engine::Collider>(true))
    EXPECT_TRUE(engine::Physics::GetIgnoreCollision(*c, *capsule));
  ASSERT_TRUE(z.damage->RemoveBodyComponent);
  EXPECT_EQ(z.damage->RemoveBodyComponent->gameObject(), dead->gameObject());
  EXPECT_TRUE(z.damage->RemoveBodyComponent->enabled());

  Step(2);
  EXPECT_EQ(game.Find("Zombie"), nullptr) << "the live enemy is gone";
  // Not the struck part's branch (no sideways direction): the chest alone is pushed away
  // from the attacker.
  auto* chestBody = dead->Find("Hips/Chest")->gameObject()->GetComponent<engine::Rigidbody>();
  auto* hipsBody = dead->Find("Hips")->gameObject()->GetComponent<engine::Rigidbody>();
  EXPECT_GT(chestBody->velocity().z, 5.0f);
  EXPECT_LT(glm::length(hipsBody->velocity()), 0.5f);

  // An arrow that lands in the corpse afterwards goes free when the corpse goes.
  ArrowObject* late = StuckArrow(dead->Find("Hips"));
  engine::Ref<engine::GameObject> deadRef = dead->gameObject();
  engine::Ref<engine::GameObject> gun = dead->Find("Hips/Chest/Gun")->gameObject();
  // The corpse must outlast about 4.5 s and be gone after about 5.5 s, which brackets the stay
  // time without fixing the exact frame.
  StepSeconds(4.5f);
  EXPECT_TRUE(deadRef);
  StepSeconds(1.0f);
  EXPECT_FALSE(deadRef) << "removed after its stay time";
  ASSERT_TRUE(gun);
  // The gun hung from the chest, so it survives only because it was taken out of the hierarchy
  // before the corpse was destroyed.
  EXPECT_EQ(gun->transform()->parent(), nullptr);
  ExpectFreed(late);
}

TEST_F(DeadModel, NotParentTakesTheParentAway) {
  engine::GameObject* group = game.CreateObject("Group");
  engine::GameObject* sibling = game.CreateObject("Sibling", group->transform());
  z.root->transform()->SetParent(group->transform());
  z.damage->notParent = true;
  Wake(z);
  // Weak references are needed because the hit destroys the whole group, with the sibling that
  // took no damage.
  engine::Ref<engine::GameObject> groupRef = group, siblingRef = sibling;
  Hit(z.damage, 1);
  Step(1);
  EXPECT_FALSE(groupRef);
  EXPECT_FALSE(siblingRef);
  EXPECT_NE(game.Find("ZombieDead"), nullptr) << "the dead model is not under the parent";
}

struct PushCase {
  const char* name;
  Vector3 from, dir;
  bool explosion;
};

// The shot flies along y = 1. The hips' box is centred there and reaches from 0.85 to 1.15, while
// the chest's box is centred at 1.5 and lies clear of the line, so the cast can find only the
// hips.
TEST_F(DeadModel, PushByTheStruckPartOrByTheBlast) {
  const PushCase cases[] = {
      {"sideways: the part the cast finds", {-10, 1, 0}, {1, 0, 0}, false},
      {"a blast: every body", {0, 1, -3}, {0, 0, 1}, true},
  };
  z.root->transform()->SetPosition({0, 0, 0});
  Wake(z);
  engine::Transform* dead = nullptr;
  for (const PushCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.explosion) {  // a fresh enemy for the second case
      // The first case used up its enemy, so the blast needs a new one. This ties the rebuild to
      // the explosion flag: a further shot case would need its own SetUp as well.
      SetUp();
      Wake(z);
    }
    // Called directly, because Hit has a fixed direction and origin. The force argument is 0, so
    // the speeds checked below do not depend on it.
    z.damage->ApplyDamage(1, c.dir, c.from, nullptr, false, c.explosion, nullptr, 0);
    dead = z.damage->dead.get();
    ASSERT_NE(dead, nullptr);
    Step(2);
    auto* hips = dead->Find("Hips")->gameObject()->GetComponent<engine::Rigidbody>();
    auto* chest = dead->Find("Hips/Chest")->gameObject()->GetComponent<engine::Rigidbody>();
    if (c.explosion) {
      for (auto* b : {hips, chest}) {
        // The blast is checked against a range of speeds, and z must be positive because the blast
        // comes from z = -3.
        EXPECT_GE(glm::length(b->velocity()), 4.4f);
        EXPECT_LE(glm::length(b->velocity()), 7.6f);
        EXPECT_GT(b->velocity().z, 0);
      }
    } else {
      EXPECT_GT(hips->velocity().x, 8.0f) << "the hips lie on the line of the shot";
      EXPECT_LT(glm::length(chest->velocity()), 0.5f);
    }
    // The old corpse is removed before the next enemy is built at the same place, or their bodies
    // would overlap and push each other.
    game.Destroy(dead->gameObject());
    Step(1);
  }
}

// ---------------------------------------------------------------- robot, standing corpse

TEST_F(Death, RobotPlaysDieAfterASecondAndSetsOffItsBarrel) {
  // The robot flag makes hits wear the hit points down, so the blow below deals 200 against 100.
  Enemy r = MakeEnemy("Robot", 100, 0);
  r.damage->robot = true;
  r.damage->dieSound = engine::AudioClip::Create("RobotDie", 4410, 1, 44100);
  engine::Animation* anim = Clips(r, {"idle", "die"});
  engine::GameObject* barrel = game.CreateObject("Barrel", r.root->transform());
  barrel->AddComponent<engine::BoxCollider>();
  auto* bomb = barrel->AddComponent<ExplosiveObject>();
  bomb->damageDelay = 0.2f;
  // The barrel's script is disabled, so it goes off only if the death enables and detonates it.
  bomb->SetEnabled(false);
  r.damage->exploder = barrel;
  auto* remover = r.root->AddComponent<RemoveBody>();
  remover->SetEnabled(false);
  r.damage->removeBody = true;
  Wake(r);
  // The barrel destroys itself during the test, so it is watched through a weak reference.
  engine::Ref<engine::GameObject> barrelRef = barrel;

  Hit(r.damage, 200, playerObj->transform(), true, false);
  EXPECT_FALSE(r.ai->enabled());
  EXPECT_FALSE(r.attack->enabled()) << "the corpse shoots no more";
  EXPECT_TRUE(remover->enabled());
  EXPECT_TRUE(bomb->enabled());
  EXPECT_TRUE(bomb->detonated);
  EXPECT_FALSE(Registered(r.ai));

  // At 0.9 s the barrel's 0.2 s delay is long over but the die clip must not have begun. At 1.1 s
  // it must be playing, which brackets the one-second wait.
  StepSeconds(0.9f);
  EXPECT_FALSE(anim->IsPlaying("die"));
  EXPECT_FALSE(barrelRef) << "the barrel went off and left";
  StepSeconds(0.2f);
  EXPECT_TRUE(anim->IsPlaying("die"));
  EXPECT_NE(game.Find("Robot"), nullptr) << "the robot stays until its removal";
}

// One body, no dead model and no robot flag: nothing is there to go limp or to be swapped in, so
// the object stays in the level and its parts are switched off instead.
TEST_F(Death, OneBodyCorpseStaysStandingWithEverythingOff) {
  Enemy z = Spawn("Zombie", 100, 0);
  Enemy shooter = Attacker(3);
  Hit(z.damage, 1, shooter.root->transform(), false, false);
  EXPECT_LE(z.damage->hitPoints, 0);
  EXPECT_FALSE(z.ai->enabled());
  EXPECT_FALSE(z.attack->enabled());
  // The agent is stopped here, whereas the ragdoll's death disables it.
  EXPECT_TRUE(z.agent->isStopped);
  EXPECT_FALSE(Registered(z.ai));
  EXPECT_FALSE(z.damage->TakesDirectHits()) << "other enemies and weapons take it for dead";
  StepSeconds(2);
  EXPECT_NE(game.Find("Zombie"), nullptr);
}

// ---------------------------------------------------------------- the pose copy

TEST(PoseCopy, CopiesByNameThroughDirectChildrenOnly) {
  engine::Game game;
  auto make = [&](const char* name, engine::Transform* parent, Vector3 local, Vector3 euler) {
    engine::GameObject* go = game.CreateObject(name, parent);
    go->transform()->SetLocalPosition(local);
    go->transform()->SetLocalEulerAngles(euler);
    return go->transform();
  };
  engine::Transform* src = make("Live", nullptr, {1, 0, 2}, {0, 90, 0});
  engine::Transform* sHips = make("Hips", src, {0, 1, 0}, {0, 0, 20});
  make("Leg", sHips, {0.2f, -0.5f, 0}, {30, 0, 0});
  // "Arm" lies one level deeper in the live model than in the dead one. A search through all
  // descendants would find it and move the dead arm, which the copy must not do.
  engine::Transform* sDeep = make("Arm", sHips, {0.3f, 0.2f, 0}, {0, 0, 45});  // under Hips only

  engine::Transform* dst = make("Dead", nullptr, {9, 9, 9}, {0, 0, 0});
  engine::Transform* dHips = make("Hips", dst, {0, 0, 0}, {0, 0, 0});
  engine::Transform* dLeg = make("Leg", dHips, {0, 0, 0}, {0, 0, 0});
  engine::Transform* dArm = make("Arm", dst, {0, 0, 0}, {0, 0, 0});  // directly under the root
  engine::Transform* dTail = make("Tail", dst, {0, 0, 0}, {0, 0, 0});

  // The root's own position is copied too: the dead root goes from (9, 9, 9) to (1, 0, 2), and the
  // world positions of the bones depend on that.
  CharacterDamage::CopyPose(*src, *dst);

  EXPECT_LT(glm::distance(dst->position(), src->position()), 1e-5f);
  EXPECT_LT(glm::distance(dHips->position(), sHips->position()), 1e-5f);
  EXPECT_GT(std::abs(glm::dot(dHips->rotation(), sHips->rotation())), 0.99999f);
  EXPECT_LT(glm::distance(dLeg->position(), sHips->Find("Leg")->position()), 1e-5f);
  // "Arm" is no direct child of the live root: the dead one keeps its place under the root.
  EXPECT_GT(glm::distance(dArm->position(), sDeep->position()), 0.1f);
  // The arm's local position is still zero, so it has simply moved along with the root.
  EXPECT_LT(glm::distance(dArm->position(), dst->position()), 1e-5f);
  EXPECT_EQ(dTail->localPosition(), Vector3(0, 0, 0));
}

}  // namespace
}  // namespace game::damage_test
