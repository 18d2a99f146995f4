// A prefs file the player may read but not write: said at once when the game starts, the
// game plays from memory with what the file holds, and the file is left exactly as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "engine/prefs/PrefStore.h"
#include "engine/prefs/SqlitePrefStore.h"
#include "tests/engine/prefs/PrefsTestSupport.h"

namespace {
using namespace engine;
using namespace prefs_test;
namespace fs = std::filesystem;

// Takes write access to `file` away from this process while it lives. Mode bits are enough
// for a normal user. Root is not stopped by them, so for root this thread also takes the
// file-system user id of "nobody", which drops the right to override file modes until the
// id is given back.
class WithoutWriteAccess {
 public:
  explicit WithoutWriteAccess(const fs::path& file) {
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // "nobody" must reach the folder and may create SQLite's side files in it.
    fs::permissions(file.parent_path(), fs::perms::all);
    if (geteuid() == 0) {
      setfsuid(kNobody);
      switched_ = static_cast<uid_t>(setfsuid(kNobody)) == kNobody;  // returns the id now in force
    }
    int fd = ::open(file.c_str(), O_WRONLY);
    works_ = fd < 0 && errno == EACCES;
    if (fd >= 0) ::close(fd);
  }
  ~WithoutWriteAccess() {
    if (switched_) setfsuid(0);
  }
  WithoutWriteAccess(const WithoutWriteAccess&) = delete;
  WithoutWriteAccess& operator=(const WithoutWriteAccess&) = delete;
  bool works() const { return works_; }

 private:
  static constexpr uid_t kNobody = 65534;
  bool switched_ = false;
  bool works_ = false;
};

TEST(ReadOnlyPrefsFile, IsReportedAtOpenAndPlayedFromMemoryWithItsValues) {
  LogCapture log;
  TempDir dir;
  const fs::path file = dir / "prefs.sqlite";
  {
    auto store = OpenSqlitePrefs(file);
    store->SetInt("Level", 7);
    store->SetString("Game Type", "Survival");
    ASSERT_TRUE(store->Save());
  }
  const std::string before = ReadFile(file);
  {
    WithoutWriteAccess readOnly(file);
    if (!readOnly.works()) GTEST_SKIP() << "no way found to make a file unwritable for this process";
    auto store = OpenSqlitePrefs(file);
    EXPECT_EQ(log.warnings("read-only"), 1) << "said at open, before any save\n" << log.all();
    EXPECT_EQ(log.errors(), 0) << log.all();
    EXPECT_NE(store->description().find("memory"), std::string::npos) << store->description();
    EXPECT_NE(store->description().find("read-only"), std::string::npos) << store->description();
    EXPECT_EQ(store->GetInt("Level"), 7) << "the saved progress is played";
    EXPECT_EQ(store->GetString("Game Type"), "Survival");
    EXPECT_FALSE(store->dirty());
    store->SetInt("Level", 8);
    EXPECT_EQ(store->GetInt("Level"), 8);
    EXPECT_FALSE(store->Save());
    EXPECT_TRUE(store->dirty());
  }
  EXPECT_TRUE(ReadFile(file) == before) << "the file is left as it was";
  EXPECT_TRUE(DamagedFiles(dir.path()).empty());
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(OpenSqlitePrefs(file)->GetInt("Level"), 7);
}

}  // namespace
