// Hostile content folders: a name too long for the file system, links that loop, a folder
// this process may not read, and links that lead out of the content folder. Each is a
// content error that names the path and what is wrong, the rest of the content still loads,
// and check-content reports it and fails instead of ending with an exception.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <functional>
#include <sstream>

#include "engine/content/ContentLibrary.h"
#include "engine/core/Log.h"
#include "engine/runtime/Game.h"
#include "tests/engine/TempContent.h"

namespace engine {
namespace {
namespace fs = std::filesystem;

// Root reads any folder whatever its permission bits. These lower the capabilities that let
// it: for this thread until the guard ends, or for good in a child about to run a program.
constexpr unsigned kReadOverride = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

class WithoutReadOverride {
 public:
  WithoutReadOverride() {
    if (syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
    lowered[0].effective &= ~kReadOverride;
    active_ = syscall(SYS_capset, &header_, lowered) == 0;
  }
  ~WithoutReadOverride() {
    if (active_) syscall(SYS_capset, &header_, saved_);
  }
  WithoutReadOverride(const WithoutReadOverride&) = delete;
  WithoutReadOverride& operator=(const WithoutReadOverride&) = delete;

 private:
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2]{};
  bool active_ = false;
};

void DropReadOverrideForGood() {
  prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
  prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
  if (syscall(SYS_capget, &header, data) != 0) return;
  data[0].effective &= ~kReadOverride;
  data[0].inheritable &= ~kReadOverride;
  syscall(SYS_capset, &header, data);
}

bool CanList(const fs::path& dir) {
  DIR* d = opendir(dir.c_str());
  if (d) closedir(d);
  return d != nullptr;
}

// Runs `tovak check-content` on a folder and returns its wait status and output. With a
// folder to probe, the child first lowers its read override and ends with status 77 if it can
// still list that folder.
int RunCheckContent(const fs::path& root, std::string& output, const fs::path* probe = nullptr) {
  const fs::path log = root.string() + "-check.log";
  pid_t pid = fork();
  if (pid == 0) {
    if (probe) {
      DropReadOverrideForGood();
      if (CanList(*probe)) _exit(77);
    }
    int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 1);
    dup2(fd, 2);
    execl(TOVAK_EXE, "tovak", "--content", root.c_str(), "check-content", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  output = text.str();
  fs::remove(log);
  return status;
}

const std::string kLongName(300, 'n');
constexpr const char* kReadsEverything =
    "this process reads folders whatever their permission bits, even with its override lowered";

struct Hostile {
  const char* what;
  std::string reason;       // what the error must say is wrong
  std::string scene;        // a scene name that leads to the fault
  std::string prefab;       // a prefab path that leads to the fault
  std::string pathInError;  // part of the path the error names
  bool lockedFolder = false;
};
void PrintTo(const Hostile& h, std::ostream* os) { *os << h.what; }

class HostileContent : public ::testing::Test, public ::testing::WithParamInterface<Hostile> {
 protected:
  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '-');
    root = fs::temp_directory_path() / ("tovak-paths-" + std::to_string(::getpid()) + "-" + name);
    outside = root.string() + "-outside";
    fs::remove_all(root);
    fs::remove_all(outside);
    fs::create_directories(outside);
    std::ofstream(outside / "Secret.json") << R"([{"name": "Secret"}])";
    std::ofstream(outside / "Stolen.json") << R"({"name": "Stolen"})";
    Write("prefabs/Good.json", R"({"name": "Good"})");
    Write("scenes/Fine.json", R"([{"name": "Fine"}, {"prefab": "Good", "name": "GoodOne"}])");
  }
  void TearDown() override {
    for (const fs::path& p : locked) ::chmod(p.c_str(), 0755);
    fs::remove_all(outside);
    fs::remove_all(root);
  }
  void Write(const std::string& rel, const std::string& text) {
    fs::create_directories((root / rel).parent_path());
    std::ofstream(root / rel) << text;
  }
  void Link(const std::string& rel, const fs::path& target) {
    fs::create_directories((root / rel).parent_path());
    fs::create_symlink(target, root / rel);
  }
  void Lock(const std::string& rel) {
    locked.push_back(root / rel);
    ASSERT_EQ(::chmod((root / rel).c_str(), 0), 0);
  }
  std::unique_ptr<Game> MakeGame() {
    GameConfig c;
    c.contentRoot = root;
    auto game = std::make_unique<Game>(c);
    game->content().TakeErrors();
    return game;
  }

