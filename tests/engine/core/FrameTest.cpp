// The frame: fixed steps per time scale, execution order, time, messages, finding.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "tests/engine/core/Probe.h"

namespace engine::test {
namespace {

// Records its update in the shared event list. It is registered with a lower execution order than
// Late, so the two bracket components of default order.
class Early : public Component {
 public:
  void Update() override { Events().push_back("early"); }
};
class Late : public Component {
 public:
  void Update() override { Events().push_back("late"); }
};
class Counter : public Component {
 public:
  // Counts fixed steps, letting tests compare the total with the one expected from time and scale.
  int fixed = 0;
  void FixedUpdate() override { ++fixed; }
};
// Logs the messages it gets, prefixed with its object's name, so one helper shows both who was
// reached and with what.
class Receiver : public Component {
 public:
  std::vector<std::string> got;
  // The amount is cut to an int to keep the text short: 30 gives "Mid:30", where a float would
  // print as "30.000000".
  void Damage(float amount) { got.push_back(name() + ":" + std::to_string(static_cast<int>(amount))); }
  void Poke() { got.push_back(name() + ":poke"); }
};

// Lower numbers run earlier. Registration happens at namespace scope, before any test creates
// these components.
TOVAK_REGISTER(Early, Component) { t.ExecutionOrder(-100); }
TOVAK_REGISTER(Late, Component) { t.ExecutionOrder(100); }
TOVAK_REGISTER(Counter, Component) { t.Field("fixed", &Counter::fixed); }
// The strings are the names that the message tests pass to SendMessage and its relatives, so
// renaming one here breaks them.
TOVAK_REGISTER(Receiver, Component) {
  t.Method("Damage", &Receiver::Damage);
  t.Method("Poke", &Receiver::Poke);
}

// Steps come from accumulated scaled time. At scale 0.5 each frame adds 0.01 s, half a step, so
// ten frames give 5 steps only if the remainder is carried over; dropping it each frame would give
// none.
TEST(Frame, FixedStepsPerFrameFollowTheTimeScale) {
  struct Case {
    float timeScale;
    int frames;
    int expectedSteps;
  };
  // dt 0.02 s and a 0.02 s fixed step.
  for (Case c : std::vector<Case>{{1, 10, 10}, {2, 10, 20}, {0.5f, 10, 5}, {0.35f, 100, 35}, {0, 10, 0}}) {
    // A new Game per case, so time left over from one scale cannot add a step to the next.
    Game game;
    auto* counter = game.CreateObject("C")->AddComponent<Counter>();
    game.time().timeScale = c.timeScale;
    for (int i = 0; i < c.frames; ++i) game.Frame(0.02f);
    EXPECT_EQ(counter->fixed, c.expectedSteps) << "time scale " << c.timeScale;
  }
}

TEST(Frame, FixedStepsAreCappedPerFrame) {
  Game game;
  auto* counter = game.CreateObject("C")->AddComponent<Counter>();
  game.Frame(0.02f);
  // Subtracting this leaves only the steps of the long frame.
  int before = counter->fixed;
  // 0.3 s would be 15 steps of 0.02 s. The cap keeps one slow frame from causing so much work that
  // the next is slow too.
  game.Frame(0.3f);  // a hitch: far more than 8 steps' worth
  EXPECT_EQ(counter->fixed - before, game.config().maxFixedStepsPerFrame);
}

TEST(Frame, TimeScaleZeroStillRunsUpdateWithZeroDelta) {
  Game game;
  // Starts at a value no frame produces, so reading 0 later proves that Update ran.
  float seenDelta = -1;
  auto* p = game.CreateObject("P")->AddComponent<Probe>();
  p->onUpdate = [&](Probe&) { seenDelta = Time::deltaTime(); };
  game.time().timeScale = 0;
  game.Frame(0.02f);
  game.Frame(0.02f);
  EXPECT_EQ(seenDelta, 0.0f);
  // Two frames of 0.02 s count fully here, while scaled time stands still.
  EXPECT_FLOAT_EQ(Time::unscaledTime(), 0.04f);
  EXPECT_FLOAT_EQ(Time::time(), 0.0f);
  EXPECT_EQ(Time::frameCount(), 2u);
}

TEST(Frame, FirstFrameHasAPositiveDeltaAndDspFollowsUnscaledTime) {
  Game game;
  game.time().timeScale = 0.5f;
  // Even a frame given 0 must report a positive unscaled delta, so code dividing by it on the
  // first frame gets a usable number.
  game.Frame(0);
  EXPECT_GT(Time::unscaledDeltaTime(), 0.0f);
  game.Frame(0.1f);
  // Audio time ignores the time scale of 0.5; game time below runs at half speed, the first frame
  // included.
  EXPECT_NEAR(Time::dspTime(), Time::unscaledTime(), 1e-6);
  EXPECT_NEAR(Time::time(), 0.5 * Time::unscaledTime(), 1e-6);
}

TEST(Frame, ExecutionOrderThenCreationOrder) {
  Game game;
  Events().clear();
  // Components are added in an order that differs from the expected one, so the test cannot pass
  // on creation order alone.
  GameObject* go = game.CreateObject("Go");
  go->AddComponent<Late>();
  auto* p1 = go->AddComponent<Probe>();
  go->AddComponent<Early>();
  auto* p2 = game.CreateObject("Go2")->AddComponent<Probe>();
  p1->label = "first";
  p2->label = "second";
  game.Frame(0.02f);
  // Drops what the first frame and the creation of the components recorded, leaving one plain
  // frame to inspect.
  Events().clear();
  game.Frame(0.02f);
  std::vector<std::string> updates;
  // The dot in ".Update" matters: without it, "first.FixedUpdate" and "first.LateUpdate" would
  // match as well.
  for (auto& e : Events())
    if (e == "early" || e == "late" || e.ends_with(".Update")) updates.push_back(e);
  EXPECT_EQ(updates, (std::vector<std::string>{"early", "first.Update", "second.Update", "late"}));
}

TEST(Frame, MessagesReachEveryReceiverAndGoUpwardsOrDown) {
  Game game;
  GameObject* root = game.CreateObject("Root");
  GameObject* mid = game.CreateObject("Mid", root->transform());
  GameObject* leaf = game.CreateObject("Leaf", mid->transform());
  auto* r1 = root->AddComponent<Receiver>();
  auto* m1 = mid->AddComponent<Receiver>();
  auto* m2 = mid->AddComponent<Receiver>();
  auto* l1 = leaf->AddComponent<Receiver>();
  mid->AddComponent<Quiet>();

  // A plain message reaches both receivers on the object but not its parent. The int 30 arrives as
  // the float parameter of Damage.
  mid->SendMessage("Damage", 30);
  EXPECT_EQ(m1->got, std::vector<std::string>{"Mid:30"});
  EXPECT_EQ(m2->got, std::vector<std::string>{"Mid:30"});
  EXPECT_TRUE(r1->got.empty());

  // Goes from the leaf through its parent to the root, the sender included.
  leaf->SendMessageUpwards("Poke");
  EXPECT_EQ(l1->got.back(), "Leaf:poke");
  EXPECT_EQ(m1->got.back(), "Mid:poke");
  EXPECT_EQ(r1->got.back(), "Root:poke");

  // Goes the other way, from the root down to the leaf, again including the sender. The argument
  // is a double this time.
  root->BroadcastMessage("Damage", 5.0);
  EXPECT_EQ(l1->got.back(), "Leaf:5");
  EXPECT_EQ(r1->got.back(), "Root:5");

  // No receiver: silent by default, a warning when asked.
  std::size_t mark = Log::NextLineNumber();
  leaf->SendMessage("Nobody");
  EXPECT_TRUE(Log::LinesSince(mark).empty());
  // The empty braces stand for no argument and the flag asks for the warning. Exactly one line
  // must be logged since the mark, which also covers the silent call before it.
  leaf->SendMessage("Nobody", {}, true);
  ASSERT_EQ(Log::LinesSince(mark).size(), 1u);
  EXPECT_NE(Log::LinesSince(mark)[0].find("Nobody"), std::string::npos);

  // A broadcast skips inactive objects.
  leaf->SetActive(false);
  root->BroadcastMessage("Damage", 9);
  // Still the entry from the earlier broadcast; a delivered 9 would have been added behind it.
  EXPECT_EQ(l1->got.back(), "Leaf:5");
}

TEST(Frame, FindByNameTagPathAndType) {
  Game game;
  GameObject* player = game.CreateObject("Player");
  player->SetTag("Player");
  GameObject* cam = game.CreateObject("Main Camera", player->transform());
  cam->SetTag("MainCamera");
  GameObject* hidden = game.CreateObject("Hidden");
  hidden->AddComponent<Counter>();
  hidden->SetActive(false);

  EXPECT_EQ(game.Find("Player"), player);
  EXPECT_EQ(game.Find("Player/Main Camera"), cam);
  // A bare name also finds objects that are not at the top of the scene.
  EXPECT_EQ(game.Find("Main Camera"), cam);
  EXPECT_EQ(game.Find("Hidden"), nullptr) << "a bare name finds active objects only";
  EXPECT_EQ(game.activeScene().FindPath("Hidden"), hidden) << "a path finds inactive ones";
  EXPECT_EQ(game.FindWithTag("Player"), player);
  EXPECT_EQ(game.mainCamera(), cam);
  EXPECT_EQ(game.FindObjectOfType<Counter>(), nullptr);
  // The type search skips inactive objects unless the flag is set.
  EXPECT_NE(game.FindObjectOfType<Counter>(true), nullptr);
  // Both searches begin at the object itself, so each returns its own transform although the child
  // or parent has one too.
  EXPECT_EQ(player->GetComponentInChildren<Transform>(), player->transform());
  EXPECT_EQ(cam->GetComponentInParent<Transform>(), cam->transform());
  EXPECT_EQ(hidden->transform()->root(), hidden->transform());
}

TEST(Frame, ExceptionInAnUpdateIsLoggedAndTheFrameGoesOn) {
  Game game;
  // Created first, so its exception comes before the good probe's turn in each frame. Both good
  // updates therefore show that the loop went on past it.
  auto* bad = game.CreateObject("Bad")->AddComponent<Probe>();
  auto* good = game.CreateObject("Good")->AddComponent<Probe>();
  int goodUpdates = 0;
  bad->onUpdate = [](Probe&) { throw std::runtime_error("boom"); };
  good->onUpdate = [&](Probe&) { ++goodUpdates; };
  std::size_t mark = Log::NextLineNumber();
  game.Frame(0.02f);
  game.Frame(0.02f);
  EXPECT_EQ(goodUpdates, 2);
  bool logged = false;
  for (auto& l : Log::LinesSince(mark)) logged |= l.find("boom") != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST(Frame, HostAnswersArriveAtTheStartOfTheNextFrame) {
  // Declared before the game because the config keeps a pointer to it; locals are destroyed in
  // reverse order, so the host outlives the game.
  ScriptedHost host;
  GameConfig config;
  config.host = &host;
  Game game(config);
  auto* r = game.CreateObject("ClientIdeMessage")->AddComponent<Receiver>();
  // A call to the host is recorded at once, unlike the answers below, which wait for a frame.
  host.Call("ADShowVideo", "Weapons");
  ASSERT_EQ(host.calls().size(), 1u);
  EXPECT_EQ(*host.calls()[0].arg, "Weapons");
  host.Send("ClientIdeMessage", "Poke", "");
  // No object has this name. The message must be dropped without upsetting the frame or the valid
  // one.
  host.Send("Missing", "Poke", "");
  EXPECT_TRUE(r->got.empty());
  game.Frame(0.02f);
  EXPECT_EQ(r->got, std::vector<std::string>{"ClientIdeMessage:poke"});
}

TEST(Frame, InputEdgesPerFrame) {
  Game game;
  InputState& in = game.input();
  struct Seen {
    bool held, down, up;
  };
  std::vector<Seen> seen;
  auto* p = game.CreateObject("P")->AddComponent<Probe>();
  // Samples inside Update, where game code reads input, so each entry is what one frame sees.
  p->onUpdate = [&](Probe&) {
    seen.push_back({Input::GetButton("Fire"), Input::GetButtonDown("Fire"), Input::GetButtonUp("Fire")});
  };
  in.SetButton("Fire", true);
  // The press shows as down in this frame only; in the second the button is merely held.
  game.Frame(0.02f);
  game.Frame(0.02f);
  in.SetButton("Fire", false);
  game.Frame(0.02f);
  in.Tap("Fire");  // pressed and released between frames still shows for one frame
  game.Frame(0.02f);
  game.Frame(0.02f);
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_TRUE(seen[0].held && seen[0].down && !seen[0].up);
  EXPECT_TRUE(seen[1].held && !seen[1].down);
  EXPECT_TRUE(!seen[2].held && seen[2].up);
  EXPECT_TRUE(seen[3].held && seen[3].down);
  // The release of the tap is put off to the following frame, so its down and up edges fall in
  // separate frames.
  EXPECT_TRUE(!seen[4].held && seen[4].up);
  in.SetAxis("Mouse X", 0.5f);
  // Readable without a frame in between; an axis that was not set reads as 0.
  EXPECT_EQ(Input::GetAxis("Mouse X"), 0.5f);
  EXPECT_EQ(Input::GetAxis("Unknown"), 0.0f);
}

TEST(Frame, RandomRangeRulesAndSeeding) {
  GameConfig config;
  config.seed = 42;
  Game a(config);
  std::vector<int> first;
  for (int i = 0; i < 200; ++i) {
    // The integer range leaves out its upper bound, so only 0, 1 and 2 may appear. The float range
    // below allows both ends.
    int v = Random::Range(0, 3);
    EXPECT_TRUE(v >= 0 && v < 3);
    first.push_back(v);
  }
  EXPECT_NE(std::find(first.begin(), first.end(), 0), first.end());
  EXPECT_NE(std::find(first.begin(), first.end(), 2), first.end());
  // Seeding with the config's number repeats the sequence from the start, so creating the Game
  // above must have seeded the same generator with it.
  Random::InitState(42);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(Random::Range(0, 3), first[i]);
  for (int i = 0; i < 1000; ++i) {
    float f = Random::Range(-1.0f, 1.0f);
    EXPECT_TRUE(f >= -1.0f && f <= 1.0f);
  }
}

}  // namespace
}  // namespace engine::test
