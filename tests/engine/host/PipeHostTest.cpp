// The pipe host: a second process plays the host over a pipe pair and over a UNIX socket; bad
// answer lines are skipped without losing the good ones around them; a host that goes away
// leaves the game running.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "engine/content/Json.h"
#include "engine/core/Log.h"
#include "engine/host/PipeHost.h"
#include "tests/engine/host/HostProbe.h"

namespace engine::test {
namespace {
using Got = HostProbe::Got;

// ---- The host process ----
bool ReadLine(int fd, std::string& line) {
  line.clear();
  char c;
  while (true) {
    ssize_t n = read(fd, &c, 1);
    if (n <= 0) return false;
    if (c == '\n') return true;
    line.push_back(c);
  }
}
void WriteAll(int fd, std::string_view s) {
  while (!s.empty()) {
    ssize_t n = write(fd, s.data(), s.size());
    if (n <= 0) return;
    s.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Answers each command as a small real host would; says something malformed first, and ends
// when told "bye". Runs in the child: only plain system calls, then _exit.
[[noreturn]] void PlayHost(int in, int out) {
  WriteAll(out, "this is not json\n{\"object\": \"ClientIdeMessage\"}\n");
  std::string line;
  int status = 0;
  while (ReadLine(in, line)) {
    std::optional<Value> cmd = ParseJson(line);
    if (!cmd || !cmd->find("call")) {
      status = 3;
      break;
    }
    const std::string call = cmd->find("call")->asString();
    const Value* arg = cmd->find("arg");
    const std::string a = arg && arg->isString() ? arg->asString() : "<none>";
    if (call == "bye") break;
    if (call == "ADShowVideo")
      WriteAll(out,
               WriteJson(Value::Map{{"object", "ClientIdeMessage"}, {"method", "callMsg"}, {"payload", a}}) + "\n");
    else if (call == "onChannelInfo")  // an object payload, CRLF line end
      WriteAll(out, "{\"object\":\"ClientIdeMessage\",\"method\":\"callChannel\",\"payload\":{\"showExit\":true}}\r\n");
    else
      WriteAll(out, WriteJson(Value::Map{
                        {"object", "ClientIdeMessage"}, {"method", "callFail"}, {"payload", call + ":" + a}}) +
                        "\n");
  }
  _exit(status);
}

std::vector<Got> WaitFor(Game& game, std::size_t count) {
  HostProbe::All().clear();
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (HostProbe::All().size() < count && std::chrono::steady_clock::now() < deadline) {
    game.Frame(0.02f);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return HostProbe::All();
}

int WaitChild(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Talks to the host process through `host`; the conversation is the same over every transport.
void Converse(PipeHost& host, pid_t child) {
  Game game(GameConfig{.host = &host});
  AddReceivers(game);
  Log::SetEcho(false);
  std::size_t mark = Log::NextLineNumber();
  host.Call("ADShowVideo", "Coins\nwith a line break");
  host.Call("onChannelInfo", "");
  host.Call("onReady");
  EXPECT_EQ(WaitFor(game, 3), (std::vector<Got>{{"ClientIdeMessage", "callMsg", "Coins\nwith a line break"},
                                                {"ClientIdeMessage", "callChannel", R"({"showExit":true})"},
                                                {"ClientIdeMessage", "callFail", "onReady:<none>"}}));
  int malformed = 0;
  for (const std::string& l : Log::LinesSince(mark)) malformed += l.find("malformed answer line") != std::string::npos;
  Log::SetEcho(true);
  EXPECT_EQ(malformed, 2) << "both bad lines are logged and skipped";
  host.Call("bye", "");
  EXPECT_EQ(WaitChild(child), 0);

  // The host is gone: commands are dropped with a log line, the frame goes on.
  Log::SetEcho(false);
  for (int i = 0; i < 5 && host.writable(); ++i) {
    host.Call("ADShowVideo", "Unlock");
    game.Frame(0.02f);
  }
  Log::SetEcho(true);
  EXPECT_FALSE(host.readable());
}

TEST(PipeHost, TalksToAHostProcessOverAPipePair) {
  int toHost[2], toGame[2];
  ASSERT_EQ(pipe(toHost), 0);
  ASSERT_EQ(pipe(toGame), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(toHost[1]);
    close(toGame[0]);
    PlayHost(toHost[0], toGame[1]);
  }
  close(toHost[0]);
  close(toGame[1]);
  PipeHost host(toGame[0], toHost[1], true);
  Converse(host, pid);
}

TEST(PipeHost, TalksToAHostProcessOverAUnixSocket) {
  std::filesystem::path path = std::filesystem::temp_directory_path() / ("tovak-host-" + std::to_string(getpid()));
  std::filesystem::remove(path);
  int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    int c = accept(listener, nullptr, nullptr);
    if (c < 0) _exit(4);
    PlayHost(c, c);
  }
  close(listener);
  std::unique_ptr<PipeHost> host = PipeHost::ConnectUnix(path.string());
  ASSERT_TRUE(host);
  Converse(*host, pid);
  std::filesystem::remove(path);

  Log::SetEcho(false);
  EXPECT_FALSE(PipeHost::ConnectUnix(path.string())) << "nobody listens any more";
  EXPECT_FALSE(PipeHost::ConnectUnix(std::string(200, 'x'))) << "longer than a socket path may be";
  Log::SetEcho(true);
}

// Lines fed by hand: which are delivered and what payload they carry.
TEST(PipeHost, AnswerLinesAreCheckedOneByOne) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  int sink[2];
  ASSERT_EQ(pipe(sink), 0);
  PipeHost host(fds[0], sink[1], false);
  Game game(GameConfig{.host = &host});
  AddReceivers(game);
  struct Case {
    std::string line;
    std::vector<Got> expected;
  };
  const std::vector<Case> cases = {
      {R"({"object":"ClientIdeMessage","method":"callYSVal","payload":"text"})",
       {{"ClientIdeMessage", "callYSVal", "text"}}},
      {R"({"object":"ClientIdeMessage","method":"hideNavite"})", {{"ClientIdeMessage", "hideNavite", ""}}},
      {R"({"object":"ClientIdeMessage","method":"callYSVal","payload":null})", {{"ClientIdeMessage", "callYSVal", ""}}},
      {R"({"object":"ClientIdeMessage","method":"callAbPath","payload":["a","b"]})",
       {{"ClientIdeMessage", "callAbPath", R"(["a","b"])"}}},
      {R"({"object":"Menu","method":"GetNum_CallBack","payload":"0","extra":1})", {{"Menu", "GetNum_CallBack", "0"}}},
      {"", {}},
      {"   ", {}},
      {"{", {}},
      {"[]", {}},
      {R"({"object":"","method":"callMsg"})", {}},
      {R"({"object":"ClientIdeMessage","method":7})", {}},
      {R"({"object":"ClientIdeMessage","method":"ApplyDamage","payload":"100"})", {}},  // not a host message
  };
  Log::SetEcho(false);
  for (const Case& c : cases) {
    std::string line = c.line + "\n";
    ASSERT_EQ(write(fds[1], line.data(), line.size()), static_cast<ssize_t>(line.size()));
    HostProbe::All().clear();
    game.Frame(0.02f);
    EXPECT_EQ(HostProbe::All(), c.expected) << c.line;
  }

  // An over-long line is skipped whole, and the line after it still arrives; a line split
  // across reads is put back together.
  std::thread writer([&] {
    std::string huge = "{\"object\":\"ClientIdeMessage\",\"method\":\"callMsg\",\"payload\":\"" +
                       std::string(PipeHost::kMaxLine, 'x') + "\"}\n";
    WriteAll(fds[1], huge);
    WriteAll(fds[1], R"({"object":"ClientIdeMessage","meth)");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    WriteAll(fds[1], "od\":\"callMsg\",\"payload\":\"after\"}\n");
  });
  EXPECT_EQ(WaitFor(game, 1), (std::vector<Got>{{"ClientIdeMessage", "callMsg", "after"}}));
  writer.join();
  Log::SetEcho(true);
  close(fds[1]);
  game.Frame(0.02f);
  EXPECT_FALSE(host.readable()) << "end of the answers is noticed";
  close(fds[0]);
  close(sink[0]);
  close(sink[1]);
}

// A host that does not read: a command of several MiB, far more than a pipe or socket buffer
// holds, must not hold up the call; it waits in the outgoing queue and reaches the host whole
// and in order once the host reads again. A command the full queue cannot take is dropped with
// a log line, and commands still waiting when the game ends are logged, not lost silently.
TEST(PipeHost, AHostThatDoesNotReadNeverHoldsUpTheFrame) {
  using Clock = std::chrono::steady_clock;
  const auto elapsedMs = [](Clock::time_point t0) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
  };
  struct Transport {
    const char* name;
    bool socket;
  };
  for (const Transport& t : {Transport{"pipe", false}, Transport{"socket pair", true}}) {
    SCOPED_TRACE(t.name);
    int fds[2];  // [0] the game's end, [1] the host's
    if (t.socket) {
      ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    } else {
      int p[2];
      ASSERT_EQ(pipe(p), 0);
      fds[0] = p[1];
      fds[1] = p[0];
    }
    // The host starts reading when told, or after 20 s so that a blocking write cannot hang
    // the test for good. A call that waited for the host therefore returns only after the
    // host has read something: the test checks that nothing was read, not how long it took
    // (a sanitizer build takes a while just to build a line of several MiB).
    std::atomic<bool> startReading = false;
    std::atomic<std::size_t> bytesRead = 0;
    std::vector<std::string> received;
    std::thread reader([&] {
      const auto deadline = Clock::now() + std::chrono::seconds(20);
      while (!startReading && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      std::string data;
      char chunk[65536];
      for (ssize_t n; (received.empty() || received.back() != "bye") && (n = read(fds[1], chunk, sizeof chunk)) > 0;) {
        bytesRead += static_cast<std::size_t>(n);
        data.append(chunk, static_cast<std::size_t>(n));
        for (std::size_t nl; (nl = data.find('\n')) != std::string::npos; data.erase(0, nl + 1)) {
          std::optional<Value> cmd = ParseJson(std::string_view(data).substr(0, nl));
          received.push_back(cmd && cmd->find("call") ? cmd->find("call")->asString() : "<bad line>");
          if (cmd && cmd->find("arg") && cmd->find("arg")->isString())
            received.back() += Str(" ", cmd->find("arg")->asString().size());
        }
      }
    });
    const int gameIn = t.socket ? fds[0] : -1;
    PipeHost host(gameIn, fds[0], false);
    Log::SetEcho(false);
    std::size_t mark = Log::NextLineNumber();

    const std::string big(4 << 20, 'a');
    host.Call("ADShowAlert", big);
    EXPECT_EQ(bytesRead.load(), 0u) << "a command longer than the buffer returned without the host reading";
    host.Call("onReady");
    host.Call("ADShowAlert", std::string(PipeHost::kMaxQueued, 'b'));  // more than the queue takes
    host.Poll();
    EXPECT_EQ(bytesRead.load(), 0u) << "calls behind a waiting one returned without the host reading";
    EXPECT_TRUE(host.writable());
    int waiting = 0, dropped = 0;
    for (const std::string& l : Log::LinesSince(mark)) {
      waiting += l.find("wait to be sent") != std::string::npos;
      dropped += l.find("ADShowAlert") != std::string::npos && l.find("dropped") != std::string::npos;
    }
    EXPECT_EQ(waiting, 1) << "one line when commands start to wait";
    EXPECT_EQ(dropped, 1) << "the command the queue cannot take";

    startReading = true;
    host.Call("bye");
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while ((received.empty() || received.back() != "bye") && Clock::now() < deadline) {
      host.Poll();  // each frame sends what the host has room for
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    reader.join();
    EXPECT_EQ(received, (std::vector<std::string>{Str("ADShowAlert ", big.size()), "onReady", "bye"}));
    Log::SetEcho(true);
    close(fds[0]);
    close(fds[1]);
  }

  // Commands still waiting when the game ends: the end waits no longer than the bound and
  // says what was not sent.
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  Log::SetEcho(false);
  std::size_t mark = Log::NextLineNumber();
  Clock::time_point t0 = Clock::now();
  {
    PipeHost host(-1, p[1], false);
    host.Call("ADShowAlert", std::string(1 << 20, 'c'));
    host.Call("onLogout");
  }
  // The end waits its bound and goes; the host never reads, so without the bound it would
  // wait for good (the margin covers slow and sanitizer builds).
  EXPECT_LT(elapsedMs(t0), 8 * PipeHost::kWriteTimeoutMs);
  Log::SetEcho(true);
  bool told = false;
  for (const std::string& l : Log::LinesSince(mark)) told |= l.find("2 commands not sent") != std::string::npos;
  EXPECT_TRUE(told);
  close(p[0]);
  close(p[1]);
}

}  // namespace
}  // namespace engine::test
