// The host bridge: what each Control form sends, how answers find their waiting callbacks,
// and how the receiver treats bad or late answers.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "engine/runtime/Game.h"
#include "engine/core/Log.h"
#include "engine/host/HostActivity.h"
#include "game/host/ClientIde.h"
#include "game/host/ClientIdeMessage.h"
#include "game/host/ClientIdeSystem.h"

namespace game {
namespace {
using engine::Log::LinesSince;
using engine::Log::NextLineNumber;

// A bare bool never stands for the "Test" flag, and string literals never slip into it.
template <typename... A>
constexpr bool CanControl = requires(A... a) {
  // The requires expression only asks whether this call would compile; nothing is sent.
  ClientIdeSystem::Control(a...);
};
// The flag has to be spelled TestPrefix(...). If a bare bool were accepted, a call such as
// Control("ADShowVideo", true) could silently change which command goes out.
static_assert(!CanControl<const char*, bool>);
static_assert(!CanControl<const char*, const char*, bool>);
static_assert(!CanControl<const char*, const char*, bool, VideoCallback>);
static_assert(CanControl<const char*, const char*>);
static_assert(CanControl<const char*, const char*, TestPrefix>);
static_assert(CanControl<const char*, int>);

// Take `mark` from NextLineNumber before the action under test, so that a matching line logged
// earlier cannot satisfy the check. The text may sit anywhere in a line.
bool Logged(std::size_t mark, std::string_view text) {
  for (const std::string& l : LinesSince(mark))
    if (l.find(text) != std::string::npos) return true;
  return false;
}

// Each test gets a fresh host, game and receiver. Requests go out through the static
// ClientIdeSystem and are read back with Calls; answers come in through Answer, which runs one
// frame.
class Bridge : public ::testing::Test {
 protected:
  void SetUp() override {
    game_ = std::make_unique<engine::Game>(engine::GameConfig{.host = &host_});
    // The host addresses answers by object name, so this must match the name used in Answer.
    receiverObject_ = game_->CreateObject("ClientIdeMessage");
    receiver_ = receiverObject_->AddComponent<ClientIdeMessage>();
  }
  // The host answers; the answer arrives with the next frame.
  void Answer(const std::string& method, const std::string& payload) {
    // Send only queues the message; without the frame that follows, the receiver would not see it.
    host_.Send("ClientIdeMessage", method, payload);
    game_->Frame(0.02f);
  }
  std::vector<std::string> Calls(std::size_t from = 0) const {
    std::vector<std::string> out;
    for (std::size_t i = from; i < host_.calls().size(); ++i)
      out.push_back(host_.calls()[i].method + "(" + host_.calls()[i].arg.value_or("<none>") + ")");
    return out;
  }

