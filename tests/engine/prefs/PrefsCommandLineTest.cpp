// `tovak prefs set` and `tovak --set-pref` as a player or a script types them: the built
// executable on a data folder of its own. A refused value exits non-zero with a reason and
// leaves the saved data as it was.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/prefs/PrefStore.h"
#include "tests/engine/prefs/PrefsTestSupport.h"

namespace {
using namespace prefs_test;
namespace fs = std::filesystem;

// The executable is built beside the tests: <build>/app/tovak next to <build>/tests/.
fs::path TovakExecutable() {
  // The link names the running test binary. Dropping the file name and then its folder gives the
  // build root, so the result does not depend on the working directory. An empty path tells SetUp
  // to skip.
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  fs::path exe = self.parent_path().parent_path() / "app" / "tovak";
  return fs::exists(exe, ec) ? exe : fs::path();
}

// Makes one shell word of the argument, so spaces, '=' and empty strings reach the program
// unchanged. A quote inside closes the word, adds an escaped quote and opens it again: it's
// becomes 'it'\''s'.
std::string Quoted(const std::string& arg) {
  std::string out = "'";
  for (char c : arg) {
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  out += '\'';
  return out;
}

struct Outcome {
  // Stays -1 when the pipe cannot be opened, which matches no exit code the tests expect.
  int rc = -1;
  std::string output;  // stdout and stderr
};

class PrefsCommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    exe_ = TovakExecutable();
    if (exe_.empty()) GTEST_SKIP() << "the tovak executable is not built beside the tests";
  }

  Outcome Run(const std::vector<std::string>& args) {
    std::string command = Quoted(exe_.string());
    command += " --data-dir ";
    command += Quoted(dir_.path().string());
    command += " --content ";
    command += Quoted(TOVAK_SOURCE_DIR "/content");
    for (const std::string& a : args) {
      command += ' ';
      command += Quoted(a);
    }
    // Left unquoted so that the shell acts on it; popen reads standard output alone, and refusals
    // may be written to standard error.
    command += " 2>&1";
    Outcome o;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return o;
    char buf[512];
    // The buffer has no terminating zero, so the count from fread sets how much is appended.
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) o.output.append(buf, n);
    int status = pclose(pipe);
    // A death by signal is reported as 128 plus the signal number, so an abort (6) gives 134 and
    // cannot pass for the expected 2.
    o.rc = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return o;
  }

  // Reads the file through a store opened just for this call, so it sees what the finished process
  // saved, and no connection from the test is left open for the next run.
  std::vector<engine::PrefEntry> Saved() { return engine::OpenSqlitePrefs(dir_ / "prefs.sqlite")->List(); }
  std::string Listed() {
    std::string out;
    for (const auto& e : Saved()) {
      out += e.key;
      out += ' ';
      out += engine::PrefKindName(e.kind);
      out += ' ';
      // A float shows as "?", which keeps its formatting out of the comparison.
      out += e.kind == engine::PrefKind::Int ? std::to_string(e.i) : e.kind == engine::PrefKind::String ? e.s : "?";
      out += '\n';
    }
    return out;
  }

  fs::path exe_;
  TempDir dir_;
};

TEST_F(PrefsCommandLine, PrefsSetTakesAValueWholeOrRefusesIt) {
  struct Step {
    std::vector<std::string> args;
    int rc;
    std::string says;  // part of the output
  };
  // The steps share one data folder, so their order matters: the first makes Gold an int, which
  // the next two then run into.
  const std::vector<Step> steps = {
      {{"prefs", "set", "Gold", "5"}, 0, ""},
      {{"prefs", "set", "Gold", "abc"}, 2, "\"Gold\" holds an int and keeps that kind"},
      {{"prefs", "set", "Gold", "3.9"}, 2, "is not an int"},
      {{"prefs", "set", "--kind", "int", "Level", "12abc"}, 2, "\"12abc\" is not an int"},
      {{"prefs", "set", "--kind", "int", "Level", "3.9"}, 2, "\"3.9\" is not an int"},
      {{"prefs", "set", "--kind", "float", "Volume", "1.5junk"}, 2, "\"1.5junk\" is not a float"},
      {{"prefs", "set", "Volume", "1.e39"}, 2, "outside the range"},
      {{"prefs", "set", "", "5"}, 2, "the key is empty"},
      {{"prefs", "set", "a=b", "c"}, 0, ""},
      {{"prefs", "set", "--kind", "string", "Name", "Tovak"}, 0, ""},
  };
  for (const Step& s : steps) {
    Outcome o = Run(s.args);
    EXPECT_EQ(o.rc, s.rc) << s.args.back() << ": " << o.output;
    EXPECT_NE(o.output.find(s.says), std::string::npos) << o.output;
    if (s.rc != 0) {
      EXPECT_NE(o.output.find("nothing stored"), std::string::npos) << o.output;
    }
  }
  // Level and Volume are missing because each attempt to set them was refused. The keys come in
  // byte order, capitals before small letters. A key may hold '=' here, since key and value are
  // separate arguments.
  EXPECT_EQ(Listed(), "Gold int 5\nName string Tovak\na=b string c\n");

  // Only an explicit kind changes one.
  EXPECT_EQ(Run({"prefs", "set", "--kind", "string", "Gold", "abc"}).rc, 0);
  EXPECT_EQ(Listed(), "Gold string abc\nName string Tovak\na=b string c\n");
}

TEST_F(PrefsCommandLine, SetPrefRefusesBeforeStartingAndStoresNothing) {
  // Gives Level an int kind for "Level=abc" to clash with, and a known row to find unchanged after
  // each refusal.
  ASSERT_EQ(Run({"prefs", "set", "Level", "3"}).rc, 0);
  for (const char* bad : {"X=1.e39", "X=1.5e-60", "X=99999999999", "Level=abc", "=5"}) {
    // The good assignment stands first, so a program that stored each one as it read it would
    // leave Weapon behind.
    Outcome o = Run({"--headless", "--frames", "1", "--set-pref", "Weapon=5", "--set-pref", bad});
    EXPECT_EQ(o.rc, 2) << bad << ": " << o.output;
    EXPECT_NE(o.output.find("--set-pref"), std::string::npos) << o.output;
    // The C++ runtime prints this word when an exception goes uncaught; a refusal has to be an
    // ordinary exit.
    EXPECT_EQ(o.output.find("terminate"), std::string::npos) << o.output;
    EXPECT_EQ(Listed(), "Level int 3\n") << bad << ": not even the good assignment before it";
  }
  Outcome o = Run({"--headless", "--frames", "1", "--set-pref", "Weapon=5", "--set-pref", "Level=4"});
  EXPECT_EQ(o.rc, 0) << o.output;
  std::vector<engine::PrefEntry> saved = Saved();
  auto value = [&](const std::string& key) {
    for (const auto& e : saved)
      if (e.key == key && e.kind == engine::PrefKind::Int) return e.i;
    // Also returned when the key holds another kind, so the checks below cover the kind as well.
    return -1;
  };
  EXPECT_EQ(value("Level"), 4);
  EXPECT_EQ(value("Weapon"), 5);
}

}  // namespace
