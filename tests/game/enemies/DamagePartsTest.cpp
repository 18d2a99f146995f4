// Body parts: the multiplier on the player's hits, the part without its references, dead
// neighbours passing through, the brian kind's reaction, and blasts reaching it.
#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "game/level/Blast.h"
#include "tests/game/enemies/DamageRig.h"

namespace game::damage_test {
namespace {

class Parts : public DamageRig {};

// The part doubles the player's 10 points, 1000 - 10 * 2 = 980, while a blast or another enemy
// takes the plain 10 and leaves 990.
TEST_F(Parts, MultiplierOnlyOnThePlayersHits) {
  struct {
    const char* name;
    bool isPlayer, isExplosion, byEnemy;
    float expected;
  } cases[] = {{"the player's hit", true, false, false, 980},
               {"a blast", false, true, false, 990},
               {"an enemy's shot", false, false, true, 990}};
  Enemy shooter = Attacker(3);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Enemy e = MakeEnemy("Robot", 1000, 2);
    // Without the robot flag one hit would kill, and there would be no remaining hit points to
    // compare.
    e.damage->robot = true;
    e.parts[0]->damageMultiplier = 2;
    Wake(e);
    e.parts[0]->ApplyDamage(10, {0, 0, 1}, {0, 1, -5}, c.byEnemy ? shooter.root->transform() : nullptr, c.isPlayer,
                            c.isExplosion);
    EXPECT_FLOAT_EQ(e.damage->hitPoints, c.expected);
  }
}

TEST_F(Parts, PartWithoutItsReferencesLogsAndDropsTheHit) {
  const std::string message =
      "<color=red>LocationDamage:</color> NPC body part hit without reference to its main AI script component, "
      "please set reference in inspector.";
  Enemy e = Spawn("Robot", 100, 2);
  // One part with no owner, one whose owner carries no damage component.
  e.parts[0]->AIComponent = nullptr;
  engine::GameObject* bare = game.CreateObject("Bare");
  e.parts[1]->AIComponent = bare->AddComponent<AI>();
  for (LocationDamage* part : e.parts) {
    // Taking the line number before each call limits the check to what that one hit logs, so
    // exactly one message per part is proved.
    const std::size_t from = engine::Log::NextLineNumber();
    part->ApplyDamage(10, {0, 0, 1}, {0, 0, 0}, nullptr, true, false);
    const auto lines = engine::Log::LinesSince(from);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(message), std::string::npos) << lines[0];
  }
  EXPECT_FLOAT_EQ(e.damage->hitPoints, 100);
}

// A dead enemy's part falling on a living one's stops colliding with it.
TEST_F(Parts, DeadNeighboursPartsPassThrough) {
  // The living part is at y = 0.3 and the dead one at 1.3, with the floor's top at -0.4. If they
  // still collided, the falling part would come to rest at 0.5, above the living one.
  Enemy living = Spawn("Living", 100, 1, {0, 0, 0});
  Enemy dead = Spawn("Dead", 100, 1, {0, 1.0f, 0});
  engine::GameObject* floor = game.CreateObject("Floor");
  floor->SetLayer(10);
  floor->transform()->SetPosition({0, -0.5f, 0});
  floor->AddComponent<engine::BoxCollider>()->size = {10, 0.2f, 10};
  // The disabled behaviour is what marks this enemy as dead; its hit points are untouched.
  dead.ai->SetEnabled(false);
  auto* fallen = dead.parts[0]->GetComponent<engine::Rigidbody>();
  // Parts are kinematic while alive, so the body has to be released before it can fall.
  fallen->isKinematic = false;
  auto* a = living.parts[0]->GetComponent<engine::Collider>();
  auto* b = dead.parts[0]->GetComponent<engine::Collider>();
  EXPECT_FALSE(engine::Physics::GetIgnoreCollision(*a, *b));
  StepSeconds(1);
  EXPECT_TRUE(engine::Physics::GetIgnoreCollision(*a, *b));
  EXPECT_LT(fallen->position().y, living.parts[0]->transform()->position().y) << "it fell through";
}

TEST_F(Parts, BrianReactionAndTheScreamShownOnce) {
  Enemy e = MakeEnemy("Brian", 100, 2);
  e.ai->brian = true;
  LocationDamage* brianPart = e.parts[0];
  LocationDamage* plainPart = e.parts[1];
  // The flag is set on one part only, so the other shows what a part does without it.
  brianPart->brian = true;
  engine::GameObject* scream = game.CreateObject("Scream");
  scream->SetActive(false);
  brianPart->scream = scream;
  engine::GameObject* plainScream = game.CreateObject("PlainScream");
  plainScream->SetActive(false);
  plainPart->scream = plainScream;
  Wake(e);

  brianPart->hitbrian();
  EXPECT_TRUE(scream->activeSelf());
  EXPECT_TRUE(brianPart->screamState);
  EXPECT_FALSE(brianPart->GetComponent<engine::Collider>()->enabled());
  // The scream is hidden by hand, so a second showing would be noticed. `screamState` remembers
  // that it has been shown.
  scream->SetActive(false);
  brianPart->hitbrian();
  EXPECT_FALSE(scream->activeSelf()) << "shown once";
  // The struck part's collider goes off with the reaction and is back after 3.1 s, so hits pass
  // through the part for a while.
  StepSeconds(3.1f);
  EXPECT_TRUE(brianPart->GetComponent<engine::Collider>()->enabled());

  plainPart->hitbrian();
  EXPECT_TRUE(plainScream->activeSelf()) << "any part shows its scream";
  EXPECT_TRUE(plainPart->GetComponent<engine::Collider>()->enabled()) << "only the brian kind reacts";
  const int before = player->bulletTimes;
  for (int i = 0; i < 40; ++i) plainPart->hitbrian();
  EXPECT_EQ(player->bulletTimes, before);
  // Forty calls at one in two give about 20 bullet times. The limits of 5 and 35 are far from
  // that, so a different order of random draws should not break the test.
  for (int i = 0; i < 40; ++i) brianPart->hitbrian();
  EXPECT_GT(player->bulletTimes - before, 5);
  EXPECT_LT(player->bulletTimes - before, 35) << "about one in two";

  // Enabled again, the part may scream again.
  brianPart->gameObject()->SetActive(false);
  // Waking the part clears `screamState`, so an enemy that is switched off and on can scream once
  // more.
  brianPart->gameObject()->SetActive(true);
  EXPECT_FALSE(brianPart->screamState);
}

TEST_F(Parts, BlastStartlesTheBrianKind) {
  Enemy e = MakeEnemy("Brian", 100, 1, {0, 0, 2});
  // Only the part carries the flag here, not the behaviour, so the part's own flag is enough for
  // the reaction.
  e.parts[0]->brian = true;
  engine::GameObject* scream = game.CreateObject("Scream");
  scream->SetActive(false);
  e.parts[0]->scream = scream;
  Wake(e);
  engine::GameObject* barrel = game.CreateObject("Barrel");
  BlastSpec spec;
  spec.center = {0, 0, 0};
  // The part is about 2 units from the centre, sqrt(2 * 2 + 0.3 * 0.3), well within the reach of
  // 7.
  spec.reach = 7;
  spec.damage = 50;
  ApplyBlast(*barrel->transform(), spec);
  EXPECT_TRUE(scream->activeSelf());
  EXPECT_FALSE(e.parts[0]->GetComponent<engine::Collider>()->enabled());
}

}  // namespace
}  // namespace game::damage_test
