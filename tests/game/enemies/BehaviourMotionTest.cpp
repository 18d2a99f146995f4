// How an enemy shows its moves (animation flags, clips, footstep period, model yaw), the
// hunter's start, giving up a target, the player's capsule and the Morvek's life bar.
#include "engine/anim/Animation.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Image.h"
#include "tests/game/enemies/BehaviourRig.h"

namespace game::behaviour_test {
namespace {

using Motion = BehaviourRig;

// Each speed goes through SetSpeed on a real agent, once for the state machine's flags and once
// for legacy clips. The footstep period must agree with the animation shown, and -1 stands for no
// steps.
TEST_F(Motion, SpeedPicksRunWalkOrIdleForBothAnimationKinds) {
  struct Case {
    float speed;
    const char *flag, *clip;
    float stepInterval;
  };
  // The speeds lie on both sides of walkSpeed 2: 5 is above it and gives run with 0.4 s steps, 1.5
  // is below it and gives walk with 0.7 s steps.
  const Case cases[] = {{5, "Run", "run", 0.4f}, {1.5f, "Walk", "walk", 0.7f}, {0, "Idle", "idle", -1}};
  for (bool stateMachine : {true, false}) {
    AI* ai = Enemy(stateMachine ? "Animator" : "Legacy", {0, 0, 0}, [&](AI& a) {
      a.walkSpeed = 2;
      a.runStepTime = 0.4f;
      a.walkStepTime = 0.7f;
      a.useStateAnimator = stateMachine;
      if (stateMachine) {
        a.AnimatorComponent = a.gameObject()->AddComponent<engine::Animator>();
      } else {
        auto* anim = a.gameObject()->AddComponent<engine::Animation>();
        for (const char* clip : {"idle", "walk", "run", "shoot"}) anim->AddClip(engine::AnimationClip(clip, 1));
      }
    });
    auto* agent = ai->GetComponent<engine::NavMeshAgent>();
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << (stateMachine ? "state machine" : "legacy") << " at speed " << c.speed);
      // The agent needs a path before SetSpeed, because without one even speed 5 shows idle, as
      // the end of this test checks.
      ASSERT_TRUE(agent->SetDestination({10, 0, 10}));
      ai->SetSpeed(c.speed);
      EXPECT_EQ(ai->stepInterval, c.stepInterval);
      if (stateMachine) {
        // Exactly one flag may be set: at speed 1.5 Walk is true, while Run must have been cleared
        // again after the case before.
        for (const char* flag : {"Run", "Walk", "Idle"})
          EXPECT_EQ(ai->AnimatorComponent->GetBool(flag), std::string(flag) == c.flag) << flag;
        EXPECT_FALSE(ai->AnimatorComponent->GetBool("Attacking"));
      } else {
        game.Frame(kDt);
        EXPECT_TRUE(ai->AnimationComponent->IsPlaying(c.clip));
      }
    }
    // Standing still shows idle whatever the speed.
    agent->ResetPath();
    ai->SetSpeed(5);
    EXPECT_EQ(ai->stepInterval, -1);
    game.Destroy(ai->gameObject());
    game.Frame(kDt);
  }
}

TEST_F(Motion, ASeparateModelTurnsToItsMovingYawAtMost180DegreesASecond) {
  AI* ai = Enemy("Yawed", {0, 0, 0}, [&](AI& a) {
    a.movingYaw = 90;
    a.idleYaw = 0;
    engine::GameObject* model = game.CreateObject("Model", a.transform());
    a.objectWithAnims = model;
  });
  ai->SpawnNPC();
  // The walk has to outlast the 0.75 s of checks below; an early arrival would already be turning
  // the model back to idleYaw.
  ai->GoToPosition({0, 0, 25}, false);  // a long walk
  ASSERT_TRUE(RunUntil(1, [&] { return ai->stepInterval > 0; }));
  Run(0.25f);
  // 0.25 s at 180 degrees a second gives 45; the tolerance of 3 is one frame's turn, 180 / 60.
  EXPECT_NEAR(ai->yawAmt, 45, 3);
  Run(0.5f);
  // After 0.75 s the rate alone would give 135, so this shows that the turn stops at movingYaw.
  EXPECT_NEAR(ai->yawAmt, 90, 1e-3);
  EXPECT_NEAR(ai->objectWithAnims->transform()->localEulerAngles().y, 90, 1e-2);
  ai->GoToPosition(ai->transform()->position(), false);  // stop: back to the standing yaw
  Run(1);
  EXPECT_NEAR(ai->yawAmt, 0, 1e-3);
}

