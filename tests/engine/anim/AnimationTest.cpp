// Animation through the frame: play rules, cross-fades, layers, wrap modes, direction,
// field channels and unknown names.
#include <gtest/gtest.h>

#include "engine/anim/Animation.h"
#include "engine/core/Log.h"
#include "tests/engine/anim/AnimTestSupport.h"

namespace engine::test {

TOVAK_REGISTER(CameraKick, Component) {
  t.Field("CameraPitchAmt", &CameraKick::CameraPitchAmt);
  t.Field("shots", &CameraKick::shots);
  t.Field("offset", &CameraKick::offset);
}

namespace {

constexpr float kStep = 0.125f;  // exact in binary: clip ends fall on frames

struct AnimFixture : ::testing::Test {
  Game game;
  GameObject* go = game.CreateObject("Door");
  Animation* anim = go->AddComponent<Animation>();
  Transform* tr = go->transform();

  void Frames(int n) {
    for (int i = 0; i < n; ++i) game.Frame(kStep);
  }
  float x() const { return tr->localPosition().x; }
};

TEST_F(AnimFixture, CrossFadeBlendsByWeightThenStopsWhatFadedOut) {
  for (PlayMode mode : {PlayMode::StopSameLayer, PlayMode::StopAll}) {
    SCOPED_TRACE(mode == PlayMode::StopAll ? "StopAll" : "StopSameLayer");
    anim->AddClip(PoseClip("A", "localPosition.x", 1));
    anim->AddClip(PoseClip("B", "localPosition.x", 3));
    anim->AddClip(PoseClip("Upper", "localPosition.z", 5)).layer = 1;
    ASSERT_TRUE(anim->Play("A"));
    ASSERT_TRUE(anim->Play("Upper"));  // another layer: A keeps playing
    game.Frame(kStep);
    EXPECT_FLOAT_EQ(x(), 1);
    EXPECT_TRUE(anim->IsPlaying("A"));

    anim->CrossFade("B", 0.5f, mode);
    Frames(2);  // a quarter second in: half each
    EXPECT_FLOAT_EQ(anim->state("A")->weight, 0.5f);
    EXPECT_FLOAT_EQ(anim->state("B")->weight, 0.5f);
    EXPECT_FLOAT_EQ(x(), 2);
    EXPECT_TRUE(anim->IsPlaying("A"));
    EXPECT_TRUE(anim->IsPlaying("Upper"));  // StopAll fades it out too
    Frames(2);
    EXPECT_FALSE(anim->IsPlaying("A"));  // faded out: stopped and rewound
    EXPECT_EQ(anim->state("A")->time, 0.0f);
    EXPECT_FLOAT_EQ(anim->state("B")->weight, 1);
    game.Frame(kStep);
    EXPECT_FLOAT_EQ(x(), 3);
    EXPECT_EQ(anim->IsPlaying("Upper"), mode == PlayMode::StopSameLayer);

    // Play cuts at once, and only its own layer.
    anim->Play("A");
    game.Frame(kStep);
    EXPECT_FLOAT_EQ(x(), 1);
    EXPECT_FALSE(anim->IsPlaying("B"));
    anim->Stop();
    EXPECT_FALSE(anim->isPlaying());
  }
}

TEST_F(AnimFixture, HigherLayerTakesItsWeightFirstAndLeavesTheRest) {
  anim->AddClip(PoseClip("Base", "localPosition.x", 2));
  anim->AddClip(PoseClip("Over", "localPosition.x", 10)).layer = 2;
  anim->Play("Base");
  anim->Play("Over");
  game.Frame(kStep);
  EXPECT_FLOAT_EQ(x(), 10);  // full weight on top: nothing left below
  anim->state("Over")->weight = 0.25f;
  game.Frame(kStep);
  EXPECT_FLOAT_EQ(x(), 0.25f * 10 + 0.75f * 2);
  // Two states in one layer share it by weight; a lone one below full weight keeps the
  // rest of the value the object had.
  anim->Stop("Over");
  anim->Blend("Over", 0.5f, 0);
  anim->state("Over")->layer = 0;
  game.Frame(kStep);
  EXPECT_FLOAT_EQ(x(), (0.5f * 10 + 1.0f * 2) / 1.5f);
  anim->Stop();
  tr->SetLocalPosition({4, 0, 0});
  anim->Blend("Base", 0.25f, 0);
  game.Frame(kStep);
  EXPECT_FLOAT_EQ(x(), 0.25f * 2 + 0.75f * 4);
}

TEST_F(AnimFixture, PlayOnceRunsToItsEndAndStops) {
  GameObject* hinge = game.CreateObject("Hinge", tr);
  anim->AddClip(RampClip("Open", "Hinge", "localEulerAngles.y", 0, 90, 0.5f));
  AnimationState& s = (*anim)["Open"];
  EXPECT_FLOAT_EQ(s.length(), 0.5f);
  anim->Play("Open");
  const float expected[] = {0.25f, 0.5f, 0.75f};
  for (float n : expected) {
    game.Frame(kStep);
    EXPECT_FLOAT_EQ(s.normalizedTime(), n);
    EXPECT_NEAR(hinge->transform()->localEulerAngles().y, 90 * n, 1e-3f);
    EXPECT_TRUE(anim->IsPlaying("Open"));
  }
  game.Frame(0.2f);  // past the end: the end shows exactly, then the clip stops
  EXPECT_NEAR(hinge->transform()->localEulerAngles().y, 90, 1e-3f);
  EXPECT_FALSE(anim->IsPlaying("Open"));
  EXPECT_FALSE(anim->isPlaying());
  EXPECT_EQ(s.normalizedTime(), 0.0f);  // stopping rewinds
  // Normalised time can be set; the next pass samples there.
  anim->Play("Open");
  s.SetNormalizedTime(0.5f);
  EXPECT_FLOAT_EQ(s.time, 0.25f);
  game.Frame(kStep);
  EXPECT_NEAR(hinge->transform()->localEulerAngles().y, 67.5f, 1e-3f);
}

TEST_F(AnimFixture, NegativeSpeedPlaysBackFromTheEndAndStopsAtZero) {
  anim->AddClip(RampClip("Slide", "", "localPosition.x", 0, 4, 0.5f));
  AnimationState* s = anim->state("Slide");
  s->speed = -1;
  anim->Play("Slide");  // stopped and played backward: starts from the end
  EXPECT_EQ(s->time, 0.5f);
  game.Frame(kStep);
  EXPECT_FLOAT_EQ(x(), 3);
  Frames(2);
  EXPECT_FLOAT_EQ(x(), 1);
  EXPECT_TRUE(anim->IsPlaying("Slide"));
  game.Frame(kStep);
  EXPECT_FLOAT_EQ(x(), 0);
  EXPECT_FALSE(anim->IsPlaying("Slide"));
  // Twice as fast, from where it was set.
  s->speed = -2;
  s->time = 0.25f;
  anim->Play("Slide");
  game.Frame(kStep);
  EXPECT_FLOAT_EQ(x(), 0);
  EXPECT_FALSE(anim->IsPlaying("Slide"));
}

TEST_F(AnimFixture, WrapModesPastTheEnd) {
  struct Case {
    WrapMode mode;
    float expectedX;  // ramp 0 -> 1 over 1 s, sampled at 1.25 s
    bool playing;
  };
  const Case cases[] = {
      {WrapMode::Loop, 0.25f, true},
      {WrapMode::PingPong, 0.75f, true},
      {WrapMode::ClampForever, 1.0f, true},
      {WrapMode::Once, 1.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ValueTraits<WrapMode>::To(c.mode).asString());
    anim->AddClip(RampClip("Ramp", "", "localPosition.x", 0, 1, 1, WrapMode::Default));
    anim->wrapMode = c.mode;  // the clip says Default: the Animation decides
    anim->Play("Ramp");
    Frames(10);
    EXPECT_FLOAT_EQ(x(), c.expectedX);
    EXPECT_EQ(anim->IsPlaying("Ramp"), c.playing);
    if (c.playing) {
      EXPECT_FLOAT_EQ(anim->state("Ramp")->normalizedTime(), 1.25f);
    }
    anim->Stop();
  }
  // The state's own mode beats the Animation's.
  anim->state("Ramp")->wrapMode = WrapMode::Once;
  anim->wrapMode = WrapMode::Loop;
  anim->Play("Ramp");
  Frames(10);
  EXPECT_FALSE(anim->isPlaying());
}

TEST_F(AnimFixture, FieldCurvesWriteThroughReflection) {
  GameObject* cam = game.CreateObject("Cam", tr);
  auto* kick = cam->AddComponent<CameraKick>();
  AnimationClip c("Kick", 0.5f, WrapMode::Once);
  c.SetFieldCurve("Cam", "CameraKick", "CameraPitchAmt", AnimationCurve::Linear(0, 0, 0.5f, 2));
  c.SetFieldCurve("Cam", "CameraKick", "shots", AnimationCurve::Linear(0, 0, 0.5f, 4));
  anim->AddClip(std::move(c));
  anim->Play("Kick");
  game.Frame(kStep);
  EXPECT_FLOAT_EQ(kick->CameraPitchAmt, 0.5f);
  EXPECT_EQ(kick->shots, 1);  // int fields are rounded
  Frames(3);
  EXPECT_FLOAT_EQ(kick->CameraPitchAmt, 2);
  EXPECT_EQ(kick->shots, 4);

  // A field that cannot be bound is reported once, and the rest of the clip still plays.
  Log::SetEcho(false);
  std::size_t mark = Log::NextLineNumber();
  AnimationClip bad("Bad", 0.5f, WrapMode::Loop);
  bad.SetFieldCurve("Cam", "CameraKick", "offset", AnimationCurve::Linear(0, 0, 0.5f, 1));
  bad.SetFieldCurve("Nowhere", "CameraKick", "CameraPitchAmt", AnimationCurve::Linear(0, 0, 0.5f, 1));
  bad.SetCurve("", "localPosition.x", AnimationCurve::Linear(0, 0, 0.5f, 1));
  anim->AddClip(std::move(bad));
  anim->Play("Bad");
  Frames(3);
  anim->Play("Bad");
  Frames(3);
  Log::SetEcho(true);
  EXPECT_EQ(Log::LinesSince(mark).size(), 2u);
  EXPECT_GT(x(), 0.0f);
}

TEST_F(AnimFixture, UnknownClipNamesAreHarmless) {
  Log::SetEcho(false);
  std::size_t mark = Log::NextLineNumber();
  anim->AddClip(PoseClip("Idle", "localPosition.x", 1));
  anim->Play("Idle");
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(anim->Play("Nope"));
    anim->CrossFade("Nope");
    anim->Blend("Nope");
    anim->Stop("Nope");
    anim->Rewind("Nope");
    EXPECT_FALSE(anim->IsPlaying("Nope"));
    EXPECT_EQ(anim->state("Nope"), nullptr);
    (*anim)["Nope"].speed = 3;  // detached: goes nowhere
    (*anim)["Nope"].enabled = true;
  }
  game.Frame(kStep);
  Log::SetEcho(true);
  EXPECT_EQ(Log::LinesSince(mark).size(), 1u);
  EXPECT_TRUE(anim->IsPlaying("Idle"));
  EXPECT_EQ(anim->GetClipCount(), 1);
  EXPECT_FLOAT_EQ(x(), 1);
}

TEST_F(AnimFixture, DisabledOrDestroyedAnimationsStopWriting) {
  anim->AddClip(RampClip("Ramp", "", "localPosition.x", 0, 1, 1, WrapMode::Loop));
  anim->Play("Ramp");
  game.Frame(kStep);
  anim->SetEnabled(false);
  Frames(2);
  EXPECT_FLOAT_EQ(x(), 0.125f);
  anim->SetEnabled(true);  // states keep their time while disabled
  game.Frame(kStep);
  EXPECT_FLOAT_EQ(x(), 0.25f);
  game.Destroy(go);
  Frames(2);
  EXPECT_EQ(game.Require<AnimationSystem>().animatedCount(), 0u);
}

TEST_F(AnimFixture, TargetsDestroyedAndMadeAgainAreFoundOnTheNextPlay) {
  GameObject* hinge = game.CreateObject("Hinge", tr);
  anim->AddClip(RampClip("Swing", "Hinge", "localPosition.x", 0, 1, 0.5f));
  anim->Play("Swing");
  game.Frame(kStep);
  EXPECT_FLOAT_EQ(hinge->transform()->localPosition().x, 0.25f);
  game.Destroy(hinge);
  Frames(2);  // nothing to write to: quietly skipped
  GameObject* again = game.CreateObject("Hinge", tr);
  anim->Stop();
  anim->Play("Swing");
  game.Frame(kStep);
  EXPECT_FLOAT_EQ(again->transform()->localPosition().x, 0.25f);
}

TEST(AnimationContent, ClipsLoadFromResourcesAndPlayAutomatically) {
  GameConfig config;
  config.contentRoot = TOVAK_SOURCE_DIR "/tests/engine/anim/content";
  Game game(config);
  GameObject* door = game.CreateObject("Door");
  GameObject* hinge = game.CreateObject("Hinge", door->transform());
  auto* kick = door->AddComponent<CameraKick>();
  auto* anim = door->AddComponent<Animation>();
  anim->clips = {"Anim/DoorOpen", "Anim/CameraBob"};
  anim->clip = "DoorOpen";
  // Start plays the default clip, then the first pass moves it.
  for (int i = 0; i < 4; ++i) game.Frame(0.125f);
  EXPECT_TRUE(anim->IsPlaying("DoorOpen"));
  EXPECT_NEAR(hinge->transform()->localEulerAngles().y, 45, 1e-3f);  // smooth: symmetric about the middle
  EXPECT_EQ((*anim)["CameraBob"].wrapMode, WrapMode::Default);
  (*anim)["CameraBob"].layer = 1;  // alongside the door, not instead of it
  anim->Play("CameraBob");
  for (int i = 0; i < 10; ++i) game.Frame(0.125f);
  EXPECT_NEAR(hinge->transform()->localEulerAngles().y, 90, 1e-3f);
  EXPECT_FALSE(anim->IsPlaying("DoorOpen"));
  EXPECT_TRUE(anim->IsPlaying("CameraBob"));  // loops; 1.25 s in: at the top of a cycle
  EXPECT_NEAR(door->transform()->localPosition().y, 0.05f, 1e-5f);
  EXPECT_NEAR(kick->CameraPitchAmt, 1.5f, 1e-5f);

  // A second door shares the loaded clip; a broken or missing file is one error naming it.
  Log::SetEcho(false);
  std::size_t mark = Log::NextLineNumber();
  auto* other = game.CreateObject("Other")->AddComponent<Animation>();
  other->clips = {"Anim/DoorOpen", "Anim/Broken", "Anim/Missing"};
  EXPECT_EQ(other->GetClipCount(), 1);
  auto* third = game.CreateObject("Third")->AddComponent<Animation>();
  third->clips = {"Anim/Broken", "Anim/Missing"};
  EXPECT_EQ(third->GetClipCount(), 0);
  Log::SetEcho(true);
  auto lines = Log::LinesSince(mark);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("Anim/Broken.json"), std::string::npos);
  EXPECT_NE(lines[0].find("localRotation.w"), std::string::npos);
  EXPECT_NE(lines[1].find("Anim/Missing"), std::string::npos);
}

}  // namespace
}  // namespace engine::test
