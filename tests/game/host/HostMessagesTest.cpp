// Host messages beyond the waiting callbacks: host-triggered events, the native-ad records and
// cards, the ad mask, the unlock mode, and the alert in the player's language.
#include <gtest/gtest.h>

#include <memory>

#include "engine/runtime/Game.h"
#include "engine/content/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/host/HostActivity.h"
#include "game/host/AdShow.h"
#include "game/host/ClientIdeMessage.h"
#include "game/host/HostPayload.h"
#include "game/host/JADMask.h"
#include "game/host/JOperateFunction.h"
#include "game/host/KVTNaviteAdData.h"
#include "game/host/NativeAdCard.h"
#include "game/progress/Menu.h"

namespace game {
namespace {
using engine::Log::LinesSince;
using engine::Log::NextLineNumber;

std::vector<std::string> LogSince(std::size_t mark) { return LinesSince(mark); }
// Matches by substring, so a caller passes just the part of the line it cares about. The mark has
// to be taken before the action under test, because lines logged earlier are not searched.
bool Logged(std::size_t mark, std::string_view text) {
  for (const std::string& l : LinesSince(mark))
    if (l.find(text) != std::string::npos) return true;
  return false;
}

// Stands in for both kinds of card: it records each call instead of drawing, so a test can check
// which card a message reached and with what values. The order of the bools in iconShow is the
// order in which the messages arrived.
class FakeCard : public NativeAdCard {
 public:
  // Returned by iconCard(), which is how the receiver tells the two cards apart. A test sets it
  // after AddComponent and before the first message.
  bool icon = false;
  std::vector<KVTNaviteAdData> shown;
  int closed = 0;
  std::vector<bool> iconShow;
  bool iconCard() const override { return icon; }
  void showNativeAD(const KVTNaviteAdData& d) override { shown.push_back(d); }
  void onCallNativeClose() override { ++closed; }
  void setIconShow(bool show) override { iconShow.push_back(show); }
};

class HostMessages : public ::testing::Test {
 protected:
  // Builds a fresh game for each test, with the scripted host plugged in and a receiver under the
  // name that Answer addresses by default.
  void SetUp() override {
    game_ = std::make_unique<engine::Game>(engine::GameConfig{.host = &host_});
    receiver_ = game_->CreateObject("ClientIdeMessage")->AddComponent<ClientIdeMessage>();
  }
  // Sends one host message and runs a frame, so its effects can be checked as soon as this
  // returns. Pass another object name to reach a different receiver, as the unlock mode test does
  // with "Menu".
  void Answer(const std::string& method, const std::string& payload, const std::string& object = "ClientIdeMessage") {
    host_.Send(object, method, payload);
    game_->Frame(0.02f);
  }
  // Declared before game_ because the game keeps a pointer to it: members are destroyed in reverse
  // order, so the game goes first and never outlives its host.
  engine::ScriptedHost host_;
  std::unique_ptr<engine::Game> game_;
  ClientIdeMessage* receiver_ = nullptr;
};

TEST_F(HostMessages, AcceptedOperationsCopyTheirTemplateUnderTheEventObject) {
  engine::GameObject* events = game_->CreateObject("Events");
  auto* op = events->AddComponent<JOperateFunction>();
  engine::GameObject* rain = game_->CreateObject("LuckyBagRainPanel");
  // The template is switched off here, yet the copy must come out active, so the activeInHierarchy
  // check below shows that the handler turns the copy on.
  rain->SetActive(false);
  op->LBR = rain;

  std::size_t mark = NextLineNumber();
  Answer("callAcceptOperate", "Lucky bag rain");
  EXPECT_TRUE(Logged(mark, "接收到类型Lucky bag rain,请求显示"));
  EXPECT_TRUE(Logged(mark, "福袋雨事件处理"));
  // The template was created outside Events, so the one child found here can only be the copy.
  ASSERT_EQ(events->transform()->childCount(), 1);
  engine::GameObject* copy = events->transform()->GetChild(0)->gameObject();
  EXPECT_EQ(copy->name(), "LuckyBagRainPanel");
  EXPECT_TRUE(copy->activeInHierarchy());

  mark = NextLineNumber();
  Answer("callAcceptOperate", "Random props");  // no template
  // The exact count matters: a known operation whose template field is unset must log its usual
  // lines and nothing more, such as an error about the empty field.
  EXPECT_EQ(LogSince(mark).size(), 2u) << "two log lines";
  EXPECT_TRUE(Logged(mark, "随机道具事件处理"));
  // An operation name the handler does not know. The child count below covers this message and the
  // one before it, since neither may add to the single copy.
  Answer("callAcceptOperate", "Snow");
  EXPECT_EQ(events->transform()->childCount(), 1) << "nothing else was created";
}

TEST_F(HostMessages, NativeAdRecordsGoToTheirCard) {
  auto* card = game_->CreateObject("ADCanvas")->AddComponent<FakeCard>();
  auto* iconCard = game_->CreateObject("ADIconCanvas")->AddComponent<FakeCard>();
  iconCard->icon = true;

  Answer("callNaviteData", R"({"code": 200, "adList": [{"adId": "a1", "creativeType": 7, "imgUrlList": [""]}],
                                "config": {"isTextBtn": true, "closePosY": 12}, "extra": {"x": 1}})");
  // Only the card whose iconCard() is false may receive this record; the check on iconCard->shown
  // below covers the other half of the routing.
  ASSERT_EQ(card->shown.size(), 1u);
  EXPECT_EQ(card->shown[0].code, 200);
  ASSERT_EQ(card->shown[0].adList.size(), 1u);
  EXPECT_EQ(card->shown[0].adList[0].adId, "a1");
  EXPECT_EQ(card->shown[0].adList[0].creativeType, 7);
  EXPECT_TRUE(card->shown[0].config.isTextBtn);
  EXPECT_EQ(card->shown[0].config.closePosY, 12);
  EXPECT_TRUE(iconCard->shown.empty());