  // Declared before game_, so it is destroyed after it: the game holds a pointer to this host.
  engine::ScriptedHost host_;
  std::unique_ptr<engine::Game> game_;
  engine::GameObject* receiverObject_ = nullptr;
  ClientIdeMessage* receiver_ = nullptr;
};

TEST_F(Bridge, EveryFormSendsItsCommandAndParameter) {
  EXPECT_EQ(Calls(), std::vector<std::string>{"onReady()"}) << "the receiver announces itself when created";
  EXPECT_EQ(ClientIdeMessage::Instance.get(), receiver_);
  struct Case {
    std::function<void()> send;
    std::string expected;
  };
  // A true TestPrefix puts "Test" in front of the command and leaves the parameter alone. Forms
  // without a parameter send an empty string, not a missing argument. The callbacks do nothing
  // because no answer is delivered in this test.
  const std::vector<Case> cases = {
      {[] { ClientIdeSystem::Control("ADShowQuit"); }, "ADShowQuit()"},
      {[] { ClientIdeSystem::Control("ADShowNative", "101"); }, "ADShowNative(101)"},
      {[] { ClientIdeSystem::Control("ADShowNative", std::string("105")); }, "ADShowNative(105)"},
      {[] { ClientIdeSystem::Control("onReqOperate", 2); }, "onReqOperate(2)"},
      {[] { ClientIdeSystem::Control("onReqOperate", -7); }, "onReqOperate(-7)"},
      {[] { ClientIdeSystem::Control("ADInterstitial", TestPrefix(true)); }, "TestADInterstitial()"},
      {[] { ClientIdeSystem::Control("ADInterstitial", TestPrefix(false)); }, "ADInterstitial()"},
      {[] { ClientIdeSystem::Control("ADShowNative", "103", TestPrefix(true)); }, "TestADShowNative(103)"},
      {[] { ClientIdeSystem::Control("ADShowVideo", "Coins", TestPrefix(true), [](bool) {}); },
       "TestADShowVideo(Coins)"},
      {[] { ClientIdeSystem::Control("ADShowVideo", "Unlock", [](bool) {}); }, "ADShowVideo(Unlock)"},
      {[] { ClientIdeSystem::Control("ADShowAlert", "Signed in!", [](bool) {}); }, "ADShowAlert(Signed in!)"},
      {[] { ClientIdeSystem::Control("YinSiZhengCeVal", TextCallback([](const std::string&) {})); },
       "YinSiZhengCeVal()"},
      {[] { ClientIdeSystem::Control("onAbPath", PathCallback([](const std::vector<std::string>&) {})); },
       "onAbPath()"},
      {[] { ClientIdeSystem::Control("onChannelInfo", ChannelCallback([](const ChannelObj&) {})); }, "onChannelInfo()"},
      {[] { ClientIdeSystem::Control("onChannelInfo", "x", ChannelCallback([](const ChannelObj&) {})); },
       "onChannelInfo(x)"},
      {[] { ClientIdeSystem::ClientCell("icon_reportAdClick", "ad7"); }, "icon_reportAdClick(ad7)"},
  };
  for (const Case& c : cases) {
    std::size_t from = host_.calls().size();
    c.send();
    // Comparing the whole list also proves that each form sends exactly one call.
    EXPECT_EQ(Calls(from), std::vector<std::string>{c.expected});
  }
  EXPECT_TRUE(receiver_->actionWaiting()) << "the video callback is kept";
  // The two onChannelInfo forms each queue a consumer, and with no answer both are still there.
  EXPECT_EQ(receiver_->actionChCount(), 2);
}

TEST_F(Bridge, RequestsAreLoggedBeforeTheyAreSent) {
  std::size_t mark = NextLineNumber();
  ClientIdeSystem::Control("ADShowNative", "102");
  ClientIdeSystem::Control("onChannelInfo", ChannelCallback([](const ChannelObj&) {}));
  ClientIdeSystem::Control("YinSiZhengCeVal", TextCallback([](const std::string&) {}));
  // Plain commands and those with a waiting callback are logged in different colours. An empty
  // parameter leaves two spaces in a row, and the privacy request logs a fixed label although the
  // parameter it sends is empty.
  EXPECT_TRUE(Logged(mark, "<color=#005aff> ============== Cell: ADShowNative , parame: 102 ============ </color>"));
  EXPECT_TRUE(Logged(mark, "<color=#fbff00> ============== Cell: onChannelInfo , parame:  ============ </color>"));
  EXPECT_TRUE(Logged(
      mark, "<color=#fbff00> ============== Cell: YinSiZhengCeVal , parame: 隐私政策内容 ============ </color>"));
}

TEST_F(Bridge, VideoAnswersMatchTheOneWaitingCallback) {
  std::vector<std::string> got;
  // `who` is copied into the callback because the callback outlives this call; `got` is shared by
  // reference and belongs to the test.
  auto record = [&](std::string who) { return [&got, who](bool ok) { got.push_back(who + (ok ? ":ok" : ":fail")); }; };

  ClientIdeSystem::Control("ADShowVideo", "Unlock", record("first"));
  // There is one slot for video callbacks, not a queue. The first callback is dropped without
  // being told, so the failure below reaches only the second.
  ClientIdeSystem::Control("ADShowVideo", "Coins", TestPrefix(true), record("second"));  // replaces the first
  // Only a success with a payload counts, so the callback stays in its slot until callFail answers
  // it.
  Answer("callMsg", "");
  EXPECT_TRUE(got.empty()) << "an empty success answers nothing";
  EXPECT_TRUE(receiver_->actionWaiting());
  Answer("callFail", "x");
  EXPECT_EQ(got, std::vector<std::string>{"second:fail"});
  EXPECT_FALSE(receiver_->actionWaiting());

  std::size_t mark = NextLineNumber();
  // The answer is still logged as received, but the slot is empty and nobody is called.
  Answer("callMsg", "late");
  EXPECT_EQ(got.size(), 1u) << "nothing waits";
  EXPECT_TRUE(Logged(mark, "接收成功"));

  ClientIdeSystem::Control("ADShowNative", "101", record("not a video"));
  EXPECT_FALSE(receiver_->actionWaiting()) << "only the video commands keep their callback";

  ClientIdeSystem::Control("ADShowVideo", "Weapons", record("third"));
  Answer("callMsg", "Weapons");
  EXPECT_EQ(got.back(), "third:ok");
}

TEST_F(Bridge, ACallbackMayAskAgainAndAThrowingOneIsOnlyLogged) {
  int answers = 0;
  // The function captures itself by reference so that it can pass itself on again; it has to stay
  // alive until the second answer has run.
  std::function<void(bool)> again = [&](bool) {
    if (++answers == 1) ClientIdeSystem::Control("ADShowVideo", "Draws", again);
  };
  ClientIdeSystem::Control("ADShowVideo", "Draws", again);
  Answer("callMsg", "Draws");
  // This holds only if the slot is emptied before the callback runs. Clearing it afterwards would
  // wipe out the request just made.
  EXPECT_TRUE(receiver_->actionWaiting()) << "the request made inside the callback is kept";
  Answer("callMsg", "Draws");
  EXPECT_EQ(answers, 2);

  // Echo is off only while errors are expected; the lines are still recorded, as the search for
  // "boom" shows.
  engine::Log::SetEcho(false);
  std::size_t mark = NextLineNumber();
  // The throwing consumer is first in the queue. It must be used up by the first answer, or the
  // second answer would go to it again and `second` would stay 0.
  ClientIdeSystem::Control("onChannelInfo",
                           ChannelCallback([](const ChannelObj&) { throw std::runtime_error("boom"); }));
  int second = 0;
  ClientIdeSystem::Control("onChannelInfo", ChannelCallback([&](const ChannelObj&) { ++second; }));
  Answer("callChannel", "");
  Answer("callChannel", "");
  engine::Log::SetEcho(true);
  EXPECT_TRUE(Logged(mark, "boom"));
  EXPECT_EQ(second, 1);
  EXPECT_EQ(receiver_->actionChCount(), 0);
}

TEST_F(Bridge, ChannelAnswersGoFirstInFirstOut) {
  std::vector<std::string> got;
  // Labels each answer with its consumer, so the test sees who was called as well as what arrived.
  auto consumer = [&](std::string who) {
    return ChannelCallback([&got, who](const ChannelObj& c) { got.push_back(who + ":" + c.mail()); });
  };
  ClientIdeSystem::Control("onChannelInfo", consumer("main"));
  ClientIdeSystem::Control("onChannelInfo", consumer("settings"));
  Answer("callChannel", R"({"mail": "a@b.c"})");
  EXPECT_EQ(got, std::vector<std::string>{"main:a@b.c"});
  EXPECT_EQ(receiver_->actionChCount(), 1);
  Answer("callChannel", R"({"mail": "d@e.f"})");
  EXPECT_EQ(got, (std::vector<std::string>{"main:a@b.c", "settings:d@e.f"}));
  // With the queue empty the answer is not kept for a later consumer, but its values still replace
  // those stored in the receiver.
  Answer("callChannel", R"({"mail": "g@h.i"})");
  EXPECT_EQ(got.size(), 2u) << "no consumer waits";
  EXPECT_EQ(receiver_->mail, "g@h.i") << "but the values are stored";
}

TEST_F(Bridge, AChannelAnswerReplacesAllTenValuesAndEmptyReusesThem) {
  std::optional<ChannelObj> got;
  // One callback serves three requests; each answer uses up one queued consumer, so it has to be
  // registered again every time.
  auto take = ChannelCallback([&](const ChannelObj& c) { got = c; });
  ClientIdeSystem::Control("onChannelInfo", take);
  // Channel and platform strings must match the enumerator names exactly, including the spelling
  // "Ohter".
  Answer("callChannel",
         R"({"channelName": "huawei_o_rpk", "mail": "kf@x.cn", "moreGames": true, "ysclBtn": true, "showMail": true,
             "showAdIcon": true, "showExit": true, "showLogout": true, "platform": "Ohter", "showSideCard": true})");
  ASSERT_TRUE(got);
  EXPECT_EQ(*got,
            ChannelObj(Channel::huawei_o_rpk, Platform::Ohter, "kf@x.cn", true, true, true, true, true, true, true));

