// Tweens through the frame: time kinds, values, loops, sequences, control and lifetimes.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/runtime/Game.h"
#include "engine/core/Log.h"
#include "engine/reflect/Reflect.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenSystem.h"

namespace engine::test {
namespace {

// Steps are powers of two so that tween ends fall exactly on frames.
constexpr float kStep = 0.125f;

// Holds the value the tests fade and the counts their callbacks leave behind. The fixture puts one
// on its Panel object. FadeGlow reads and writes alpha through lambdas and raises updates and
// completes, so a test can tell a tween that moved the value from one that also reported its end.
class Glow : public Component {
 public:
  float alpha = 1;
  int updates = 0;
  int completes = 0;
};
TOVAK_REGISTER(Glow, Component) { t.Field("alpha", &Glow::alpha); }

struct TweenFixture : ::testing::Test {
  Game game;
  GameObject* go = game.CreateObject("Panel");
  Glow* glow = go->AddComponent<Glow>();

  // The lambdas capture a copy of the pointer, not the fixture's member, so a test may clear glow
  // while a tween still exists. Passing g as the target is what lets KillAll(glow) and
  // IsTweening(glow) find the tween. The ease is Linear unless the caller chains another SetEase,
  // which keeps expected values plain: one step of a 0.5 s fade from 1 to 0 takes off 0.25.
  Tween FadeGlow(float end, float duration) {
    Glow* g = glow;
    return Tween::Fade(
               g, [g] { return g->alpha; }, [g](float a) { g->alpha = a; }, end, duration)
        .SetEase(Ease::Linear)
        .OnUpdate([g] { ++g->updates; })
        .OnComplete([g] { ++g->completes; });
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) game.Frame(kStep);
  }
};

TEST_F(TweenFixture, UnscaledTweensRunAtTimeScaleZeroAndScaledOnesWait) {
  for (bool unscaled : {true, false}) {
    SCOPED_TRACE(unscaled ? "unscaled" : "scaled");
    // Both passes share one Glow, so the value and the count are put back before each tween
    // starts.
    glow->alpha = 1;
    glow->completes = 0;
    game.time().timeScale = 0;
    Tween t = FadeGlow(0, 0.5f).SetUpdate(unscaled);
    // Four steps of 0.125 s are the whole 0.5 s, so the unscaled tween ends here while the scaled
    // one has not moved.
    Frames(4);
    EXPECT_EQ(glow->alpha, unscaled ? 0.0f : 1.0f);
    EXPECT_EQ(glow->completes, unscaled ? 1 : 0);
    EXPECT_EQ(t.IsActive(), !unscaled);
    // Back at normal speed the scaled one moves on from where it waited.
    game.time().timeScale = 1;
    // Two steps cover half of the 0.5 s. Had the time at scale zero counted, the scaled tween
    // would be past 0.5 by now.
    Frames(2);
    EXPECT_EQ(glow->alpha, unscaled ? 0.0f : 0.5f);
    t.Kill();
  }
}

TEST_F(TweenFixture, ValueFollowsEaseAndStartIsReadAfterTheDelay) {
  Tween t = FadeGlow(0, 0.5f).SetDelay(0.25f).SetEase(Ease::InQuad);
  game.Frame(kStep);
  EXPECT_EQ(glow->alpha, 1.0f);  // still in its delay
  glow->alpha = 0.5f;            // changed before the tween starts: that is its start
  // The delay of 0.25 s is used up exactly on this frame, so the tween updates for the first time
  // at progress 0 and writes back the 0.5 it has just read.
  game.Frame(kStep);
  EXPECT_EQ(glow->alpha, 0.5f);
  EXPECT_EQ(glow->updates, 1);
  game.Frame(kStep);
  EXPECT_FLOAT_EQ(glow->alpha, 0.5f - 0.5f * 0.0625f);  // InQuad at 1/4
  // elapsed leaves the delay out: 0.375 s have passed, of which 0.25 s were delay.
  EXPECT_FLOAT_EQ(t.elapsed(), 0.125f);
  Frames(3);
  EXPECT_EQ(glow->alpha, 0.0f);
  EXPECT_EQ(glow->completes, 1);
  EXPECT_FALSE(t.IsActive());
  // Further frames must not fire the completion a second time.
  Frames(2);
  EXPECT_EQ(glow->completes, 1);
}

// A frame that lands on the end of a cycle shows that cycle's end value, not the start of the
// next: Restart gives 0 on the second frame, not 1. Under Yoyo the number of loops decides where
// alpha rests: two loops finish back at 1, three at 0. OnComplete belongs to the last cycle, so
// the endless case (-1) does not reach it.
TEST_F(TweenFixture, LoopsRestartOrYoyo) {
  struct Case {
    int loops;
    LoopType type;
    std::vector<float> samples;  // alpha after each frame (cycle of 0.25 s, 1 -> 0)
    bool endsActive;
  };
  const Case cases[] = {
      {2, LoopType::Restart, {0.5f, 0, 0.5f, 0, 0}, false},
      {2, LoopType::Yoyo, {0.5f, 0, 0.5f, 1, 1}, false},
      {3, LoopType::Yoyo, {0.5f, 0, 0.5f, 1, 0.5f, 0}, false},
      {-1, LoopType::Yoyo, {0.5f, 0, 0.5f, 1, 0.5f, 0, 0.5f, 1}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Str(c.loops, c.type == LoopType::Yoyo ? " yoyo" : " restart"));
    glow->alpha = 1;
    glow->completes = 0;
    Tween t = FadeGlow(0, 0.25f).SetLoops(c.loops, c.type);
    for (std::size_t i = 0; i < c.samples.size(); ++i) {
      game.Frame(kStep);
      EXPECT_FLOAT_EQ(glow->alpha, c.samples[i]) << "frame " << i;
    }
    EXPECT_EQ(t.IsActive(), c.endsActive);
    EXPECT_EQ(glow->completes, c.endsActive ? 0 : 1);
    // The endless case is still running here and has to be stopped by hand.
    t.Kill();
  }
}

TEST_F(TweenFixture, SequencePlaysInOrderWithCallbacksAtTheirTimes) {
  std::vector<std::string> log;
  Transform* tr = go->transform();
  Sequence s = Sequence::Create(glow);
  // On the timeline the first move takes 0 to 0.25 and the second 0.25 to 0.5. Join starts the
  // fade together with the second move, so it runs from 0.25 to 0.375 and adds no length. The
  // interval fills 0.5 to 0.75. InsertCallback is chained last but placed at time 0, so it fires
  // first: time decides, not the order of the calls.
  s.Append(Tween::MoveLocal(tr, {1, 0, 0}, 0.25f).SetEase(Ease::Linear))
      .AppendCallback([&] { log.push_back(Str("after move x=", tr->localPosition().x)); })
      .Append(Tween::MoveLocal(tr, {1, 2, 0}, 0.25f).SetEase(Ease::Linear))
      .Join(FadeGlow(0, 0.125f))
      .AppendInterval(0.25f)
      .AppendCallback([&] { log.push_back(Str("end y=", tr->localPosition().y, " a=", glow->alpha)); })
      .InsertCallback(0.0f, [&] { log.push_back("start"); });
  s.OnComplete([&] { log.push_back("complete"); });
  EXPECT_FLOAT_EQ(s.duration(), 0.75f);

  game.Frame(kStep);
  EXPECT_FLOAT_EQ(tr->localPosition().x, 0.5f);
  EXPECT_EQ(glow->alpha, 1.0f);  // joined to the second move: not begun
  Frames(2);                     // 0.375: second move and fade half way / done
  EXPECT_FLOAT_EQ(tr->localPosition().x, 1.0f);
  EXPECT_FLOAT_EQ(tr->localPosition().y, 1.0f);
  EXPECT_EQ(glow->alpha, 0.0f);
  Frames(2);
  EXPECT_TRUE(s.IsActive());  // in the interval
  // At 0.625 s only "start" and the callback after the first move have run.
  EXPECT_EQ(log.size(), 2u);
  // The sixth step reaches 0.75 s, where the last callback and the end of the sequence coincide.
  // The callback has to be logged before "complete".
  game.Frame(kStep);
  const std::vector<std::string> expected = {"start", "after move x=1", "end y=2 a=0", "complete"};
  EXPECT_EQ(log, expected);
  EXPECT_FALSE(s.IsActive());
  EXPECT_EQ(glow->completes, 1);  // the nested tween completes too
}

// One cycle is 0.5 s with the callback at 0.25. The first frame passes it going forward. The
// frames then reach 0.5625 and 0.8125 s, which is 0.4375 and 0.1875 s on the timeline once the
// direction has turned, so the third frame crosses the callback backwards. It must fire before the
// fade is rewound, or the log would show a=0.25 instead of a=0.
TEST_F(TweenFixture, YoyoSequenceRewindsAndFiresCallbacksBothWays) {
  std::vector<std::string> log;
  Sequence s = Sequence::Create();
  s.Append(FadeGlow(0, 0.25f))
      .AppendCallback([&] { log.push_back(Str("mid a=", glow->alpha)); })
      .Append(Tween::MoveLocal(go->transform(), {0, 1, 0}, 0.25f).SetEase(Ease::Linear));
  s.SetLoops(2, LoopType::Yoyo);
  // One frame runs across the middle in each direction: the callback sees the fade's end.
  game.Frame(0.3125f);
  game.Frame(0.25f);
  game.Frame(0.25f);
  EXPECT_FLOAT_EQ(glow->alpha, 0.25f);  // the fade on its way back
  // This frame runs past the total of 1 s. The surplus is dropped and both tweens rest at their
  // start values.
  game.Frame(0.25f);
  EXPECT_EQ(glow->alpha, 1.0f);
  EXPECT_EQ(go->transform()->localPosition().y, 0.0f);
  EXPECT_EQ(log, (std::vector<std::string>{"mid a=0", "mid a=0"}));
  EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenFixture, ControlKillCompletePauseAndKillByTarget) {
  Tween t = FadeGlow(0, 0.5f);
  game.Frame(kStep);
  t.Pause();
  Frames(4);
  EXPECT_FLOAT_EQ(glow->alpha, 0.75f);
  EXPECT_TRUE(t.IsActive());
  EXPECT_FALSE(t.IsPlaying());
  t.Play();
  game.Frame(kStep);
  EXPECT_FLOAT_EQ(glow->alpha, 0.5f);
  // Complete jumps to the end value and fires OnComplete at once, without waiting for a frame.
  t.Complete();
  EXPECT_EQ(glow->alpha, 0.0f);
  EXPECT_EQ(glow->completes, 1);
  EXPECT_FALSE(t.IsActive());

  // alpha is 0 after the Complete above, so one step towards 1 leaves it at 0.25, where Kill must
  // hold it.
  Tween k = FadeGlow(1, 0.5f);
  game.Frame(kStep);
  k.Kill();
  Frames(4);
  EXPECT_FLOAT_EQ(glow->alpha, 0.25f);
  EXPECT_EQ(glow->completes, 1);  // Kill without completing fires nothing

  // Endless: Complete ends the current cycle.
  glow->alpha = 1;
  Tween e = FadeGlow(0, 0.25f).SetLoops(-1, LoopType::Yoyo);
  Frames(3);  // in the second (backward) cycle
  e.Complete();
  EXPECT_EQ(glow->alpha, 1.0f);

  // No handles are kept; these tweens can only be reached through their targets. The sequence is
  // created without a target, so KillAll(glow) has to find it by the tween nested in it. The move
  // belongs to the transform and survives that call.
  FadeGlow(0, 1);
  Tween::MoveLocal(go->transform(), {1, 1, 1}, 1);
  Sequence::Create().Append(FadeGlow(1, 1));
  game.Frame(kStep);
  EXPECT_TRUE(Tween::IsTweening(glow));
  EXPECT_EQ(Tween::KillAll(glow), 2);  // the fade and the sequence holding one
  EXPECT_FALSE(Tween::IsTweening(glow));
  // Passing true completes the tween before it is killed, so the transform arrives at its end
  // position.
  EXPECT_EQ(Tween::KillAll(go->transform(), true), 1);
  EXPECT_EQ(go->transform()->localPosition(), Vector3(1, 1, 1));
  EXPECT_EQ(game.Require<TweenSystem>().activeCount(), 0u);
}

TEST_F(TweenFixture, DestroyedTargetEndsQuietly) {
  // Marked before any tween exists, so that a line logged at any point of the test would show up
  // in the final check.
  std::size_t mark = Log::NextLineNumber();
  Tween t = FadeGlow(0, 0.5f);
  Sequence s = Sequence::Create();
  int seqCallbacks = 0;
  // The sequence has no target of its own. Losing the transform inside it must end the whole
  // sequence, or the callback at 0.5 s would still fire.
  s.Append(Tween::MoveLocal(go->transform(), {1, 0, 0}, 0.5f)).AppendCallback([&] { ++seqCallbacks; });
  Tween late = Tween::DelayedCall(glow, 0.5f, [&] { ++seqCallbacks; });
  game.Frame(kStep);
  // Copied now because the component is gone by the time the count is checked.
  const int updates = glow->updates;
  game.Destroy(go);
  game.Frame(kStep);  // destroyed at the end of this frame
  glow = nullptr;     // gone: any call into it would be a use after free (ASan)
  // Six more steps go well past 0.5 s, when the fade, the sequence and the delayed call would all
  // have been due.
  Frames(6);
  EXPECT_FALSE(t.IsActive());
  EXPECT_FALSE(s.IsActive());
  EXPECT_FALSE(late.IsActive());
  EXPECT_EQ(seqCallbacks, 0);
  EXPECT_GE(updates, 1);
  EXPECT_TRUE(Log::LinesSince(mark).empty());
  // Handles on ended tweens are harmless.
  t.SetEase(Ease::InBack).Pause().Kill(true);
  EXPECT_EQ(t.duration(), 0.0f);
  EXPECT_EQ(game.Require<TweenSystem>().activeCount(), 0u);
}

TEST_F(TweenFixture, TransformShortcutsReachTheirEnds) {
  GameObject* parent = game.CreateObject("Parent");
  parent->transform()->SetPosition({10, 0, 0});
  go->transform()->SetParent(parent->transform(), false);
  Transform* tr = go->transform();
  // Move works in world space: under a parent at x=10 the object still has to arrive at x=0. The
  // default ease does not matter, since only the end values are compared.
  Tween::Move(tr, {0, 5, 0}, 0.25f);
  Tween::Scale(tr, 2.0f, 0.25f);
  Tween::RotateLocal(tr, {0, 90, 0}, 0.25f, RotateMode::Fast);
  Frames(2);
  EXPECT_NEAR(Distance(tr->position(), Vector3(0, 5, 0)), 0.0f, 1e-5f);
  EXPECT_EQ(tr->localScale(), Vector3(2, 2, 2));
  EXPECT_NEAR(Angle(tr->localRotation(), Euler(0, 90, 0)), 0.0f, 0.01f);
  // Beyond 360: the Euler angles are lerped as written.
  Tween spin = Tween::RotateLocal(tr, {0, 90 + 720, 0}, 1.0f, RotateMode::FastBeyond360).SetEase(Ease::Linear);
  // Half of the turn from 90 to 810 degrees is 450. DeltaAngle compares modulo 360, so an angle
  // reported as 90 matches.
  Frames(4);
  EXPECT_NEAR(DeltaAngle(tr->localEulerAngles().y, 90 + 360), 0.0f, 0.01f);
  EXPECT_EQ(Tween::Move(nullptr, {}, 1).IsActive(), false);
}

TEST_F(TweenFixture, ThrowingCallbackEndsOnlyItsTween) {
  Log::SetEcho(false);
  std::size_t mark = Log::NextLineNumber();
  // This tween has no target and completes on the first step, where its callback throws. The good
  // one needs a second step, so it reaches 0 only if the exception does not stop the tween update.
  Tween bad = Tween::To(
                  nullptr, [] { return 0.0f; }, [](float) {}, 1.0f, 0.125f)
                  .OnComplete([] { throw std::runtime_error("boom"); });
  Tween good = FadeGlow(0, 0.25f);
  Frames(2);
  Log::SetEcho(true);
  EXPECT_FALSE(bad.IsActive());
  EXPECT_EQ(glow->alpha, 0.0f);
  ASSERT_EQ(Log::LinesSince(mark).size(), 1u);
  EXPECT_NE(Log::LinesSince(mark)[0].find("boom"), std::string::npos);
}

}  // namespace
}  // namespace engine::test
