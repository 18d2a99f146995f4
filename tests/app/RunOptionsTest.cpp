// What `tovak` refuses before it starts a run, with a clear line and exit code 2, and a scene
// named by its build index.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

struct RunResult {
  // Stays -1 when the program could not be started or did not exit normally, which no real exit
  // code can match.
  int rc = -1;
  std::string output;
};

RunResult Tovak(const std::string& args) {
  // The process id keeps test processes running side by side out of each other's data folder.
  const std::filesystem::path data =
      std::filesystem::temp_directory_path() / ("tovak-run-options-" + std::to_string(::getpid()));
  std::string command = "'";
  command += TOVAK_EXE;
  command += "' --content '";
  command += TOVAK_SOURCE_DIR;
  command += "/content' --data-dir '";
  command += data.string();
  command += "' ";
  // Left unquoted, unlike the paths, so that the shell splits it into separate options.
  command += args;
  // popen captures standard output alone; without this, messages on standard error would be
  // missing from the result.
  command += " 2>&1";
  RunResult r;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf{};
  while (std::fgets(buf.data(), buf.size(), p)) r.output += buf.data();
  const int status = ::pclose(p);
  r.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::filesystem::remove_all(data);
  return r;
}

TEST(RunOptions, WhatARunCannotDoIsRefusedBeforeItStarts) {
  struct Case {
    const char* args;
    const char* says;
  };
  // Each case pairs options with a fragment of the expected message. The --after-frames case
  // leaves out --headless, because --screenshot with it is refused for a different reason.
  const Case cases[] = {
      {"--headless --seconds -1", "--seconds wants"},
      {"--headless --seconds nan", "--seconds wants"},
      {"--headless --frames -3", "--frames wants"},
      {"--headless --frames 5 --screenshot shot.png", "--screenshot needs the window"},
      {"--frames 5 --screenshot shot.png --after-frames 10", "--after-frames lies past --frames"},
      {"--headless --frames 1 --scene 99", "no scene at build index 99"},
      {"--headless --frames 1 --scene NoSuchScene", "no scene \"NoSuchScene\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const RunResult r = Tovak(c.args);
    EXPECT_EQ(r.rc, 2) << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
  }
  // Built by hand because Tovak() puts the real content folder into each command.
  std::string missing = "'";
  missing += TOVAK_EXE;
  missing += "' --content /no/such/folder --headless --frames 1 2>&1";
  FILE* p = ::popen(missing.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  std::array<char, 4096> buf{};
  while (std::fgets(buf.data(), buf.size(), p)) out += buf.data();
  // pclose both waits for the program and yields its status, so it comes after the output has been
  // read to its end.
  EXPECT_EQ(WEXITSTATUS(::pclose(p)), 2);
  EXPECT_NE(out.find("no content folder"), std::string::npos) << out;
}

TEST(RunOptions, ASceneMayBeNamedByItsBuildIndex) {
  // The frame limit makes the run end by itself; the scene's name in the output shows which one
  // index 0 chose.
  const RunResult r = Tovak("--headless --frames 2 --scene 0");
  EXPECT_EQ(r.rc, 0) << r.output;
  EXPECT_NE(r.output.find("scene House"), std::string::npos) << r.output;
}

}  // namespace

TEST(RunOptions, AnUnknownLogLevelIsRefused) {
  const RunResult r = Tovak("--headless --frames 1 --log-level loud");
  // Accepts any failing code, where the refusals above must give exactly 2.
  EXPECT_NE(r.rc, 0) << r.output;
  EXPECT_NE(r.output.find("--log-level"), std::string::npos) << r.output;
}
