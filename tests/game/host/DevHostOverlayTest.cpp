// The desktop stand-in host on screen, end to end: a screen asks for a video, the player
// clicks Watch or Skip on the overlay, and the screen's callback gets the answer.
#include <gtest/gtest.h>

#include <memory>

#include "engine/runtime/Game.h"
#include "engine/core/Log.h"
#include "engine/host/DevHost.h"
#include "engine/ui/GuiSystem.h"
#include "engine/ui/UiScenario.h"
#include "game/host/ClientIdeMessage.h"
#include "game/host/ClientIdeSystem.h"
#include "game/host/DevHostOverlay.h"

namespace game {
namespace {

bool Drawn(engine::Game& game, std::string_view text) {
  for (const auto& call : game.Require<engine::GuiSystem>().recorded())
    if (call.text == text) return true;
  return false;
}

TEST(DevHostOverlay, WatchAndSkipAnswerTheWaitingVideo) {
  engine::DevHostOptions o;
  engine::DevHost host(o);
  engine::Game game(engine::GameConfig{.host = &host});
  game.CreateObject("ClientIdeMessage")->AddComponent<ClientIdeMessage>();
  game.SetGuiPass(true);
  game.Frame(0.02f);
  ASSERT_TRUE(game.FindObjectOfType<DevHostOverlay>()) << "the host puts its overlay into the game";

  std::vector<bool> got;
  ClientIdeSystem::Control("ADShowVideo", "Coins", TestPrefix(true), [&](bool ok) { got.push_back(ok); });
  game.Frame(0.02f);
  EXPECT_TRUE(Drawn(game, "Rewarded video: \"Coins\""));
  EXPECT_TRUE(got.empty());
  EXPECT_EQ(engine::ClickGuiButton(game, "Watch"), "");
  game.Frame(0.02f);  // the click
  game.Frame(0.02f);  // the answer
  EXPECT_EQ(got, std::vector<bool>{true});

  ClientIdeSystem::Control("ADShowVideo", "Unlock", [&](bool ok) { got.push_back(ok); });
  engine::ClickGuiButton(game, "Skip");
  game.Frame(0.02f);
  game.Frame(0.02f);
  EXPECT_EQ(got, (std::vector<bool>{true, false}));

  // Alerts are toasts; the command log shows with the toggle button.
  ClientIdeSystem::Control("ADShowAlert", "Signed in!");
  game.Frame(0.02f);
  EXPECT_TRUE(Drawn(game, "Signed in!"));
  EXPECT_FALSE(Drawn(game, "Host commands"));
  game.input().Tap(DevHostOverlay::kToggleButton);
  game.Frame(0.02f);
  game.Frame(0.02f);
  EXPECT_TRUE(host.overlayVisible);
  EXPECT_TRUE(Drawn(game, "Host commands"));
  EXPECT_TRUE(Drawn(game, "TestADShowVideo(Coins)"));

  ClientIdeSystem::Control("ADShowQuit");
  game.Frame(0.02f);
  engine::ClickGuiButton(game, "Quit");
  game.Frame(0.02f);
  EXPECT_TRUE(host.quitRequested());
}

}  // namespace
}  // namespace game
