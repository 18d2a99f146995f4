// The desktop stand-in host: what it answers to each command, how videos end in each mode,
// and what it makes of its settings file.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/content/Json.h"
#include "engine/core/Log.h"
#include "engine/host/DevHost.h"
#include "tests/engine/host/HostProbe.h"

namespace engine::test {
namespace {
namespace fs = std::filesystem;
using Got = HostProbe::Got;

// Gives every test its own temporary directory holding one picture, and the helpers to write a
// settings file there and to collect what the host sent to the game.
class DevHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep runs that overlap in time from sharing, or removing, each
    // other's files.
    dir_ = fs::temp_directory_path() / ("devhost-test-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_ / "pics");
    std::ofstream(dir_ / "pics" / "ad.png") << "not really a png";
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path WriteSettings(const std::string& json) {
    fs::path file = dir_ / "devhost.json";
    // The temporary stream closes at the end of this statement, so the text is on disk before a
    // host opens the file. Writing again replaces the earlier contents.
    std::ofstream(file) << json;
    return file;
  }
  // Runs one frame so queued answers reach the probes, and returns what they got.
  std::vector<Got> Deliver(Game& game) {
    // The probes' record is shared and keeps growing, so it is emptied first; the result then
    // holds just what this one frame delivered.
    HostProbe::All().clear();
    game.Frame(0.02f);
    return HostProbe::All();
  }

  fs::path dir_;
};

// The image list mixes a file inside the settings directory, a path that climbs out of it, an
// absolute path, a missing file and a web address, to show which of them reach the game.
const char* kSettings = R"({
  "video": "succeed",
  "unlockMode": "0",
  "channel": {"channelName": "test", "mail": "qa@example.invalid", "showExit": true},
  "privacyText": "政策 text",
  "native": {"placements": ["101"], "payload": {"code": 200, "adList": [
      {"adId": "n1", "imgUrlList": ["pics/ad.png", "../secret.png", "/etc/passwd", "pics/none.png", "https://a/b.png"],
       "icon": "pics/ad.png"}]}},
  "iconNative": {"code": 200, "adList": [{"adId": "i1"}], "icon": {"type": 2}},
  "abPaths": ["bundles/a", "bundles/b"],
  "operate": {"3": "Random props"}
})";

TEST_F(DevHostTest, AnswersEachCommandFromItsSettings) {
  DevHostOptions o;
  o.settings = WriteSettings(kSettings);
  o.overlay = false;
  // The game is given a pointer to the host, so the host is declared first and is destroyed last.
  DevHost host(o);
  Game game(GameConfig{.host = &host});
  AddReceivers(game);
  const std::string png = "file://" + fs::absolute(dir_ / "pics" / "ad.png").lexically_normal().string();
  // Refused pictures become empty strings instead of being dropped, so the other entries keep
  // their positions. The web address passes through unchanged, and the local file turns into an
  // absolute file URL.
  const std::string native = WriteJson(Value::Map{
      {"code", 200},
      {"adList",
       Value::List{Value::Map{
           {"adId", "n1"}, {"imgUrlList", Value::List{png, "", "", "", "https://a/b.png"}}, {"icon", png}}}}});
  struct Case {
    const char* method;
    const char* arg;
    std::vector<Got> expected;
  };
  // An empty expected list means the command gets no answer: placement 102 is not in the settings,
  // and operate 4 has no entry. Operate 1 is answered with the unlock mode and goes to Menu,
  // unlike the others. A video request with an empty argument is answered with "watched".
  const std::vector<Case> cases = {
      {"ADShowVideo", "Coins", {{"ClientIdeMessage", "callMsg", "Coins"}}},
      {"TestADShowVideo", "", {{"ClientIdeMessage", "callMsg", "watched"}}},
      {"onChannelInfo",
       "",
       {{"ClientIdeMessage", "callChannel", R"({"channelName":"test","mail":"qa@example.invalid","showExit":true})"}}},
      {"YinSiZhengCeVal", "", {{"ClientIdeMessage", "callYSVal", "政策 text"}}},
      {"ADShowNative", "101", {{"ClientIdeMessage", "callNaviteData", native}}},
      {"ADShowNative", "102", {}},
      {"ADHideNative", "", {{"ClientIdeMessage", "hideNavite", ""}}},
      {"showIconNavtive",
       "0_100",
       {{"ClientIdeMessage", "callIconNaviteData", R"({"code":200,"adList":[{"adId":"i1"}],"icon":{"type":2}})"}}},
      {"onAbPath", "", {{"ClientIdeMessage", "callAbPath", R"(["bundles/a","bundles/b"])"}}},
      {"onReqOperate", "1", {{"Menu", "GetNum_CallBack", "0"}}},
      {"onReqOperate", "3", {{"ClientIdeMessage", "callAcceptOperate", "Random props"}}},
      {"onReqOperate", "4", {}},
      {"onReady", "", {}},
      {"TestADInterstitial", "", {}},
      {"reportAdShow", "n1", {}},
  };
  // The rows run against one host and game, so an answer that came late would show up in the next
  // row's result.
  for (const Case& c : cases) {
    host.Call(c.method, c.arg);
    EXPECT_EQ(Deliver(game), c.expected) << c.method << "(" << c.arg << ")";
  }
  // The newest command is last, written as method(argument), and the log's length is capped.
  EXPECT_EQ(host.commandLog().back(), "reportAdShow(n1)");
  EXPECT_LE(host.commandLog().size(), DevHost::kLogLines);
}

