// Arrows (look-ahead by draw, sticking, damage, collection, recycling), the grenade fuse,
// ejected shells and the falling prop.
#include <glm/geometric.hpp>

#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/level/ExplosiveObject.h"
#include "game/weapons/AmmoPickup.h"
#include "game/weapons/AppleFall.h"
#include "game/weapons/ArrowObject.h"
#include "game/weapons/GrenadeObject.h"
#include "game/weapons/ShellEjection.h"
#include "tests/game/effects/EffectsRig.h"

namespace game::effects_test {
namespace {

using engine::Vector3;

// Fixture for the arrow tests. A test puts a target on the +Z axis, calls Shoot and steps a frame,
// in which the arrow looks ahead and, on a hit, sticks, deals its damage and turns into a pick-up.
// Both pointers follow the last arrow shot; after a test has destroyed that arrow they must not be
// used until Shoot runs again.
class ArrowTest : public EffectsRig {
 protected:
  ArrowObject* arrow = nullptr;
  AmmoPickup* pickup = nullptr;

  // An arrow at the origin pointing down +Z, not moving: only the look-ahead ray finds things.
  void Shoot(float velFactor) {
    engine::GameObject* a = game.CreateObject("Arrow");
    a->SetLayer(12);
    auto* body = a->AddComponent<engine::Rigidbody>();
    body->useGravity = false;
    a->AddComponent<engine::BoxCollider>()->size = {0.04f, 0.04f, 0.7f};
    // The mesh sits on a child and nothing here assigns it, so the arrow has to find its
    // myMeshRenderer by itself.
    game.CreateObject("Shaft", a->transform())->AddComponent<engine::MeshRenderer>();
    pickup = a->AddComponent<AmmoPickup>();
    arrow = a->AddComponent<ArrowObject>();
    arrow->hitCheckDist = 0.5f;
    arrow->damage = 30;
    arrow->waitDuration = 2;
    arrow->InitializeProjectile();
    arrow->velFactor = velFactor;
    // The extra damage grows with the draw: nothing undrawn, 10 at half and 20 at full, which
    // makes 30 + 20 = 50 in the enemy test.
    arrow->damageAddAmt = 20 * velFactor;
    arrow->objectPoolIndex = 2;
  }
};

TEST_F(ArrowTest, AFullDrawLooksFourTimesAsFarAhead) {
  // The reach is 0.5 + 1.5 × draw: 0.5 undrawn, 1.25 at half and 2 at full. The walls stand just
  // inside or just outside these distances.
  struct Case {
    float velFactor, wallAt;
    bool hits;
  } cases[] = {{0, 0.45f, true}, {0, 0.6f, false}, {1, 1.9f, true}, {1, 2.1f, false}, {0.5f, 1.2f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "draw " << c.velFactor << ", wall at " << c.wallAt);
    // The centre goes half a metre behind wallAt, so that the near face of the wall is what stands
    // at that distance.
    engine::GameObject* wall = Surface("Wall", "Stone", {0, 0, c.wallAt + 0.5f});
    Shoot(c.velFactor);
    EXPECT_FLOAT_EQ(arrow->CheckDistance(), 0.5f + 1.5f * c.velFactor);
    Step(1);
    EXPECT_EQ(arrow->hit, c.hits);
    // Wall and arrow both go, and the step carries it out, so the next row's ray meets only its
    // own wall.
    game.Destroy(wall);
    game.Destroy(arrow->gameObject());
    Step(1);
  }
}

TEST_F(ArrowTest, ItSticksInABodyDamagesItAndCanThenBeCollected) {
  // Centred at 0.6 and half a metre deep, the apple has its near face at 0.35, within the 0.5
  // reach of an undrawn arrow.
  engine::GameObject* apple = Surface("Apple", "Wood", {0, 0, 0.6f}, {0.5f, 0.5f, 0.5f}, 0);
  auto* appleBody = apple->AddComponent<engine::Rigidbody>();
  // Gravity starts off so that the check after the hit can show that the blow reached AppleFall,
  // which turns it on.
  appleBody->useGravity = false;
  apple->AddComponent<AppleFall>();
  Shoot(0);
  EXPECT_FALSE(pickup->enabled()) << "not ammunition while it flies";
  EXPECT_FALSE(arrow->myMeshRenderer->enabled());
  Step(1);
  ASSERT_TRUE(arrow->hit);
  EXPECT_TRUE(arrow->myMeshRenderer->enabled());
  // Physics does not move a kinematic body, so the arrow stays where it stuck and follows its
  // parent.
  EXPECT_TRUE(arrow->myRigidbody->isKinematic);
  EXPECT_TRUE(appleBody->useGravity) << "the struck prop was knocked loose";
  EXPECT_GT(appleBody->velocity().z, 0) << "and pushed along the arrow";
  EXPECT_EQ(arrow->hitCol.get(), Col(apple));
  // The box grows from 0.04 to 0.08 in thickness and keeps its length.
  EXPECT_FLOAT_EQ(arrow->myBoxCol->size.x, 0.08f);
  EXPECT_FLOAT_EQ(arrow->myBoxCol->size.z, 0.7f);
  // It rides on a holder under the struck body.
  ASSERT_TRUE(arrow->emptyObject);
  // The chain is apple, holder, arrow. A moving apple carries the arrow along, and the holder has
  // to be cleared away once the arrow goes back to its pool.
  EXPECT_EQ(arrow->transform()->parent(), arrow->emptyObject->transform());
  EXPECT_EQ(arrow->emptyObject->transform()->parent(), apple->transform());
  EXPECT_EQ(player->GetComponent<FxPlayer>()->hitTimes, 1);
  // Stuck, it is ammunition for the bow, collected through the use action.
  EXPECT_TRUE(pickup->enabled());
  EXPECT_TRUE(arrow->gameObject()->CompareTag("Usable"));
  // The arrow hands its own pool index to the pick-up. With an index of 0 a collected arrow would
  // be destroyed instead of returned.
  EXPECT_EQ(pickup->objectPoolIndex, 2);
}

TEST_F(ArrowTest, EnemyPartsTakeTheDrawnDamageAndBrianPartsHoldTheArrowClose) {
  engine::GameObject* enemy = game.CreateObject("Enemy");
  auto* ai = enemy->AddComponent<FxAI>();
  engine::GameObject* body = Surface("Body", "Flesh", {0, 0, 1}, {1, 1, 1}, 13, enemy->transform());
  auto* character = body->AddComponent<FxCharacter>();
  auto* location = body->AddComponent<FxLocation>();
  // There are two AIs: one on the root and one on the struck part, which the location points to.
  // The brian case below checks the one on the root.
  auto* partAi = body->AddComponent<FxAI>();
  location->AIComponent = partAi;
  Shoot(1);
  Step(1);
  ASSERT_TRUE(arrow->hit);
  ASSERT_EQ(character->hits.size(), 1u);
  EXPECT_FLOAT_EQ(character->hits[0], 50) << "damage + the extra of a full draw";
  // A part that carries both receivers gets the hit through each of them, once and with the same
  // amount.
  ASSERT_EQ(location->hits.size(), 1u);
  EXPECT_FLOAT_EQ(location->hits[0], 50);
  // The arrow reaches the enemy as an arrow of the player's, flying along its forward.
  const Hit& h = character->taken[0];
  EXPECT_EQ(h.kind, HitKind::Arrow);
  EXPECT_TRUE(h.byPlayer());
  EXPECT_FALSE(h.isExplosion());
  // The attacker is the arrow itself; the player who shot it travels separately in the hit.
  EXPECT_EQ(h.attacker, arrow->transform());
  EXPECT_NEAR(glm::distance(h.direction, arrow->transform()->forward()), 0, 1e-4);
  EXPECT_EQ(h.player, player->GetComponent<FxPlayer>());
  game.Destroy(arrow->gameObject());
  Step(1);

  // The same body is struck again, so the one hit recorded from the first arrow must stay the only
  // one.
  location->brian = true;
  Shoot(1);
  Step(1);
  ASSERT_TRUE(arrow->hit);
  EXPECT_EQ(character->hits.size(), 1u) << "a brian part is not damaged";
  EXPECT_EQ(location->brianHits, 1);
  EXPECT_FALSE(ai->enabled());
  // The near face that the ray met is 0.5 from the part's centre, so 0.15 shows that the arrow was
  // moved in towards that centre.
  EXPECT_NEAR(glm::distance(arrow->transform()->position(), body->transform()->position()), 0.15f, 1e-4);
}

TEST_F(ArrowTest, ItIgnoresThePlayerAndGoesBackToThePoolWhenItsTimeIsUp) {
  // The near face is at 0.2, well within reach, so it is what the object is and not its distance
  // that keeps the arrow from striking it.
  Surface("Me", "Player", {0, 0, 0.7f}, {1, 1, 1}, 11);
  Shoot(0);
  Step(1);
  EXPECT_FALSE(arrow->hit);
  // An arrow that hits nothing has a limit of 3 s of its own. The waitDuration of 2 s counts only
  // from a hit.
  StepSeconds(3.1f);
  EXPECT_FALSE(arrow->gameObject()->activeSelf()) << "3 s without a hit";
  EXPECT_EQ(arrow->transform()->parent(), pool->transform());

  engine::GameObject* crate = Surface("Crate", "Wood", {0, 0, 0.6f}, {0.5f, 0.5f, 0.5f}, 0);
  crate->AddComponent<engine::Rigidbody>()->useGravity = false;
  arrow->gameObject()->SetActive(true);
  arrow->transform()->SetPosition({0, 0, 0});
  // The first flight has used up its 3 s, so initialising has to start the flight anew before the
  // arrow can strike again.
  arrow->InitializeProjectile();
  Step(1);
  ASSERT_TRUE(arrow->hit);
  engine::GameObject* holderObj = arrow->emptyObject.get();
  // The struck collider switched off (a prop broke): the arrow falls out.
  Col(crate)->SetEnabled(false);
  Step(1);
  EXPECT_TRUE(arrow->falling);
  // The arrow is handed back to physics with a solid box, so it can drop and come to rest on
  // things instead of passing through them.
  EXPECT_FALSE(arrow->myRigidbody->isKinematic);
  EXPECT_FALSE(arrow->myBoxCol->isTrigger);
  StepSeconds(2.1f);
  EXPECT_FALSE(arrow->gameObject()->activeSelf()) << "waitDuration after its hit";
  EXPECT_EQ(arrow->transform()->parent(), pool->transform());
  // The holder is looked up a frame later, once its destruction has been carried out.
  Step(1);
  EXPECT_EQ(game.Find("ArrowHolder"), nullptr) << "its holder went with it";
  (void)holderObj;
}

// ---------------------------------------------------------------------------------------

using GrenadeTest = EffectsRig;

TEST_F(GrenadeTest, ItGoesOffOnceItsFuseHasBurnt) {
  engine::GameObject* g = game.CreateObject("Grenade");
  // The grenade is built switched off and switched on when both components are in place, as it
  // would be when it leaves a pool.
  g->SetActive(false);
  auto* blast = g->AddComponent<ExplosiveObject>();
  blast->hitPoints = 1;
  blast->damageDelay = 0;
  blast->returnToPool = true;
  auto* grenade = g->AddComponent<GrenadeObject>();
  g->SetActive(true);
  grenade->fuseTimeAmt = 0.5f;  // set by the throw after the grenade left the pool
  StepSeconds(0.4f);
  EXPECT_TRUE(g->activeSelf());
  EXPECT_FLOAT_EQ(blast->hitPoints, 1);
  StepSeconds(0.2f);
  EXPECT_FALSE(g->activeSelf()) << "it went off and, pooled, handed itself back";
  EXPECT_FALSE(blast->detonated) << "armed again for its next throw";
  // Thrown again: the fuse is lit afresh.
  g->SetActive(true);
  // The times are the same as for the first throw: 0.4 s is short of the 0.5 s fuse and 0.6 s is
  // past it. A fuse that still counted from the first throw would go off before the check at 0.4
  // s.
  StepSeconds(0.4f);
  EXPECT_TRUE(g->activeSelf());
  StepSeconds(0.2f);
  EXPECT_FALSE(g->activeSelf());
}

// ---------------------------------------------------------------------------------------

using ShellTest = EffectsRig;

TEST_F(ShellTest, TheEjectionPushSurvivesTheSpinAndTheShellClinksOnceAndReturns) {
  engine::GameObject* s = game.CreateObject("Shell");
  auto* body = s->AddComponent<engine::Rigidbody>();
  body->useGravity = false;
  s->AddComponent<engine::SphereCollider>()->radius = 0.01f;
  auto* shell = s->AddComponent<ShellEjection>();
  shell->shellSounds = {Clip("clink")};
  shell->WeaponBehaviorComponent = weapon;  // the shell takes its spin and its stay from the weapon
  weapon->shells.shellDuration = 1;
  shell->RBPoolIndex = 1;
  body->SetAngularVelocity({0, 30, 0});  // spin left from its last use
  body->AddForce({0, 0, 2}, engine::ForceMode::Impulse);
  // It runs after the push, and that order is the point of the test: the old spin has to be
  // replaced while the speed from the impulse stays.
  shell->InitializeShell();
  EXPECT_FLOAT_EQ(body->maxAngularVelocity, 100);
  EXPECT_GT(body->velocity().z, 1.9f) << "the weapon's push is kept";
  // The side to which the shell spins may differ from run to run, so either sign passes.
  EXPECT_TRUE(shell->rotateAmt == 1 || shell->rotateAmt == -1);
  EXPECT_NE(glm::length(body->angularVelocity()), 0);
  engine::Collision contact;
  shell->OnCollisionEnter(contact);
  shell->OnCollisionEnter(contact);
  // A clink borrows one copy of pool 0, so the index has moved by one although there were two
  // contacts.
  EXPECT_EQ(pool->objRegistry[0].nextActive, 1) << "one clink";
  StepSeconds(1.1f);
  EXPECT_FALSE(s->activeSelf());
  EXPECT_EQ(s->transform()->parent(), pool->transform());
}

// ---------------------------------------------------------------------------------------

using AppleTest = EffectsRig;

TEST_F(AppleTest, AHitOrABumpReleasesItOnceWithASound) {
  engine::GameObject* a = game.CreateObject("Apple");
  auto* body = a->AddComponent<engine::Rigidbody>();
  body->useGravity = false;
  auto* audio = a->AddComponent<engine::AudioSource>();
  audio->playOnAwake = false;
  audio->clip = Clip("thud", 0.5f);
  auto* apple = a->AddComponent<AppleFall>();
  engine::Time::SetTimeScale(0.5f);
  apple->ApplyDamage(10);
  EXPECT_TRUE(body->useGravity);
  EXPECT_TRUE(audio->isPlaying());
  // The pitch follows the time scale: 0.375 and 0.5 at half speed stand for 0.75 and 1 at normal
  // speed.
  EXPECT_GE(audio->pitch, 0.375f);
  EXPECT_LE(audio->pitch, 0.5f);
  // Stopped by hand, so that a second release would show itself by starting the sound again.
  audio->Stop();
  apple->OnCollisionEnter(engine::Collision{});
  EXPECT_FALSE(audio->isPlaying()) << "released once";
  // The time scale does not belong to this test's objects, so it is put back for the tests that
  // run after it.
  engine::Time::SetTimeScale(1);
}

}  // namespace
}  // namespace game::effects_test