  // The folder of one case: a scene `c.scene` and a prefab `c.prefab` that fail, and a
  // scene "Mixed" that uses the prefab next to an object that is fine.
  void Build(const Hostile& c) {
    Write("scenes/Mixed.json", R"([{"prefab": ")" + c.prefab + R"(", "name": "Bad"}, {"name": "Survivor"}])");
    const std::string what = c.what;
    if (what == "link loop") {
      Link("scenes/Loop.json", "Loop.json");
      Link("prefabs/LoopA.json", "LoopB.json");
      Link("prefabs/LoopB.json", "LoopA.json");
    } else if (what == "unreadable folder") {
      Write("scenes/Locked/Hidden.json", R"([{"name": "Hidden"}])");
      Write("prefabs/Locked/Gun.json", R"({"name": "Gun"})");
      Lock("scenes/Locked");
      Lock("prefabs/Locked");
    } else if (what == "link out") {
      Link("scenes/Leak.json", outside / "Secret.json");
      Link("prefabs/Leak", outside);
      Link("prefabs/Stolen.json", outside / "Stolen.json");
    }
  }

  fs::path root;
  fs::path outside;
  std::vector<fs::path> locked;
};

bool Mentions(const std::vector<std::string>& errors, const std::string& path, const std::string& reason) {
  for (const std::string& e : errors)
    if (e.find(path) != std::string::npos && e.find(reason) != std::string::npos) return true;
  return false;
}

std::string Joined(const std::vector<std::string>& errors) {
  std::string out;
  for (const std::string& e : errors) {
    out += e;
    out += "\n";
  }
  return out;
}

TEST_P(HostileContent, IsAContentErrorThroughTheLoader) {
  const Hostile& c = GetParam();
  Build(c);
  auto game = MakeGame();
  std::optional<WithoutReadOverride> lowered;
  if (c.lockedFolder) {
    lowered.emplace();
    if (CanList(locked.front())) GTEST_SKIP() << kReadsEverything;
  }
  Log::SetEcho(false);
  auto& lib = game->content();

  bool found = true;
  EXPECT_NO_THROW(found = lib.HasScene(c.scene));
  EXPECT_FALSE(found);
  auto errors = lib.TakeErrors();
  EXPECT_TRUE(Mentions(errors, c.pathInError, c.reason)) << "HasScene: " << Joined(errors);

  bool loaded = true;
  EXPECT_NO_THROW(loaded = game->LoadSceneNow(c.scene));
  EXPECT_FALSE(loaded);
  errors = lib.TakeErrors();
  EXPECT_TRUE(Mentions(errors, c.pathInError, c.reason)) << "scene: " << Joined(errors);
  EXPECT_EQ(game->Find("Secret"), nullptr);

  GameObject* prefab = nullptr;
  EXPECT_NO_THROW(prefab = lib.LoadPrefab(c.prefab));
  EXPECT_EQ(prefab, nullptr);
  errors = lib.TakeErrors();
  EXPECT_TRUE(Mentions(errors, c.pathInError, c.reason)) << "prefab: " << Joined(errors);

  std::optional<Value> json;
  EXPECT_NO_THROW(json = lib.LoadJsonResource(c.prefab));
  EXPECT_FALSE(json);
  errors = lib.TakeErrors();
  EXPECT_TRUE(Mentions(errors, c.pathInError, c.reason)) << "resource: " << Joined(errors);

  std::string problem;
  std::optional<fs::path> file;
  EXPECT_NO_THROW(file = lib.FindResourceFile(c.prefab, ".json", &problem));
  EXPECT_FALSE(file);
  EXPECT_NE(problem.find(c.reason), std::string::npos) << problem;

  auto fresh = MakeGame();  // the first game remembers the failed prefab
  EXPECT_NO_THROW(fresh->LoadSceneNow("Mixed"));
  EXPECT_NE(fresh->Find("Survivor"), nullptr) << "the rest of the scene loads";
  EXPECT_EQ(fresh->Find("Stolen"), nullptr);
  errors = fresh->content().TakeErrors();
  EXPECT_TRUE(Mentions(errors, c.pathInError, c.reason)) << "prefab in a scene: " << Joined(errors);
  EXPECT_TRUE(fresh->LoadSceneNow("Fine"));
  EXPECT_NE(fresh->Find("GoodOne"), nullptr);
  Log::SetEcho(true);
}

TEST_P(HostileContent, CheckContentReportsItAndFails) {
  const Hostile& c = GetParam();
  Build(c);
  // A build-list name is looked up as a file too.
  Write("build.json", R"({"scenes": ["Fine", ")" + c.scene + R"("]})");
  std::string output;
  const int status = RunCheckContent(root, output, c.lockedFolder ? &locked.front() : nullptr);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << kReadsEverything;
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << ":\n" << output;
  EXPECT_EQ(WEXITSTATUS(status), 1) << output;
  EXPECT_NE(output.find(c.reason), std::string::npos) << output;
  EXPECT_NE(output.find(c.pathInError), std::string::npos) << output;
  EXPECT_NE(output.find("tovak check-content:"), std::string::npos) << "the check runs to its end:\n" << output;
  EXPECT_EQ(output.find("0 prefab(s)"), std::string::npos) << "the good prefab is still checked:\n" << output;
}

INSTANTIATE_TEST_SUITE_P(
    Folders, HostileContent,
    ::testing::Values(Hostile{"long name", "too long", kLongName, kLongName, "nnnnnnnn"},
                      Hostile{"link loop", "links loop", "Loop", "LoopA", "Loop"},
                      Hostile{"unreadable folder", "permission denied", "Locked/Hidden", "Locked/Gun", "Locked", true},
                      Hostile{"link out", "outside the content folder", "Leak", "Leak/Stolen", "Leak"}),
    [](const ::testing::TestParamInfo<Hostile>& info) {
      std::string name = info.param.what;
      std::replace(name.begin(), name.end(), ' ', '_');
      return name;
    });

class PlainContent : public testing_support::TempContent {
 protected:
  PlainContent() : TempContent("plain") {}
};

TEST_F(PlainContent, CheckContentReportsABuildListSceneWithoutAFile) {
  Write("build.json", R"({"scenes": ["Fine", "Gone"]})");
  Write("scenes/Fine.json", R"([{"name": "Fine"}])");
  std::string output;
  const int status = RunCheckContent(root, output);
  ASSERT_TRUE(WIFEXITED(status)) << output;
  EXPECT_EQ(WEXITSTATUS(status), 1) << output;
  EXPECT_NE(output.find("scenes/Gone.json does not exist"), std::string::npos) << output;
}

TEST_F(PlainContent, LinksThatStayInsideTheContentFolderStillLoad) {
  Write("prefabs/Good.json", R"({"name": "Good"})");
  Write("scenes/Fine.json", R"([{"name": "Fine"}, {"prefab": "Alias", "name": "GoodOne"}])");
  fs::create_symlink("Good.json", root / "prefabs/Alias.json");
  fs::create_symlink(root / "scenes/Fine.json", root / "scenes/Again.json");
  auto game = MakeGame();
  game->content().TakeErrors();
  EXPECT_NE(game->content().LoadPrefab("Alias"), nullptr);
  EXPECT_TRUE(game->LoadSceneNow("Again"));
  EXPECT_NE(game->Find("GoodOne"), nullptr);
  EXPECT_EQ(game->content().TakeErrors(), std::vector<std::string>{});
}

}  // namespace
}  // namespace engine