  ClientIdeSystem::Control("onChannelInfo", take);
  Answer("callChannel", R"({"showExit": true})");
  // Keys that are absent fall back to Null, empty or false instead of keeping the previous
  // answer's values. The flag order differs from the JSON above: showExit is the sixth flag here
  // but the fifth there.
  EXPECT_EQ(*got, ChannelObj(Channel::Null, Platform::Null, "", false, false, false, false, false, true, false));

  ClientIdeSystem::Control("onChannelInfo", take);
  // Cleared so that the value left by the previous answer cannot pass for a new one.
  got.reset();
  std::size_t mark = NextLineNumber();
  Answer("callChannel", "");
  EXPECT_TRUE(Logged(mark, "使用默认参数"));
  ASSERT_TRUE(got);
  EXPECT_TRUE(got->showExit()) << "the previous answer's values";
}

TEST_F(Bridge, ABadChannelAnswerChangesNothingAndTheConsumerKeepsWaiting) {
  int answered = 0;
  ClientIdeSystem::Control("onChannelInfo", ChannelCallback([&](const ChannelObj&) { ++answered; }));
  Answer("callChannel", R"({"mail": "kept@x.cn", "moreGames": true})");
  // This single consumer waits through all the rejected answers; `answered` stays at 1 until a
  // good one arrives.
  ClientIdeSystem::Control("onChannelInfo", ChannelCallback([&](const ChannelObj&) { ++answered; }));
  engine::Log::SetEcho(false);
  for (const char* bad :
       {"{not json", "[true]", "\"showExit\"", R"({"showExit": "true"})", R"({"moreGames": 1})",
        R"({"mail": "new@x.cn", "ysclBtn": null})", R"({"mail": 5})", R"({"channelName": "Vivo"})",
        R"({"mail": "new@x.cn", "channelName": "vivo", "platform": "android"})", R"({"channelName": 1})"}) {
    std::size_t mark = NextLineNumber();
    Answer("callChannel", bad);
    EXPECT_TRUE(Logged(mark, "channel answer rejected")) << bad;
    EXPECT_EQ(answered, 1) << bad;
    EXPECT_EQ(receiver_->mail, "kept@x.cn") << "nothing of a rejected answer is stored: " << bad;
    EXPECT_TRUE(receiver_->moreGames) << bad;
    EXPECT_EQ(receiver_->initChannel, Channel::Null) << bad;
  }
  engine::Log::SetEcho(true);
  // Unknown keys are ignored whatever their value, so the host may add new ones without having its
  // answers rejected.
  Answer("callChannel", R"({"channelName": "vivo", "unknownKey": [1, 2]})");
  EXPECT_EQ(answered, 2) << "the waiting consumer takes the next good answer";
  EXPECT_EQ(receiver_->initChannel, Channel::vivo);
}

TEST_F(Bridge, AScreenThatIsGoneStillTakesItsAnswer) {
  struct Screen : engine::Component {
    std::vector<std::string> got;
  };
  engine::GameObject* mainPanel = game_->CreateObject("MainPanel");
  auto* gone = mainPanel->AddComponent<Screen>();
  auto* settings = game_->CreateObject("SettingsPanel")->AddComponent<Screen>();
  auto note = [](Screen& s, const ChannelObj& c) { s.got.push_back(c.mail()); };
  // Guard skips the body once its component is gone, but the wrapped callback stays in the queue
  // and uses up its answer. Were it removed instead, "first" would go to the settings screen,
  // which did not ask for it.
  ClientIdeSystem::Control("onChannelInfo", ClientIdeSystem::Guard<const ChannelObj&>(gone, note));
  ClientIdeSystem::Control("onChannelInfo", ClientIdeSystem::Guard<const ChannelObj&>(settings, note));
  bool videoRan = false;
  ClientIdeSystem::Control("ADShowVideo", "Coins",
                           ClientIdeSystem::Guard<bool>(gone, [&](Screen&, bool) { videoRan = true; }));
  game_->Destroy(mainPanel);
  game_->Frame(0.02f);

  Answer("callChannel", R"({"mail": "first"})");
  Answer("callChannel", R"({"mail": "second"})");
  EXPECT_EQ(settings->got, std::vector<std::string>{"second"}) << "the gone screen's answer did not shift the queue";
  Answer("callMsg", "Coins");
  EXPECT_FALSE(videoRan);
  // The video slot is released too, even though the guarded body never ran.
  EXPECT_FALSE(receiver_->actionWaiting());
}

TEST_F(Bridge, PrivacyTextAndPaths) {
  std::vector<std::string> texts;
  ClientIdeSystem::Control("YinSiZhengCeVal", TextCallback([&](const std::string& t) { texts.push_back(t); }));
  std::size_t mark = NextLineNumber();
  Answer("callYSVal", "");
  EXPECT_TRUE(Logged(mark, "没有接收到参数"));
  EXPECT_EQ(texts, std::vector<std::string>{""}) << "an empty text is still an answer";
  Answer("callYSVal", "late");
  EXPECT_EQ(texts.size(), 1u);

  std::string huge(ClientIdeMessage::kMaxPolicyText + 10, 'a');
  // The character takes three bytes in UTF-8 and starts one byte before the cap. Cutting exactly
  // at the cap would keep only its first byte, so the text has to end at kMaxPolicyText - 1.
  huge.replace(ClientIdeMessage::kMaxPolicyText - 1, 3, "政");  // a character across the cap
  ClientIdeSystem::Control("YinSiZhengCeVal", TextCallback([&](const std::string& t) { texts.push_back(t); }));
  engine::Log::SetEcho(false);
  Answer("callYSVal", huge);
  EXPECT_EQ(texts.back(), std::string(ClientIdeMessage::kMaxPolicyText - 1, 'a')) << "cut before the split character";

  std::vector<std::vector<std::string>> paths;
  ClientIdeSystem::Control("onAbPath", PathCallback([&](const std::vector<std::string>& p) { paths.push_back(p); }));
  // Not JSON, an element that is not a string, and an object in place of a list. Each is refused
  // as a whole and the callback goes on waiting for the good answer below.
  for (const char* bad : {"bundle/a", "[1]", R"({"a": 1})"}) {
    Answer("callAbPath", bad);
    EXPECT_TRUE(paths.empty()) << bad;
    EXPECT_TRUE(receiver_->actionAbWaiting()) << bad;
  }
  engine::Log::SetEcho(true);
  Answer("callAbPath", R"(["bundles/ui", "bundles/maps"])");
  EXPECT_EQ(paths, (std::vector<std::vector<std::string>>{{"bundles/ui", "bundles/maps"}}));
  ClientIdeSystem::Control("onAbPath", PathCallback([&](const std::vector<std::string>& p) { paths.push_back(p); }));
  Answer("callAbPath", "");
  EXPECT_EQ(paths.back(), std::vector<std::string>{}) << "\"\" is the empty list";
}

TEST_F(Bridge, ASecondReceiverRemovesItselfAndPassesOnWhatReachesIt) {
  std::size_t mark = NextLineNumber();
  // The newcomer notices that Instance is already taken, so it neither replaces it nor announces
  // itself to the host.
  auto* second = game_->CreateObject("ClientIdeMessage")->AddComponent<ClientIdeMessage>();
  EXPECT_TRUE(Logged(mark, "销毁自身"));
  EXPECT_EQ(ClientIdeMessage::Instance.get(), receiver_);
  EXPECT_EQ(Calls(), std::vector<std::string>{"onReady()"}) << "the second one sends nothing";
  bool answered = false;
  ClientIdeSystem::Control("ADShowVideo", "Coins", [&](bool ok) { answered = ok; });
  // The second receiver is found first by name (it is in the active scene) until it is gone.
  engine::Ref<ClientIdeMessage> secondRef(second);
  Answer("callMsg", "Coins");
  EXPECT_TRUE(answered);
  EXPECT_FALSE(secondRef) << "removed at the end of the frame";
}

TEST(BridgeWithoutReceiver, RequestsThatWaitForAnAnswerFailBeforeSending) {
  engine::ScriptedHost host;
  engine::Game game(engine::GameConfig{.host = &host});
  // Instance is static, so this makes sure no receiver from an earlier test is still registered;
  // with one present, the requests below would be sent.
  ASSERT_FALSE(ClientIdeMessage::Instance);
  engine::Log::SetEcho(false);
  std::size_t mark = NextLineNumber();
  // With nobody to take the answer, the request is dropped with an error line. The callback is not
  // run with false either, so a caller cannot count on being told.
  ClientIdeSystem::Control("ADShowVideo", "Coins", [](bool) { FAIL(); });
  ClientIdeSystem::Control("onChannelInfo", ChannelCallback([](const ChannelObj&) { FAIL(); }));
  ClientIdeSystem::Control("YinSiZhengCeVal", TextCallback([](const std::string&) { FAIL(); }));
  ClientIdeSystem::Control("onAbPath", PathCallback([](const std::vector<std::string>&) { FAIL(); }));
  engine::Log::SetEcho(true);
  EXPECT_TRUE(host.calls().empty());
  EXPECT_TRUE(Logged(mark, "there is no ClientIdeMessage receiver"));
  ClientIdeSystem::Control("ADShowNative", "101");
  EXPECT_EQ(host.calls().size(), 1u) << "commands that wait for nothing still go";
}

}  // namespace
}  // namespace game