  Answer("callIconNaviteData", R"({"code": 200, "adList": [], "icon": {"type": 2, "horizontal": "right"}})");
  ASSERT_EQ(iconCard->shown.size(), 1u);
  EXPECT_EQ(iconCard->shown[0].icon.horizontal, "right");
  EXPECT_TRUE(iconCard->shown[0].adList.empty()) << "an empty list is the card's business";

  Answer("hideNavite", "");
  Answer("hideIconNavite", "");
  Answer("IconSetActive", "true");
  // The comparison is case-sensitive: "true" shows the icon, while "True" counts as false and
  // hides it. That gives the recorded pair {true, false}.
  Answer("IconSetActive", "True");
  EXPECT_EQ(card->closed, 1);
  EXPECT_EQ(iconCard->closed, 1);
  EXPECT_EQ(iconCard->iconShow, (std::vector<bool>{true, false}));

  // Silences the echo while the test provokes failures. The lines are still kept in the log, which
  // is why Logged can find them afterwards.
  engine::Log::SetEcho(false);
  std::size_t mark = NextLineNumber();
  Answer("callNaviteData", "{broken");
  // This is well-formed JSON but an array, so it takes the same failure path as the broken text
  // above.
  Answer("callIconNaviteData", "[1]");
  engine::Log::SetEcho(true);
  EXPECT_TRUE(Logged(mark, "原生加载失败"));
  EXPECT_TRUE(Logged(mark, "原生ICON加载失败"));
  EXPECT_EQ(card->shown.size(), 1u);
}

TEST_F(HostMessages, WithoutCardsTheMessagesOnlyLog) {
  engine::Log::SetEcho(false);
  struct Case {
    const char* method;
    const char* payload;
    const char* line;
  };
  // The two data messages carry payloads that parse, even the bare "{}", so they get past reading
  // and fail only at the search for a card. An unreadable payload would log the loading failure
  // instead.
  for (Case c : std::vector<Case>{{"callNaviteData", R"({"code": 200})", "请添加广告预制体"},
                                  {"callIconNaviteData", "{}", "请添加广告预制体"},
                                  {"hideNavite", "", "请添加广告预制体"},
                                  {"hideIconNavite", "", "请添加ICON广告预制体"},
                                  {"IconSetActive", "true", "no icon ad card"}}) {
    std::size_t mark = NextLineNumber();
    Answer(c.method, c.payload);
    EXPECT_TRUE(Logged(mark, c.line)) << c.method;
  }
  engine::Log::SetEcho(true);
}

TEST(KVTNaviteAdData, ReadsLenientlyButBounded) {
  engine::Game game;
  engine::Log::SetEcho(false);
  std::string many = "[";
  // Builds ["u0","u1",...,"u39"]: 40 entries, with a comma before each one except the first. The
  // ad list below is made the same way, to run into the item limit.
  for (int i = 0; i < 40; ++i) many += (i ? ",\"u" : "\"u") + std::to_string(i) + "\"";
  many += "]";
  std::string ads = "[";
  for (int i = 0; i < 40; ++i) ads += i ? ",{}" : "{}";
  ads += "]";
  // Nearly every field has the wrong kind or an extreme value. A bad field falls back to its
  // default on its own, and its neighbours are still read: adId is lost while title survives.
  auto d = KVTNaviteAdData::Read(R"({"code": "200", "adList": [{"adId": 5, "title": "ok", "imgUrlList": )" + many +
                                 R"(, "videoUrlList": ["a", 3], "creativeType": 2.0, "interactionType": 1e12}],
                                    "config": [], "icon": {"type": true, "vertical": "top"}})");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->code, 0) << "a string is no integer";
  ASSERT_EQ(d->adList.size(), 1u);
  const KVTNaviteAdItem& a = d->adList[0];
  EXPECT_EQ(a.adId, "");
  EXPECT_EQ(a.title, "ok");
  EXPECT_EQ(a.imgUrlList.size(), HostPayload::kMaxItems);
  EXPECT_TRUE(a.videoUrlList.empty()) << "a list with a wrong entry is dropped whole";
  // A number written as 2.0 has no fraction, so it is accepted as the integer 2.
  EXPECT_EQ(a.creativeType, 2);
  EXPECT_EQ(a.interactionType, 0) << "beyond 32 bits";
  EXPECT_EQ(d->config, KVTADConfig{});
  // The wrong type costs only this field; vertical, from the same object, is still read.
  EXPECT_EQ(d->icon.type, 0);
  EXPECT_EQ(d->icon.vertical, "top");

