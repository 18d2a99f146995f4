// Routines: start runs to the first wait, waits on each clock, stop rules, nesting,
// restarts by name, and the end of routines with their object.
#include <gtest/gtest.h>

#include "engine/runtime/Game.h"
#include "engine/core/Log.h"
#include "engine/reflect/Reflect.h"

namespace engine {
namespace {

// Runs coroutines on a component and checks when they start, resume and end. Each routine writes
// to the component's log at the points between its waits, and Update writes there too, so the
// order of entries shows when the loop resumed what. The fixture owns a Game with one Sequencer
// and advances it by fixed frame times; tests then count or compare log entries. Tests that
// compare after a setup phase clear the log first, because entries pile up over the whole test.
class Sequencer : public Component {
 public:
  std::vector<std::string> log;
  int loops = 0;

  Routine Steps(double seconds) {
    log.push_back("begin");
    co_await Wait(seconds);
    log.push_back("after wait");
    co_await NextFrame();
    log.push_back("next frame");
  }
  Routine Realtime(double seconds) {
    co_await WaitRealtime(seconds);
    log.push_back("real");
  }
  Routine Inner() {
    log.push_back("inner begin");
    co_await NextFrame();
    log.push_back("inner end");
  }
  Routine Outer() {
    log.push_back("outer begin");
    co_await Inner();
    log.push_back("outer end");
  }
  Routine Loop() {
    ++loops;
    co_await NextFrame();
    // Starting by name alone needs the method to be registered, as Loop is below. The bound ends
    // the chain after three runs.
    if (loops < 3) StartRoutine("Loop");  // restarts itself by name
  }
  // The tag is taken by value so the coroutine keeps its own copy; a reference to a temporary
  // argument would dangle after the first wait.
  Routine Forever(std::string tag) {
    for (;;) {
      log.push_back(tag);
      co_await NextFrame();
    }
  }
  Routine StopsItself() {
    log.push_back("a");
    StopRoutine("StopsItself");
    log.push_back("b");  // runs to the next wait, then ends
    co_await NextFrame();
    log.push_back("never");
  }
  Routine Throws() {
    co_await NextFrame();
    throw std::runtime_error("routine fault");
  }
  Routine Fixed() {
    co_await NextFixedStep();
    log.push_back("fixed");
  }
  bool flag = false;
  Routine Until() {
    co_await WaitUntil([this] { return flag; });
    log.push_back("until");
  }
  void Update() override { log.push_back("update"); }
};

// Only Loop is registered, because the tests start the other routines from a Routine object. There
// the name is just a label for stopping and querying, such as "Tick" for Forever.
TOVAK_REGISTER(Sequencer, Component) { t.Method("Loop", &Sequencer::Loop); }

struct Fixture : ::testing::Test {
  Game game;
  // Declared after game, since members initialize in order and this one creates its object in it.
  Sequencer* s = game.CreateObject("S")->AddComponent<Sequencer>();
  void Frames(int n, float dt = 0.1f) {
    for (int i = 0; i < n; ++i) game.Frame(dt);
  }
  int Count(const std::string& what) { return static_cast<int>(std::count(s->log.begin(), s->log.end(), what)); }
};

TEST_F(Fixture, StartRunsToTheFirstWaitInsideTheCall) {
  s->StartRoutine("Steps", s->Steps(0.25));
  EXPECT_EQ(s->log, std::vector<std::string>{"begin"});
  // Two frames give 0.2 s, still short of 0.25.
  Frames(2);
  EXPECT_EQ(Count("after wait"), 0);
  Frames(1);  // t = 0.3
  EXPECT_EQ(Count("after wait"), 1);
  EXPECT_EQ(Count("next frame"), 0);
  Frames(1);
  EXPECT_EQ(Count("next frame"), 1);
  EXPECT_FALSE(s->IsRoutineRunning("Steps"));
}

TEST_F(Fixture, GameTimeWaitsFreezeAndStretchRealTimeWaitsDoNot) {
  game.time().timeScale = 0;
  s->StartRoutine("Steps", s->Steps(0.5));
  s->StartRoutine("Realtime", s->Realtime(0.5));
  // This is 1 s of real time but none of game time.
  Frames(10);
  EXPECT_EQ(Count("after wait"), 0) << "frozen at time scale 0";
  EXPECT_EQ(Count("real"), 1);
  game.time().timeScale = 0.5f;
  Frames(9);  // 0.45 s of game time
  EXPECT_EQ(Count("after wait"), 0) << "stretched in slow motion";
  // Game time reaches 0.55 s, clearly past 0.5, so the check does not hang on a rounded sum.
  Frames(2);
  EXPECT_EQ(Count("after wait"), 1);
}

TEST_F(Fixture, NextFrameResumesAfterUpdateOfTheNextFrame) {
  game.Frame(0.1f);
  // Drops the update entry of the first frame, so the list below holds one frame only.
  s->log.clear();
  s->StartRoutine("Inner", s->Inner());
  game.Frame(0.1f);
  EXPECT_EQ(s->log, (std::vector<std::string>{"inner begin", "update", "inner end"}));
}

TEST_F(Fixture, NestedRoutinesRunAsStepsOfTheOuterOne) {
  s->StartRoutine("Outer", s->Outer());
  EXPECT_EQ(s->log, (std::vector<std::string>{"outer begin", "inner begin"}));
  Frames(1);
  EXPECT_EQ(Count("inner end"), 1);
  // The outer routine goes on in the same frame in which the inner one ends.
  EXPECT_EQ(Count("outer end"), 1);
  EXPECT_FALSE(s->IsRoutineRunning("Outer"));
}

TEST_F(Fixture, StopByNameStopsEveryInstanceOfThatNameOnThatComponentOnly) {
  auto* other = game.CreateObject("O")->AddComponent<Sequencer>();
  s->StartRoutine("Tick", s->Forever("x"));
  s->StartRoutine("Tick", s->Forever("y"));
  s->StartRoutine("Tock", s->Forever("z"));
  other->StartRoutine("Tick", other->Forever("o"));
  s->StopRoutine("Tick");
  s->log.clear();
  other->log.clear();
  Frames(2);
  EXPECT_EQ(Count("x") + Count("y"), 0);
  EXPECT_EQ(Count("z"), 2);
  EXPECT_EQ(std::count(other->log.begin(), other->log.end(), "o"), 2);
  s->StopAllRoutines();
  Frames(1);
  // Still the two entries from before, as the log was not cleared.
  EXPECT_EQ(Count("z"), 2);
  EXPECT_TRUE(other->IsRoutineRunning("Tick"));
}

TEST_F(Fixture, ARoutineRestartsItselfByName) {
  s->StartRoutine("Loop");
  // The start raises loops to 1, and each restart raises it again inside the StartRoutine call;
  // five frames leave spare ones in which a fourth run would show.
  Frames(5);
  EXPECT_EQ(s->loops, 3);
  EXPECT_FALSE(s->IsRoutineRunning("Loop"));
}

TEST_F(Fixture, StoppingItselfEndsAtTheNextWait) {
  s->StartRoutine("StopsItself", s->StopsItself());
  Frames(2);
  EXPECT_EQ(Count("a"), 1);
  EXPECT_EQ(Count("b"), 1);
  EXPECT_EQ(Count("never"), 0);
}

TEST_F(Fixture, RoutinesEndWithDeactivationAndDestruction) {
  s->StartRoutine("Tick", s->Forever("x"));
  s->gameObject()->SetActive(false);
  s->gameObject()->SetActive(true);
  s->log.clear();
  // Activating the object again does not bring its routines back.
  Frames(2);
  EXPECT_EQ(Count("x"), 0);
  // Disabling the component alone keeps routines running.
  s->StartRoutine("Tick", s->Forever("x"));
  s->SetEnabled(false);
  Frames(2);
  // One entry comes from the start itself and two from the frames.
  EXPECT_EQ(Count("x"), 3);
  s->SetEnabled(true);
  game.Destroy(s->gameObject());
  Frames(3);  // the sequencer is gone; nothing may resume into it
  EXPECT_EQ(game.Find("S"), nullptr);
}

TEST_F(Fixture, AnExceptionEndsTheRoutineWithALogLine) {
  // Marks the place in the log so that only lines written from here on are searched.
  std::size_t mark = Log::NextLineNumber();
  s->StartRoutine("Throws", s->Throws());
  Frames(2);
  EXPECT_FALSE(s->IsRoutineRunning("Throws"));
  bool logged = false;
  for (auto& l : Log::LinesSince(mark)) logged |= l.find("routine fault") != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST_F(Fixture, FixedStepAndConditionWaits) {
  game.time().timeScale = 0;
  s->StartRoutine("Fixed", s->Fixed());
  s->StartRoutine("Until", s->Until());
  Frames(3, 0.02f);
  EXPECT_EQ(Count("fixed"), 0) << "no fixed steps at time scale 0";
  EXPECT_EQ(Count("until"), 0);
  s->flag = true;
  game.time().timeScale = 1;
  // One 0.02 s frame is enough both for a fixed step and for the condition to be tested again.
  Frames(1, 0.02f);
  EXPECT_EQ(Count("fixed"), 1);
  EXPECT_EQ(Count("until"), 1);
}

TEST_F(Fixture, AnInactiveObjectStartsNoRoutine) {
  s->gameObject()->SetActive(false);
  s->StartRoutine("Tick", s->Forever("x"));
  // Calling Forever only creates the coroutine; its body, which would log "x" at once, has not
  // begun.
  EXPECT_TRUE(s->log.empty());
  EXPECT_FALSE(s->IsRoutineRunning("Tick"));
}

}  // namespace
}  // namespace engine