TEST_F(DevHostTest, VideoWaitsForWatchOrSkipAndANewRequestReplacesTheOld) {
  DevHostOptions o;
  o.overlay = false;
  DevHost host(o);
  Game game(GameConfig{.host = &host});
  AddReceivers(game);
  ASSERT_EQ(host.videoMode(), DevVideoMode::Ask);

  host.Call("ADShowVideo", "Unlock");
  // The replaced request gets no answer of its own, neither success nor failure; after this just
  // "Coins" is pending.
  host.Call("TestADShowVideo", "Coins");
  EXPECT_TRUE(Deliver(game).empty()) << "nothing before the player chooses";
  ASSERT_EQ(host.pendingVideo(), std::optional<std::string>("Coins"));
  host.FinishVideo(true);
  EXPECT_EQ(Deliver(game), (std::vector<Got>{{"ClientIdeMessage", "callMsg", "Coins"}}));
  EXPECT_FALSE(host.pendingVideo());
  host.FinishVideo(true);  // nothing on screen: nothing to answer
  EXPECT_TRUE(Deliver(game).empty());

  host.Call("ADShowVideo", "Weapons");
  // A skipped video reports the reason, not the name that was asked for.
  host.FinishVideo(false);
  EXPECT_EQ(Deliver(game), (std::vector<Got>{{"ClientIdeMessage", "callFail", "skipped"}}));

  host.Call("ADShowVideo", "buy");
  host.SetVideoMode(DevVideoMode::Fail);  // switching away from asking ends the video on screen
  EXPECT_EQ(Deliver(game), (std::vector<Got>{{"ClientIdeMessage", "callFail", "skipped"}}));
}

