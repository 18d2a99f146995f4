// What a host sends reaches the log escaped and capped: a line break in a name cannot forge a
// log line of its own, and a huge name cannot make a huge line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "engine/content/Json.h"
#include "engine/core/Log.h"
#include "engine/host/PipeHost.h"
#include "tests/engine/host/HostProbe.h"

namespace engine::test {
namespace {

TEST(HostLog, EscapedTextIsOneLineOfBoundedLength) {
  struct Case {
    std::string text;
    std::size_t max;
    std::string expected;
  };
  const std::string mib(1 << 20, 'n');
  const std::vector<Case> cases = {
      {"ClientIdeMessage", 200, "ClientIdeMessage"},
      {"", 200, ""},
      {"a\nerror: forged", 200, "a\\nerror: forged"},
      {"tab\there\r\n", 200, "tab\\there\\r\\n"},
      {"say \"hi\" \\ bye", 200, "say \\\"hi\\\" \\\\ bye"},
      {std::string("nul\0esc\x1b[31mdel\x7f", 16), 200, "nul\\x00esc\\x1b[31mdel\\x7f"},
      {"接收成功 ü", 200, "接收成功 ü"},                                    // whole UTF-8 stays as it is
      {"bad \xff\xc3 end \xe6\x8e", 200, "bad \\xff\\xc3 end \\xe6\\x8e"},  // broken UTF-8 does not
      {"\xed\xa0\x80", 200, "\\xed\\xa0\\x80"},                             // a surrogate is no character
      {"nel\xc2\x85ls\xe2\x80\xa8ps\xe2\x80\xa9", 200, "nel\\u{85}ls\\u{2028}ps\\u{2029}"},
      {std::string(20, 'x'), 20, std::string(20, 'x')},  // exactly fits
      {std::string(21, 'x'), 20, "xxxxxxx…(21 bytes)"},
      // A cut never splits an escape or a character.
      {"\n\n\n\n\n\n\n\n\n\n\n", 20, "\\n\\n\\n…(11 bytes)"},
      {"接收成功接收成功", 20, "接收…(24 bytes)"},
  };
  for (const Case& c : cases) {
    std::string got = Log::Escaped(c.text, c.max);
    EXPECT_EQ(got, c.expected) << c.text;
    EXPECT_LE(got.size(), c.max) << c.text;
  }
  std::string big = Log::Escaped(mib);
  EXPECT_LE(big.size(), Log::kMaxEscaped);
  EXPECT_TRUE(big.ends_with("…(1048576 bytes)")) << big;
  std::string lines = Log::Escaped(std::string(1 << 20, '\n'));
  EXPECT_LE(lines.size(), Log::kMaxEscaped);
  EXPECT_EQ(lines.find('\n'), std::string::npos);
}

// Every line logged since `mark` is one line of bounded length, and none is a forged one.
void ExpectCleanLog(std::size_t mark, std::string_view what) {
  for (const std::string& l : Log::LinesSince(mark)) {
    EXPECT_EQ(l.find_first_of("\n\r\x1b"), std::string::npos) << what << ": " << l.substr(0, 200);
    EXPECT_LE(l.size(), 1024u) << what;
  }
}
bool Logged(std::size_t mark, std::string_view text) {
  for (const std::string& l : Log::LinesSince(mark))
    if (l.find(text) != std::string::npos) return true;
  return false;
}

const std::string kForged = "x\nerror: forged \"q\"\x1b[31m";
const std::string kForgedLogged = "x\\nerror: forged \\\"q\\\"\\x1b[31m";
const std::string kHuge(1 << 20, 'n');
const std::string kHugeLogged = "…(1048576 bytes)";

// Names of objects and methods in the game's own messages about host answers.
TEST(HostLog, HostNamesInTheGamesMessagesAreEscapedAndCapped) {
  ScriptedHost host;
  Game game(GameConfig{.host = &host});
  AddReceivers(game);
  Log::SetEcho(false);
  struct Case {
    std::string object, method, logged;
  };
  for (const Case& c : std::vector<Case>{{kForged, "callMsg", kForgedLogged},
                                         {kHuge, "callMsg", kHugeLogged},
                                         {"Nobody", kForged, kForgedLogged},
                                         {"Nobody", kHuge, kHugeLogged}}) {
    std::size_t mark = Log::NextLineNumber();
    host.Send(c.object, c.method, "");
    game.Frame(0.02f);
    EXPECT_TRUE(Logged(mark, c.logged)) << c.logged;
    ExpectCleanLog(mark, c.logged);
  }

  ScriptedHost unattached;  // no game takes its answers
  std::size_t mark = Log::NextLineNumber();
  unattached.Send(kForged, kHuge, "");
  EXPECT_TRUE(Logged(mark, kForgedLogged));
  EXPECT_TRUE(Logged(mark, kHugeLogged));
  ExpectCleanLog(mark, "no game attached");
  Log::SetEcho(true);
}

// Answer lines the pipe host refuses are quoted escaped and capped in its log lines.
TEST(HostLog, RefusedAnswerLinesAreQuotedEscapedAndCapped) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(fcntl(fds[1], F_SETFL, O_NONBLOCK), 0);  // lines longer than the pipe go in pieces
  PipeHost host(fds[0], -1, false);
  Game game(GameConfig{.host = &host});
  AddReceivers(game);
  Log::SetEcho(false);
  const std::string halfMib(1 << 19, 'm');
  struct Case {
    std::string line, logged;
  };
  for (const Case& c : std::vector<Case>{
           {WriteJson(Value::Map{{"object", "ClientIdeMessage"}, {"method", kForged}}), kForgedLogged},
           {WriteJson(Value::Map{{"object", "ClientIdeMessage"}, {"method", halfMib}}), "…(524288 bytes)"},
           {WriteJson(Value::Map{{"object", kForged}, {"method", "callMsg"}}), kForgedLogged},
           {std::string("not json \x1b[31m"), "not json \\x1b[31m"},
       }) {
    std::size_t mark = Log::NextLineNumber();
    std::string line = c.line + "\n";
    for (std::string_view rest = line; !rest.empty();) {
      ssize_t n = write(fds[1], rest.data(), rest.size());
      if (n > 0) rest.remove_prefix(static_cast<std::size_t>(n));
      ASSERT_TRUE(n > 0 || errno == EAGAIN);
      game.Frame(0.02f);  // the game reads what the pipe holds
    }
    game.Frame(0.02f);
    EXPECT_TRUE(Logged(mark, c.logged)) << c.logged;
    ExpectCleanLog(mark, c.logged);
  }
  Log::SetEcho(true);
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
}  // namespace engine::test
