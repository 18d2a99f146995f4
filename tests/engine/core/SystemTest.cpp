// Engine systems: their named order within a phase, and looking them up from a game.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/Game.h"

namespace engine::test {
namespace {

std::vector<std::string>& Trace() {
  static std::vector<std::string> trace;
  return trace;
}
// Off by default: every other game in this binary is made without these systems.
bool g_systemsOn = false;

class Tracer : public GameSystem {
 public:
  explicit Tracer(std::string name) : name_(std::move(name)) {}
  void FrameEnd() override { Trace().push_back(name_); }

 private:
  std::string name_;
};
class GuiTracer final : public Tracer {
 public:
  GuiTracer() : Tracer("gui") {}
};
class NeverRegistered final : public GameSystem {};

template <typename S, typename... Args>
void Add(SystemOrder order, Args... args) {
  Game::RegisterSystem(order, [=](Game&) -> std::unique_ptr<GameSystem> {
    return g_systemsOn ? std::make_unique<S>(args...) : nullptr;
  });
}

// Registered out of order on purpose: the game sorts by order, then registration.
const bool kRegistered = [] {
  Add<GuiTracer>(SystemOrder::Gui);
  Add<Tracer>(After(SystemOrder::Physics), std::string("after physics"));
  Add<Tracer>(SystemOrder::Physics, std::string("physics"));
  Add<Tracer>(SystemOrder::Physics, std::string("physics, registered later"));
  Add<Tracer>(Before(SystemOrder::Physics), std::string("before physics"));
  return true;
}();

struct SystemsOn {
  SystemsOn() { g_systemsOn = true; }
  ~SystemsOn() { g_systemsOn = false; }
};

TEST(Systems, RunInTheirNamedOrderWithinAPhase) {
  SystemsOn on;
  Game game;
  Trace().clear();
  game.Frame(0.02f);
  EXPECT_EQ(Trace(), (std::vector<std::string>{"before physics", "physics", "physics, registered later", "after physics",
                                               "gui"}));
}

TEST(Systems, FindAndRequireReturnTheGamesSystem) {
  SystemsOn on;
  Game game;
  GuiTracer* gui = game.Find<GuiTracer>();
  ASSERT_NE(gui, nullptr);
  EXPECT_EQ(&game.Require<GuiTracer>(), gui);
  // A base type finds the first system of it in order.
  Tracer* first = game.Find<Tracer>();
  ASSERT_NE(first, nullptr);
  Trace().clear();
  first->FrameEnd();
  EXPECT_EQ(Trace(), std::vector<std::string>{"before physics"});
}

TEST(Systems, AFactoryReturningNullLeavesNoSystem) {
  Game game;  // the switch is off: every factory above returns null
  EXPECT_EQ(game.Find<Tracer>(), nullptr);
  EXPECT_EQ(game.Find<NeverRegistered>(), nullptr);
}

TEST(SystemsDeathTest, RequireOfAMissingSystemNamesItAndStops) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        Game game;
        game.Require<NeverRegistered>();
      },
      "no engine::test::.*NeverRegistered");
}

}  // namespace
}  // namespace engine::test