TEST_F(DevHostTest, HeadlessNeverWaitsForAClick) {
  DevHostOptions o;
  o.headless = true;
  o.overlay = false;
  DevHost host(o);
  Game game(GameConfig{.host = &host});
  AddReceivers(game);
  // With no window nobody could answer, so the mode defaults to Succeed where a windowed host
  // starts with Ask.
  EXPECT_EQ(host.videoMode(), DevVideoMode::Succeed);
  host.Call("ADShowVideo", "Draws");
  EXPECT_EQ(Deliver(game), (std::vector<Got>{{"ClientIdeMessage", "callMsg", "Draws"}}));
  host.Call("ADShowQuit", "");
  EXPECT_TRUE(host.quitRequested());
  // Quitting takes effect at once here, without opening the dialog.
  EXPECT_FALSE(host.quitDialog());

  DevHostOptions windowed;
  windowed.overlay = false;
  DevHost fellBack(windowed);
  // In Ask mode both calls are left waiting, one for the video choice and one for the quit dialog,
  // so the switch below has something to end.
  fellBack.Call("ADShowVideo", "Coins");
  fellBack.Call("ADShowQuit", "");
  fellBack.SetHeadless(true);  // the window could not open: what waits for a click ends now
  EXPECT_FALSE(fellBack.pendingVideo());
  EXPECT_TRUE(fellBack.quitRequested());
  EXPECT_EQ(fellBack.videoMode(), DevVideoMode::Succeed);

  // The copy keeps headless set, so the explicit video mode and the headless default compete.
  DevHostOptions failing = o;
  failing.video = DevVideoMode::Fail;  // the command line wins over the headless default
  DevHost failHost(failing);
  EXPECT_EQ(failHost.videoMode(), DevVideoMode::Fail);
}

TEST_F(DevHostTest, AlertsToastsQuitDialogPrivacyAndUnlockMode) {
  DevHostOptions o;
  o.overlay = false;
  o.unlockMode = "2";
  DevHost host(o);
  Game game(GameConfig{.host = &host});
  AddReceivers(game);

  host.Call("ADShowAlert", "Signed in!");
  ASSERT_EQ(host.toasts().size(), 1u);
  EXPECT_EQ(host.toasts()[0].text, "Signed in!");
  // Toasts age with the game's frames, not the wall clock: 200 frames of 0.02 s make 4 s without
  // any real waiting.
  for (int i = 0; i < 200; ++i) game.Frame(0.02f);  // 4 s
  EXPECT_TRUE(host.toasts().empty()) << "toasts go away by themselves";

  host.Call("ADShowQuit", "");
  EXPECT_TRUE(host.quitDialog());
  // Declining closes the dialog and leaves the game running; a new quit request is needed to open
  // it again.
  host.AnswerQuit(false);
  EXPECT_FALSE(host.quitDialog());
  EXPECT_FALSE(host.quitRequested());
  host.Call("ADShowQuit", "");
  host.AnswerQuit(true);
  EXPECT_TRUE(host.quitRequested());

  host.Call("YinSiZhengCe", "");
  ASSERT_TRUE(host.privacyShown());
  host.ClosePrivacy();
  EXPECT_FALSE(host.privacyShown());

  // Changing the mode sends the new value to the game unasked, and both answers arrive in one
  // frame in the order they were made.
  host.SetUnlockMode("0");
  host.SendOperate("Lucky bag rain");
  EXPECT_EQ(Deliver(game), (std::vector<Got>{{"Menu", "GetNum_CallBack", "0"},
                                             {"ClientIdeMessage", "callAcceptOperate", "Lucky bag rain"}}));
}

TEST_F(DevHostTest, ABrokenSettingsFileFallsBackToDefaults) {
  Log::SetEcho(false);
  // Three kinds of bad input: text that is not JSON, valid JSON that is not an object, and an
  // object whose video value is not a known mode.
  for (const char* text : {"{ not json", "[1, 2]", R"({"video": "sometimes", "channel": {"showExit": true}})"}) {
    DevHostOptions o;
    o.settings = WriteSettings(text);
    o.overlay = false;
    // Taken before the host is built, because the settings are read, and the problem logged,
    // during construction. Turning the echo off quiets the console but the history still records
    // the line.
    std::size_t mark = Log::NextLineNumber();
    DevHost host(o);
    EXPECT_EQ(host.videoMode(), DevVideoMode::Ask) << text;
    EXPECT_EQ(host.unlockMode(), "2") << text;
    EXPECT_FALSE(Log::LinesSince(mark).empty()) << "the problem is logged: " << text;
  }
  Log::SetEcho(true);
}

}  // namespace
}  // namespace engine::test
