// Durability under SIGKILL: a child process saves in a loop and acknowledges each Save()
// that returned true; the parent kills it at a random moment and reopens the file. The file
// must open without being moved aside, hold every acknowledged value, and be consistent
// (keys saved together are there together).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <thread>

#include "engine/prefs/PrefStore.h"
#include "tests/engine/prefs/PrefsTestSupport.h"

namespace {
using namespace engine;
using namespace prefs_test;
namespace fs = std::filesystem;

std::string Label(std::int32_t n) { return "saved " + std::to_string(n); }

// The child: only the raw store API, then _exit (no test framework, no atexit handlers).
[[noreturn]] void SaveForever(const fs::path& file, int ackFd) {
  auto store = OpenSqlitePrefs(file);
  if (store->description() != file.string()) _exit(3);  // fell back to memory
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    std::int32_t next = store->GetInt("counter") + 1;
    store->SetInt("counter", next);
    store->SetString("label", Label(next));
    store->SetFloat("half", static_cast<float>(next) * 0.5f);
    store->SetString("slot " + std::to_string(next % 50), std::string(300, static_cast<char>('a' + next % 26)));
    if (next % 7 == 0) store->DeleteKey("slot " + std::to_string((next + 25) % 50));
    if (!store->Save()) _exit(4);
    // 4 bytes: one atomic pipe write.
    if (write(ackFd, &next, sizeof next) != sizeof next) _exit(5);
  }
  _exit(0);
}

TEST(SqlitePrefsDurability, AcknowledgedSavesSurviveSigkill) {
  LogCapture log;  // also mutes the child's echo
  TempDir dir;
  const fs::path file = dir / "prefs.sqlite";
  std::mt19937 rng(20241223);
  std::uniform_int_distribution<int> delayUs(0, 30000);
  constexpr int kRounds = 40;

  std::int32_t onDisk = 0;  // counter found by the previous reopen
  std::int64_t totalAcks = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      SaveForever(file, fds[1]);
    }
    close(fds[1]);
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
    ASSERT_EQ(kill(pid, SIGKILL), 0);

    std::int32_t lastAcked = -1;
    std::int32_t ack = 0;
    std::size_t have = 0;
    for (;;) {
      ssize_t n = read(fds[0], reinterpret_cast<char*>(&ack) + have, sizeof ack - have);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      have += static_cast<std::size_t>(n);
      if (have == sizeof ack) {
        EXPECT_GT(ack, lastAcked);
        lastAcked = ack;
        ++totalAcks;
        have = 0;
      }
    }
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "child ended by itself with status " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);

    auto store = OpenSqlitePrefs(file);
    ASSERT_EQ(store->description(), file.string()) << log.all();
    ASSERT_TRUE(DamagedFiles(dir.path()).empty()) << log.all();
    std::int32_t counter = store->GetInt("counter");
    EXPECT_GE(counter, lastAcked) << "a save that returned true was lost";
    EXPECT_GE(counter, onDisk) << "the file went back in time";
    if (counter > 0) {  // written in the same transaction as the counter
      EXPECT_EQ(store->GetString("label"), Label(counter));
      EXPECT_EQ(store->GetFloat("half"), static_cast<float>(counter) * 0.5f);
      EXPECT_EQ(store->GetString("slot " + std::to_string(counter % 50)),
                std::string(300, static_cast<char>('a' + counter % 26)));
    }
    onDisk = counter;
  }
  EXPECT_GT(totalAcks, 0);
  EXPECT_GT(onDisk, 0);
  EXPECT_EQ(log.warnings() + log.errors(), 0) << log.all();
  RecordProperty("acknowledged_saves", static_cast<int>(totalAcks));
}

}  // namespace