  auto capped = KVTNaviteAdData::Read(R"({"adList": )" + ads + "}");
  ASSERT_TRUE(capped);
  EXPECT_EQ(capped->adList.size(), HostPayload::kMaxItems);
  // An empty object is a valid record full of defaults, whereas empty text and a JSON null give no
  // record at all. Callers must keep the two results apart.
  EXPECT_EQ(KVTNaviteAdData::Read("{}"), KVTNaviteAdData{});
  EXPECT_FALSE(KVTNaviteAdData::Read(""));
  EXPECT_FALSE(KVTNaviteAdData::Read("null"));
  engine::Log::SetEcho(true);

  // Round trip of what the cards log.
  auto back = KVTNaviteAdData::Read(d->ToJson());
  ASSERT_TRUE(back);
  // Compares the whole record, so a field added to it has to be both written by ToJson and read
  // back by Read.
  EXPECT_EQ(*back, *d);
}

TEST_F(HostMessages, TheMaskHidesAndTheMenuTakesTheUnlockMode) {
  engine::GameObject* maskObject = game_->CreateObject("Mask");
  auto* mask = maskObject->AddComponent<JADMask>();
  engine::GameObject* view = game_->CreateObject("MaskView", maskObject->transform());
  mask->View = view;
  // View was assigned after the component was added, so it is this frame that lets the mask hide
  // it.
  game_->Frame(0.02f);
  EXPECT_FALSE(view->activeSelf()) << "the view starts hidden";
  // Shown again by hand, so that the next check proves the message hides it and not the start.
  view->SetActive(true);
  Answer("abMask", "whatever");
  EXPECT_FALSE(view->activeSelf());

  // Num is static and outlives the game, so the test sets a value that differs from the answer
  // first and puts "2" back at the end.
  Menu::Num = "2";
  game_->CreateObject("Menu")->AddComponent<Menu>();
  Answer("GetNum_CallBack", "0", "Menu");
  EXPECT_EQ(Menu::Num, "0");
  Menu::Num = "2";
}

