// Animator: parameters read back, state changes through transitions, speed and data.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "tests/engine/anim/AnimTestSupport.h"

namespace engine::test {
namespace {

// Drives an Animator through whole game frames and checks which state it is in and where it puts
// the object. The fixture builds a small state graph from pose clips with different x values, so
// localPosition.x shows both the active state and how far a blend has got. Parameters are set
// between frames; the next Frame tests the transitions, then advances the clip and writes the
// pose. The last test builds a similar graph from content values through reflected fields. The
// step is exact in binary, so two of them make 0.25 s with no rounding.
constexpr float kStep = 0.125f;

// Member order matters: go is created from game and animator from go, so each must be declared
// after the one it uses.
struct AnimatorFixture : ::testing::Test {
  Game game;
  GameObject* go = game.CreateObject("Soldier");
  Animator* animator = go->AddComponent<Animator>();

  AnimatorFixture() {
    // Idle is added first because Start enters the first state.
    animator->AddState("Idle", PoseClip("Idle", "localPosition.x", 0));
    animator->AddState("Walk", PoseClip("Walk", "localPosition.x", 1));
    animator->AddState("Shoot", PoseClip("Shoot", "localPosition.x", 5, WrapMode::Once, 0.25f));
    // After the conditions come the fade in seconds, whether to wait for the exit time, and that
    // time in clip lengths. "Any" lets this one fire from Walk without a transition of its own.
    animator->AddTransition({"Any", "Shoot", {{"Shoot", ConditionMode::If, 0}}, 0, false, 1});
    animator->AddTransition({"Shoot", "Idle", {}, 0, true, 1});
    animator->AddTransition({"Idle", "Walk", {{"Walk", ConditionMode::If, 0}}, 0.25f, false, 1});
    animator->AddTransition({"Walk", "Idle", {{"Speed", ConditionMode::Less, 0.1f}}, 0, false, 1});
  }
  float x() const { return go->transform()->localPosition().x; }
};

TEST_F(AnimatorFixture, ParametersReadBackWhateverTheirKind) {
  animator->SetBool("Run", true);
  animator->SetFloat("Speed", 2.5f);
  animator->SetInteger("Ammo", 7);
  animator->SetTrigger("Reload");
  EXPECT_TRUE(animator->GetBool("Run"));
  EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 2.5f);
  EXPECT_EQ(animator->GetInteger("Ammo"), 7);
  EXPECT_TRUE(animator->GetBool("Reload"));
  animator->ResetTrigger("Reload");
  EXPECT_FALSE(animator->GetBool("Reload"));
  EXPECT_FALSE(animator->GetBool("Never"));
  EXPECT_EQ(animator->GetFloat("Never"), 0.0f);
  // The reads above gave defaults for an unknown name and must not have created it.
  EXPECT_FALSE(animator->HasParameter("Never"));
  // Through reflection, as scenarios and messages call them.
  EXPECT_TRUE(animator->Invoke("SetBool", {Value("Attacking"), Value(true)}));
  EXPECT_TRUE(animator->GetBool("Attacking"));
}

TEST_F(AnimatorFixture, TransitionsFollowConditionsTriggersAndExitTime) {
  game.Frame(kStep);  // Start enters the first state
  EXPECT_EQ(animator->currentState(), "Idle");
  // An unset Speed reads as 0, which is below 0.1 and would meet the Walk -> Idle condition.
  animator->SetFloat("Speed", 1);
  animator->SetBool("Walk", true);
  game.Frame(kStep);  // cross-fading into Walk over 0.25 s
  EXPECT_EQ(animator->currentState(), "Walk");
  EXPECT_FLOAT_EQ(x(), 0.5f);
  game.Frame(kStep);
  EXPECT_FLOAT_EQ(x(), 1);

  animator->SetTrigger("Shoot");
  game.Frame(kStep);
  EXPECT_TRUE(animator->IsInState("Shoot"));
  EXPECT_FALSE(animator->GetBool("Shoot"));  // used up
  EXPECT_FLOAT_EQ(x(), 5);
  // The new state already advances in the frame that enters it: 0.125 s of a 0.25 s clip.
  EXPECT_FLOAT_EQ(animator->currentNormalizedTime(), 0.5f);
  game.Frame(kStep);
  EXPECT_TRUE(animator->IsInState("Shoot"));  // a play-once state holds its end...
  game.Frame(kStep);
  EXPECT_EQ(animator->currentState(), "Idle");  // ...until its exit time lets it go
  // Idle -> Walk again at once since Walk is still true.
  game.Frame(kStep);
  EXPECT_EQ(animator->currentState(), "Walk");
  // Only one step of the 0.25 s fade into Walk has passed, so this also shows that a transition
  // can leave a state still fading in.
  animator->SetFloat("Speed", 0);
  game.Frame(kStep);
  EXPECT_EQ(animator->currentState(), "Idle");
}

TEST_F(AnimatorFixture, PlaySpeedAndUnknownStates) {
  // With no transitions left, only Play and CrossFade can change the state.
  animator->transitions.clear();
  animator->AddState("Ramp", RampClip("Ramp", "", "localPosition.x", 0, 1, 1, WrapMode::Loop));
  ASSERT_TRUE(animator->Play("Ramp"));
  animator->speed = 2;
  game.Frame(kStep);
  // One step at double speed covers 0.25 s of a ramp that rises by 1 per second. Play came before
  // the first frame, so Start must not put Idle back.
  EXPECT_FLOAT_EQ(x(), 0.25f);
  animator->SetEnabled(false);
  game.Frame(kStep);
  EXPECT_FLOAT_EQ(x(), 0.25f);
  animator->SetEnabled(true);
  animator->updateMode = AnimatorUpdateMode::UnscaledTime;
  game.time().timeScale = 0;
  game.Frame(kStep);
  // Another 0.25 s at speed 2 although scaled time stands still; the disabled frame added nothing.
  EXPECT_FLOAT_EQ(x(), 0.5f);

  Log::SetEcho(false);
  std::size_t mark = Log::NextLineNumber();
  EXPECT_FALSE(animator->Play("Nope"));
  EXPECT_FALSE(animator->CrossFade("Nope", 0.2f));
  Log::SetEcho(true);
  // Both calls fail on the same name, which is logged once.
  EXPECT_EQ(Log::LinesSince(mark).size(), 1u);
  EXPECT_EQ(animator->currentState(), "Ramp");
}

TEST(AnimatorData, StatesAndTransitionsFromContentValues) {
  Game game;
  auto* animator = game.CreateObject("Guard")->AddComponent<Animator>();
  const TypeInfo& type = animator->type();
  const ResolveContext ctx;
  // Neither state names a clip, yet both can be entered.
  const Value states = Value::List{Value::Map{{"name", "Idle"}}, Value::Map{{"name", "Alert"}, {"speed", 2}}};
  const Value transitions =
      Value::List{Value::Map{{"from", "Idle"},
                             {"to", "Alert"},
                             {"conditions", Value::List{Value::Map{{"parameter", "Seen"}, {"mode", "If"}}}}}};
  // The setter returns an error text, and an empty one means success.
  ASSERT_EQ(type.FindField("states")->set(*animator, states, ctx), "");
  ASSERT_EQ(type.FindField("transitions")->set(*animator, transitions, ctx), "");
  EXPECT_NE(type.FindField("transitions")->set(*animator, Value::List{Value::Map{{"to", "X"}, {"when", 1}}}, ctx), "");
  EXPECT_EQ(animator->transitions.size(), 1u);  // a failed set leaves the field as it was
  game.Frame(kStep);
  EXPECT_EQ(animator->currentState(), "Idle");
  animator->SetBool("Seen", true);
  game.Frame(kStep);
  EXPECT_EQ(animator->currentState(), "Alert");
  EXPECT_FLOAT_EQ(animator->clipState("Alert")->speed, 2);
}

}  // namespace
}  // namespace engine::test
