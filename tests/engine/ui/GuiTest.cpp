// The immediate-mode pass: buttons clicked by label or by a pointer click, what the null
// painter records, and where GuiText and GuiTexture land.
#include "engine/ui/EventSystem.h"
#include "engine/ui/Gui.h"
#include "engine/ui/GuiSystem.h"
#include "engine/ui/GuiText.h"
#include "engine/ui/GuiTexture.h"
#include "engine/ui/UiScenario.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace engine::test {

// Runs a small pause menu through the immediate-mode GUI, where Gui::Button both draws a button
// and returns true in the pass that takes its click. Tests prepare a click, by label with
// ClickGuiButton or by position with the EventSystem, and then run a frame, since nothing fires
// before the pass. Results are read from the component's counters and from the draw calls that
// GuiSystem recorded. The last test loads a scene of its own to check placement.
class PauseGui : public Component {
 public:
  int resumed = 0, quit = 0;
  void OnGUI() override {
    Gui::Box(Rect(0, 0, 200, 110), "Paused");
    if (Gui::Button(Rect(10, 30, 180, 30), "Resume")) ++resumed;
    // The enabled state carries over to the controls that follow, so it is switched back after
    // Quit.
    Gui::SetEnabled(false);
    if (Gui::Button(Rect(10, 70, 180, 30), "Quit")) ++quit;
    Gui::SetEnabled(true);
  }
};
TOVAK_REGISTER(PauseGui, Component) {}

namespace {

class GuiPass : public UiTest {
 protected:
  void SetUp() override {
    Load(R"([{"name": "Menu", "components": [{"type": "PauseGui"}]}])");
    menu = Get<PauseGui>("Menu");
    // With time stopped, these tests also show that the pass does not depend on game time.
    game.time().timeScale = 0;
  }
  // Points into the scene loaded by SetUp and must not be used once a test loads another.
  PauseGui* menu = nullptr;
};

TEST_F(GuiPass, AButtonArmedByLabelFiresOnceInTheNextPass) {
  EXPECT_EQ(ClickGuiButton(game, "Resume"), "");
  EXPECT_EQ(menu->resumed, 0);  // nothing happens before the pass
  game.Frame(0.02f);
  EXPECT_EQ(menu->resumed, 1);
  game.Frame(0.02f);
  EXPECT_EQ(menu->resumed, 1);
  const auto& drawn = game.Require<GuiSystem>().recorded();
  // Two frames have run, yet there are three calls and not six: the record holds the latest pass
  // only.
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(drawn[0].kind, GuiDrawCall::Kind::Box);
  EXPECT_EQ(drawn[1].text, "Resume");
  EXPECT_FALSE(drawn[2].enabled);
  EXPECT_TRUE(game.Require<GuiSystem>().TakeMissedClicks().empty());
}

TEST_F(GuiPass, ALabelNoEnabledButtonTakesIsReportedAsMissed) {
  Log::SetEcho(false);
  ClickGuiButton(game, "Quit");  // drawn, but disabled
  ClickGuiButton(game, "Options");
  game.Frame(0.02f);
  Log::SetEcho(true);
  EXPECT_EQ(menu->quit, 0);
  EXPECT_EQ(game.Require<GuiSystem>().TakeMissedClicks(), (std::vector<std::string>{"Quit", "Options"}));
  // An empty label is refused at once, with a message.
  EXPECT_NE(ClickGuiButton(game, ""), "");
}

TEST_F(GuiPass, APointerClickHitsTheButtonUnderIt) {
  game.SetGuiPass(true);
  auto& es = game.Require<EventSystem>();
  es.Click({50, 720 - 90});  // GUI (50, 90): the disabled Quit button
  game.Frame(0.02f);
  es.Click({50, 720 - 40});  // GUI (50, 40): Resume
  game.Frame(0.02f);
  EXPECT_EQ(menu->quit, 0);
  EXPECT_EQ(menu->resumed, 1);
  // This is GUI (500, 220), outside the 200 by 110 box.
  es.Click({500, 500});
  game.Frame(0.02f);
  EXPECT_EQ(menu->resumed, 1);
}

TEST_F(GuiPass, ScreenTextsAndTexturesArePlacedFromTheViewport) {
  Load(R"([{"name": "Score", "position": [0.5, 1, 0], "components": [{"type": "GuiText", "text": "Score: 10",
             "pixelOffset": [0, -10], "fontSize": 20, "anchor": "UpperCenter"}]},
           {"name": "Icon", "scale": [0, 0, 1], "components": [{"type": "GuiTexture", "texture": "UI/Heart",
             "pixelInset": [10, 20, 64, 32]}]}])");
  auto* text = Get<GuiText>("Score");
  // Half of 1280 is 640; the top edge at 720 less the 10 px offset is 710.
  EXPECT_EQ(text->screenPosition(), Vector2(640, 710));
  // UpperCenter puts half the width on each side: 640 - 45 = 595.
  EXPECT_EQ(text->guiRect(), Rect(595, 10, 90, 24));  // 9 narrow glyphs of 10 px, one 24 px line
  // The inset counts from the bottom, so the GUI top is 720 - 20 - 32 = 668.
  EXPECT_EQ(Get<GuiTexture>("Icon")->guiRect(), Rect(10, 668, 64, 32));
  game.SetGuiPass(true);
  game.Frame(0.02f);
  const auto& drawn = game.Require<GuiSystem>().recorded();
  ASSERT_EQ(drawn.size(), 2u);
  // The texture is drawn before the text, although its object comes second in the scene.
  EXPECT_EQ(drawn[0].text, "UI/Heart");
  EXPECT_EQ(drawn[1].text, "Score: 10");
  text->SetEnabled(false);
  game.Frame(0.02f);
  EXPECT_EQ(game.Require<GuiSystem>().recorded().size(), 1u);
}

}  // namespace
}  // namespace engine::test