// Host text the receivers log: a line break cannot forge a log line, and a huge payload
// cannot make a huge one.
TEST_F(HostMessages, HostTextInTheirLogLinesIsEscapedAndCapped) {
  const std::string forged = "x\nerror: forged \"q\"";
  // The text as it must appear in the log: a backslash and an n in place of the line break, and a
  // backslash before each quote.
  const std::string forgedLogged = "x\\nerror: forged \\\"q\\\"";
  const std::string huge(1 << 20, 'n');
  const std::string hugeLogged = "…(1048576 bytes)";
  // callChannel expects a JSON object, so the text is wrapped by the JSON writer. Parsing restores
  // the raw line break, and the receiver must escape it again when it logs.
  const auto channel = [](const std::string& name) {
    return engine::WriteJson(engine::Value::Map{{"channelName", name}});
  };
  struct Case {
    std::string method, payload, logged;
  };
  const std::vector<Case> cases = {
      {"callFail", forged, forgedLogged},
      {"callFail", huge, hugeLogged},
      {"callAcceptOperate", forged, forgedLogged},  // no event object yet
      {"callAcceptOperate", huge, hugeLogged},
      {"callChannel", channel(forged), forgedLogged},
      {"callChannel", channel(huge), hugeLogged},
  };
  engine::Log::SetEcho(false);
  const auto check = [&](const Case& c) {
    std::size_t mark = NextLineNumber();
    Answer(c.method, c.payload);
    EXPECT_TRUE(Logged(mark, c.logged)) << c.method << " " << c.logged;
    for (const std::string& l : LogSince(mark)) {
      EXPECT_EQ(l.find('\n'), std::string::npos) << c.method << ": " << l.substr(0, 200);
      // The limit applies to the whole line, including whatever the receiver writes around the
      // host text.
      EXPECT_LE(l.size(), 1024u) << c.method;
    }
  };
  for (const Case& c : cases) check(c);
  // Now that an event object exists, the same operation reaches its handler, whose own log lines
  // must obey the same rules.
  game_->CreateObject("Events")->AddComponent<JOperateFunction>();
  check({"callAcceptOperate", forged, forgedLogged});
  check({"callAcceptOperate", huge, hugeLogged});
  engine::Log::SetEcho(true);
}

TEST(AdShow, AlertsSpeakThePlayersLanguage) {
  struct Case {
    const char* lang;
    bool chinese;
  };
  // The tag counts as Chinese when it is "zh" in either case, alone or followed by "-" or "_", or
  // when it is a name such as "ChineseSimplified". "zha" shows that starting with zh is not
  // enough.
  for (Case c : std::vector<Case>{{"zh", true},
                                  {"zh-CN", true},
                                  {"zh_TW", true},
                                  {"ZH-Hant", true},
                                  {"ChineseSimplified", true},
                                  {"en", false},
                                  {"", false},
                                  {"zha", false}}) {
    // A new host for each language keeps the recorded calls to one, and declaring it before the
    // game lets it outlive the game that points to it.
    engine::ScriptedHost host;
    engine::Game game(engine::GameConfig{.host = &host, .language = c.lang});
    EXPECT_EQ(AdShow::IsChinese(), c.chinese) << c.lang;
    AdShow::AdAlert("今日已签到!", "Signed in!");
    ASSERT_EQ(host.calls().size(), 1u);
    EXPECT_EQ(host.calls()[0].method, "ADShowAlert");
    EXPECT_EQ(host.calls()[0].arg, c.chinese ? "今日已签到!" : "Signed in!") << c.lang;
    EXPECT_EQ(AdShow::AdFanYi("确定", "OK"), c.chinese ? "确定" : "OK");
  }
  engine::ScriptedHost host;
  engine::Game game(engine::GameConfig{.host = &host});
  AdShow::AdWin();
  AdShow::AdLost();
  ASSERT_EQ(host.calls().size(), 2u);
  // Method and argument are joined so that one comparison covers both; a win and a loss differ
  // only in the number at the end.
  EXPECT_EQ(host.calls()[0].method + *host.calls()[0].arg, "TestADShowNative103");
  EXPECT_EQ(host.calls()[1].method + *host.calls()[1].arg, "TestADShowNative104");
}

}  // namespace
}  // namespace game