TEST_F(Motion, AHunterGoesStraightForThePlayer) {
  player->transform()->SetPosition({0, 1, 20});
  AI* ai = Enemy("Hunter", {0, 0, 0}, [](AI& a) {
    a.huntPlayer = true;
    a.walkSpeed = 3;
  });
  // Faction, range and target are not set by this test, so they must follow from huntPlayer. The
  // player stands 20 away, well beyond the attackRange of 5, and is still taken as target at once.
  ai->SpawnNPC();
  EXPECT_EQ(ai->factionNum, 3);
  EXPECT_EQ(ai->attackRange, 5);
  EXPECT_EQ(ai->target.get(), player->transform());
  EXPECT_TRUE(ai->IsRoutineRunning("AttackTarget"));
  // Even if the 1 s grace after load holds the hunter back, 2 s at walkSpeed 3 make 6 units,
  // enough to pass z = 5.
  Run(3);
  EXPECT_LT(ai->transform()->position().z - 0, 20);
  EXPECT_GT(ai->transform()->position().z, 5) << "did not walk towards the player";
  EXPECT_TRUE(ai->IsRoutineRunning("AttackTarget")) << "a hunter never gives up";
}

TEST_F(Motion, ATargetThatGetsOutOfRangeIsDropped) {
  player->transform()->SetPosition({0, 1, 20});
  AI* ai = Enemy("Watcher", {0, 0, 0}, [](AI& a) { a.factionNum = 2; });
  ai->SpawnNPC();
  // Lets the grace after load run out first, so the attack is under way when the player moves off.
  Run(1.5f);
  ai->target = player->transform();
  ai->targetVisible = true;
  ASSERT_TRUE(RunUntil(0.4f, [&] { return ai->IsRoutineRunning("AttackTarget"); }));
  player->transform()->SetPosition({0, 1, 45});
  ASSERT_TRUE(RunUntil(1, [&] { return !ai->IsRoutineRunning("AttackTarget"); }));
  // A target left in place could start the attack again from the resumed watch.
  EXPECT_FALSE(ai->target);
  EXPECT_TRUE(ai->IsRoutineRunning("StandWatch")) << "the watch did not resume";
}

TEST_F(Motion, CollisionsWithThePlayersCapsuleAreSwitchedOffOnce) {
  player->SetActive(false);
  player->AddComponent<BehaviourWalker>();
  player->SetActive(true);
  AI* ai = Enemy("Near", {0, 0, 0});
  auto* capsule = player->GetComponent<engine::CapsuleCollider>();
  // Checked before SpawnNPC to show that the spawn switches the collisions off, not the enabling
  // of the enemy.
  EXPECT_FALSE(engine::Physics::GetIgnoreCollision(*ai->GetComponent<engine::CapsuleCollider>(), *capsule));
  ai->SpawnNPC();
  EXPECT_TRUE(ai->collisionState);
  EXPECT_TRUE(engine::Physics::GetIgnoreCollision(*ai->GetComponent<engine::CapsuleCollider>(), *capsule));
}

TEST_F(Motion, TheMorveksLifeBarShowsItsHitPointsInSurvivalMode) {
  for (int survival : {1, 0}) {
    SCOPED_TRACE(survival ? "survival" : "level");
    // Written before the enemy is switched on, since the bar's visibility is checked right after
    // that, without SpawnNPC or a frame.
    engine::Prefs::SetInt("SurvivalMode", survival);
    engine::Image* fill = nullptr;
    AI* ai = Enemy("Morvek", {0, 0, 0}, [&](AI& a) {
      a.morvek = true;
      // Body comes before LifeBar, and Frame before Fill, so an enemy that simply took the first
      // child would fail here.
      game.CreateObject("Body", a.transform());
      engine::GameObject* bar = game.CreateObject("LifeBar", a.transform());
      game.CreateObject("Frame", bar->transform());
      fill = game.CreateObject("Fill", bar->transform())->AddComponent<engine::Image>();
    });
    ASSERT_TRUE(ai->lifebarobj);
    EXPECT_EQ(ai->lifebarobj->name(), "LifeBar");
    EXPECT_EQ(ai->lifebarobj->activeSelf(), survival == 1);
    if (survival) {
      auto* damage = ai->GetComponent<CharacterDamage>();
      damage->hitPoints = 40;
      Run(0.2f);
      // 40 of the rig's 100 initial hit points fill 0.4 of the bar.
      EXPECT_NEAR(fill->fillAmount(), 0.4f, 1e-5);
      damage->hitPoints = 0;
      Run(0.2f);
      // The routine must write the empty bar before it ends; ending first would leave the fill at
      // 0.4.
      EXPECT_EQ(fill->fillAmount(), 0);
      EXPECT_FALSE(ai->IsRoutineRunning("lifebar"));
    }
    game.Destroy(ai->gameObject());
    game.Frame(kDt);
  }
}

}  // namespace
}  // namespace game::behaviour_test
