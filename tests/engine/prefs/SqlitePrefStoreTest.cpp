// The SQLite store: persistence across reopen, damaged files, unusable files, failed writes.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <ostream>
#include <random>
#include <string>

#include "engine/core/Warnings.h"
#include "engine/prefs/MemoryPrefStore.h"
#include "engine/prefs/PrefStore.h"
#include "engine/prefs/SqlitePrefStore.h"
#include "tests/engine/prefs/PrefsTestSupport.h"

namespace {
using namespace engine;
using namespace prefs_test;
namespace fs = std::filesystem;

// Exercises the SQLite preference store against real files in a temporary folder that each test
// gets fresh. The usual path is to open a store, change it, save, let it go out of scope and open
// the same file again, so the values checked come from disk. Other tests first spoil or lock the
// file, often through a raw second connection, and then look at three things: the store's
// description, the captured log lines and the files left in the folder. A damaged file is replaced
// by a fresh store, while an unusable one leads to a store in memory that cannot save.
class SqlitePrefs : public ::testing::Test {
 protected:
  fs::path file() const { return dir_ / "prefs.sqlite"; }
  std::unique_ptr<PrefStore> open(SqlitePrefsOptions options = {}) { return OpenSqlitePrefs(file(), options); }

  // Declared before the folder, so it is built first and destroyed last.
  LogCapture log_;
  TempDir dir_;
};

TEST_F(SqlitePrefs, SavedValuesAreThereAfterReopen) {
  {
    auto store = open();
    EXPECT_EQ(store->description(), file().string());
    // Tells the real store from the memory fallback, which would also accept the values below.
    EXPECT_NE(dynamic_cast<SqlitePrefStore*>(store.get()), nullptr);
    store->SetInt("Level", 12);
    store->SetFloat("GameMusicValue", 0.5f);
    store->SetString("Game Type", "Survival");
    ASSERT_TRUE(store->Save());
  }
  EXPECT_TRUE(fs::exists(file()));
  auto store = open();
  EXPECT_EQ(store->GetInt("Level"), 12);
  EXPECT_EQ(store->GetFloat("GameMusicValue"), 0.5f);
  EXPECT_EQ(store->GetString("Game Type"), "Survival");
  EXPECT_FALSE(store->dirty());
  EXPECT_EQ(log_.warnings() + log_.errors(), 0) << log_.all();
}

TEST_F(SqlitePrefs, ChangesWithoutSaveAreNotKept) {
  {
    auto store = open();
    store->SetInt("saved", 1);
    ASSERT_TRUE(store->Save());
    store->SetInt("unsaved", 2);
    store->SetInt("saved", 100);
    // Three kinds of change are pending on purpose: a new key, a new value and a deletion. Finding
    // 1 after reopening shows that none of them leaked out.
    store->DeleteKey("saved");
  }  // dropped without Save()
  auto store = open();
  EXPECT_EQ(store->GetInt("saved", -1), 1);
  EXPECT_FALSE(store->HasKey("unsaved"));
}

TOVAK_GCC12_STRING_RESTRICT_BEGIN
TEST_F(SqlitePrefs, DeleteAllThenSaveIsEmptyOnReopen) {
  {
    auto store = open();
    for (int n = 0; n < 50; ++n) store->SetString("k" + std::to_string(n), "v");
    ASSERT_TRUE(store->Save());
  }
  {
    auto store = open();
    // Shows that the 50 keys came from the file, so DeleteAll has saved rows to remove and not
    // just entries still in memory.
    ASSERT_EQ(store->size(), 50u);
    store->DeleteAll();
    ASSERT_TRUE(store->Save());
  }
  auto store = open();
  EXPECT_EQ(store->size(), 0u);
  EXPECT_TRUE(store->List().empty());
}
TOVAK_GCC12_STRING_RESTRICT_END

TEST_F(SqlitePrefs, CreatesParentFolders) {
  // None of these folders exist yet, and the names include a space and characters outside ASCII.
  fs::path nested = dir_ / "a" / "b c" / "数据" / "prefs.sqlite";
  {
    auto store = OpenSqlitePrefs(nested);
    EXPECT_EQ(store->description(), nested.string());
    store->SetInt("x", 1);
    ASSERT_TRUE(store->Save());
  }
  EXPECT_TRUE(fs::is_regular_file(nested));
  EXPECT_EQ(OpenSqlitePrefs(nested)->GetInt("x"), 1);
}

TEST_F(SqlitePrefs, OnlyChangedKeysAreWritten) {
  {
    auto store = open();
    store->SetInt("a", 1);
    store->SetInt("b", 2);
    ASSERT_TRUE(store->Save());
    // Another writer changes "a" behind the store's back; the store only rewrites "b".
    RawDb raw(file());
    // The open store still believes "a" is 1. If Save wrote all its keys, the 111 would be
    // overwritten and the check after reopening would find 1.
    ASSERT_EQ(raw.exec("UPDATE prefs SET value = 111 WHERE key = 'a'"), SQLITE_OK) << raw.error();
    store->SetInt("b", 22);
    ASSERT_TRUE(store->Save());
  }
  auto store = open();
  EXPECT_EQ(store->GetInt("a"), 111);
  EXPECT_EQ(store->GetInt("b"), 22);
}

TEST_F(SqlitePrefs, FileFormat) {
  {
    auto store = open();
    store->SetInt("i", 5);
    store->SetFloat("f", 0.25f);
    store->SetString("s", "text");
    ASSERT_TRUE(store->Save());
    // While open, the journal is WAL.
    RawDb raw(file());
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(raw.get(), "PRAGMA journal_mode", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal");
    sqlite3_finalize(st);
  }
  // Opened after the store has closed, so the rows are read from the file as it was left.
  RawDb raw(file());
  std::string rows;
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(raw.get(),
                               "SELECT key, kind, typeof(value), value FROM prefs ORDER BY key", -1, &st, nullptr),
            SQLITE_OK);
  while (sqlite3_step(st) == SQLITE_ROW)
    rows += Str(sqlite3_column_text(st, 0), " ", sqlite3_column_int(st, 1), " ", sqlite3_column_text(st, 2), " ",
                sqlite3_column_text(st, 3), ";");
  sqlite3_finalize(st);
  // Each row reads key, kind, storage class, value: kind 0 is an int, 1 a float and 2 a string.
  // 0.25 is exact in binary, so its text has no rounding digits.
  EXPECT_EQ(rows, "f 1 real 0.25;i 0 integer 5;s 2 text text;");
  ASSERT_EQ(sqlite3_prepare_v2(raw.get(), "PRAGMA user_version", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(st, 0), SqlitePrefStore::kFormatVersion);
  sqlite3_finalize(st);
  ASSERT_EQ(sqlite3_prepare_v2(raw.get(), "PRAGMA application_id", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(st, 0), SqlitePrefStore::kApplicationId);
  sqlite3_finalize(st);
}

TEST_F(SqlitePrefs, UnreadableRowsAreSkippedWithAWarning) {
  {
    auto store = open();
    store->SetInt("good", 1);
    ASSERT_TRUE(store->Save());
  }
  {
    RawDb raw(file());
    // Each row breaks its kind in its own way: text under int, 4294967296 (2 to the 32nd) too
    // large for a 32-bit int, and a blob under string.
    ASSERT_EQ(raw.exec("INSERT INTO prefs VALUES ('text as int', 0, 'abc'), ('too big', 0, 4294967296), "
                       "('blob string', 2, x'00ff')"),
              SQLITE_OK)
        << raw.error();
  }
  auto store = open();
  EXPECT_EQ(store->description(), file().string());
  EXPECT_EQ(store->GetInt("good"), 1);
  EXPECT_EQ(store->size(), 1u);
  // One warning covers the three rows, and the file stays in place: bad rows do not make it a
  // damaged file.
  EXPECT_EQ(log_.warnings("skipped 3 unreadable entries"), 1) << log_.all();
  EXPECT_TRUE(DamagedFiles(dir_.path()).empty());
}

// ---------------------------------------------------------------------------------------
// Damaged files: moved aside with their bytes intact, a warning, and a fresh store.

void MakeDb(const fs::path& file, const std::string& sql) {
  // A failed assert returns from this helper alone, so callers have to look for a fatal failure
  // themselves.
  RawDb raw(file);
  ASSERT_EQ(raw.exec(sql), SQLITE_OK) << raw.error();
}

// A real prefs file with many keys, closed (so the WAL is folded into it).
void MakeBigPrefsFile(const fs::path& file) {
  auto store = OpenSqlitePrefs(file);
  // 2000 values of 100 characters come to at least 200,000 bytes, well above the 5 * 4096 = 20,480
  // that the overwriting case needs.
  for (int n = 0; n < 2000; ++n) store->SetString("key " + std::to_string(n), std::string(100, 'a' + n % 26));
  ASSERT_TRUE(store->Save());
  store.reset();
  // A leftover WAL would hold good copies of pages, which SQLite could replay over the damage done
  // next.
  ASSERT_FALSE(fs::exists(fs::path(file.string() + "-wal")));
}

// "prefs.sqlite.damaged-yyyyMMddTHHmmss"
bool IsDamagedName(const std::string& name) {
  const std::string prefix = "prefs.sqlite.damaged-";
  // The 15 characters are 8 for the date, the T and 6 for the time. A longer name, such as one
  // with a counter added, does not match.
  if (!name.starts_with(prefix) || name.size() != prefix.size() + 15) return false;
  for (std::size_t n = 0; n < 15; ++n) {
    char c = name[prefix.size() + n];
    if (n == 8 ? c != 'T' : !std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// One way to spoil the file. The name labels the test and its failures; the function gets the path
// and must leave a file with content there. It is a plain function pointer, so the lambdas in the
// table cannot capture.
struct DamageCase {
  const char* name;
  void (*make)(const fs::path& file);
};

const DamageCase kDamageCases[] = {
    {"random bytes",
     [](const fs::path& f) {
       // The fixed seed gives the same bytes on each run, so a failure can be repeated.
       std::mt19937 rng(7);
       std::string bytes(8192, '\0');
       for (char& c : bytes) c = static_cast<char>(rng());
       WriteFile(f, bytes);
     }},
    {"short text", [](const fs::path& f) { WriteFile(f, "hello, this is not a database\n"); }},
    {"sqlite header then garbage",
     [](const fs::path& f) { WriteFile(f, std::string("SQLite format 3\0", 16) + std::string(4000, '\x7f')); }},
    {"truncated database",
     [](const fs::path& f) {
       MakeBigPrefsFile(f);
       // The header survives, but the second half of the content is gone.
       fs::resize_file(f, fs::file_size(f) / 2);
     }},
    {"overwritten pages",
     [](const fs::path& f) {
       MakeBigPrefsFile(f);
       std::string bytes = ReadFile(f);
       ASSERT_GT(bytes.size(), 5u * 4096);
       // Overwrites bytes 4096 to 16383. The first 4096, with the SQLite header, stay good, so the
       // damage shows up only further inside the file.
       for (std::size_t n = 4096; n < 4 * 4096; ++n) bytes[n] = '\x5a';
       WriteFile(f, bytes);
     }},
    {"prefs table with the wrong columns", [](const fs::path& f) { MakeDb(f, "CREATE TABLE prefs(k, v)"); }},
    {"prefs table with wrong column types",
     [](const fs::path& f) { MakeDb(f, "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT, value)"); }},
    {"no prefs table", [](const fs::path& f) { MakeDb(f, "CREATE TABLE scores(name TEXT, points INTEGER)"); }},
    {"another application's file",
     [](const fs::path& f) {
       MakeDb(f, "PRAGMA application_id = 1234; CREATE TABLE prefs(key TEXT NOT NULL PRIMARY KEY, kind INTEGER "
                 "NOT NULL, value) WITHOUT ROWID");
     }},
};

// GoogleTest finds this overload by the argument's namespace and prints the case name instead of
// raw bytes.
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

// Adds the case parameter to the fixture, so each case runs with its own folder and log.
class DamagedFile : public SqlitePrefs, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedFile, IsMovedAsideAndTheStoreStartsFresh) {
  GetParam().make(file());
  // An assert that fails inside the maker does not end this test, so it is checked before the file
  // is used.
  ASSERT_FALSE(HasFatalFailure());
  // Taken before the store opens, since opening moves the file away.
  const std::string oldBytes = ReadFile(file());
  ASSERT_FALSE(oldBytes.empty());

  {
    auto store = open();
    EXPECT_EQ(store->description(), file().string()) << log_.all();  // a real store, not the fallback
    EXPECT_EQ(store->size(), 0u);
    EXPECT_EQ(log_.warnings("is damaged"), 1) << log_.all();
    EXPECT_EQ(log_.warnings("moved it aside"), 1) << log_.all();
    EXPECT_EQ(log_.errors(), 0) << log_.all();
    store->SetInt("after", 1);
    ASSERT_TRUE(store->Save());
  }

  std::vector<fs::path> damaged = DamagedFiles(dir_.path());
  ASSERT_EQ(damaged.size(), 1u);
  EXPECT_TRUE(IsDamagedName(damaged[0].filename().string())) << damaged[0];
  // Compared as a bool so that a failure does not print thousands of bytes.
  EXPECT_EQ(ReadFile(damaged[0]) == oldBytes, true) << "the damaged file keeps its bytes";

  auto store = open();
  EXPECT_EQ(store->GetInt("after"), 1);
  // The second open finds a good file: still one copy set aside, and still one warning in the log.
  EXPECT_EQ(DamagedFiles(dir_.path()).size(), 1u);
  EXPECT_EQ(log_.warnings("is damaged"), 1) << log_.all();
}

// GoogleTest does not accept spaces or punctuation in test names, so "short text" becomes
// "short_text".
INSTANTIATE_TEST_SUITE_P(Cases, DamagedFile, ::testing::ValuesIn(kDamageCases), [](const auto& info) {
  std::string name = info.param.name;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
});

TEST_F(SqlitePrefs, TwoDamagedFilesInOneSecondKeepBothCopies) {
  WriteFile(file(), "first bad file");
  // The returned store is a temporary and closes at the end of the line. The file has been set
  // aside by then, and the next write puts bad content at the old path again.
  open();
  WriteFile(file(), "second bad file");
  open();
  std::vector<fs::path> damaged = DamagedFiles(dir_.path());
  ASSERT_EQ(damaged.size(), 2u);
  std::vector<std::string> contents = {ReadFile(damaged[0]), ReadFile(damaged[1])};
  // A folder is listed in no fixed order, so the contents are sorted before they are compared.
  // When both opens fall in the same second, a name built from the time alone would be the same
  // for both and one copy would be lost.
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents[0], "first bad file");
  EXPECT_EQ(contents[1], "second bad file");
}

TEST_F(SqlitePrefs, DamagedFileTakesItsWalAlong) {
  WriteFile(file(), "not a database");
  // These belong to the bad file; left in place, they would sit beside the new database under the
  // names SQLite looks for.
  WriteFile(file().string() + "-wal", "stale wal");
  WriteFile(file().string() + "-shm", "stale shm");
  {
    auto store = open();
    EXPECT_EQ(store->description(), file().string());
    store->SetInt("x", 1);
    ASSERT_TRUE(store->Save());
  }
  std::vector<fs::path> damaged = DamagedFiles(dir_.path());
  ASSERT_EQ(damaged.size(), 1u);
  // The WAL has to carry the moved file's new name plus "-wal", so that the two still belong
  // together.
  EXPECT_EQ(ReadFile(damaged[0].string() + "-wal"), "stale wal");
  EXPECT_EQ(open()->GetInt("x"), 1);
}

// ---------------------------------------------------------------------------------------
// Files that cannot be used at all: an error line, the file left alone, a memory-only store.

TEST_F(SqlitePrefs, UnopenableFileFallsBackToMemoryAndNeverSaves) {
  WriteFile(dir_ / "not a folder", "x");  // a file where a folder should be: fails even as root
  fs::path bad = dir_ / "not a folder" / "prefs.sqlite";
  auto store = OpenSqlitePrefs(bad);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(log_.errors("cannot use"), 1) << log_.all();
  EXPECT_NE(store->description().find("memory"), std::string::npos) << store->description();
  EXPECT_EQ(dynamic_cast<SqlitePrefStore*>(store.get()), nullptr);
  store->SetInt("Gold", 5);
  EXPECT_EQ(store->GetInt("Gold"), 5);  // the game plays on
  EXPECT_FALSE(store->Save());
  // The change still counts as unsaved after a failed save, so a caller can tell that it is not on
  // disk.
  EXPECT_TRUE(store->dirty());
  EXPECT_FALSE(store->Save());
  EXPECT_EQ(log_.warnings("not saved"), 1) << log_.all();  // said once, not on every save
  EXPECT_TRUE(DamagedFiles(dir_.path()).empty());
}

TEST_F(SqlitePrefs, AFolderInPlaceOfTheFileFallsBackToMemory) {
  fs::create_directories(file());
  auto store = open();
  EXPECT_NE(store->description().find("memory"), std::string::npos) << store->description();
  // Counts errors with any text, so a second complaint about the same folder would fail too.
  EXPECT_EQ(log_.errors(), 1) << log_.all();
  EXPECT_FALSE(store->Save());
  EXPECT_TRUE(fs::is_directory(file()));
}

TEST_F(SqlitePrefs, NewerFormatIsLeftUntouched) {
  MakeDb(file(), "CREATE TABLE prefs(key TEXT NOT NULL PRIMARY KEY, kind INTEGER NOT NULL, value) WITHOUT ROWID; "
                 "INSERT INTO prefs VALUES ('Gold', 0, 9); PRAGMA user_version = 2");
  // Read after the raw connection has closed. The comparison below runs after the store has closed
  // too, so a write made while closing would show.
  const std::string before = ReadFile(file());
  {
    auto store = open();
    EXPECT_NE(store->description().find("memory"), std::string::npos);
    EXPECT_EQ(log_.errors("newer format"), 1) << log_.all();
    store->SetInt("Gold", 1);
    EXPECT_FALSE(store->Save());
  }
  EXPECT_EQ(ReadFile(file()) == before, true);
  EXPECT_TRUE(DamagedFiles(dir_.path()).empty());
}

TEST_F(SqlitePrefs, EmptyFileIsAFreshDatabase) {
  // SQLite takes a file of zero bytes for a new database, so there is nothing here to set aside.
  WriteFile(file(), "");
  auto store = open();
  EXPECT_EQ(store->description(), file().string());
  store->SetInt("a", 1);
  EXPECT_TRUE(store->Save());
  EXPECT_TRUE(DamagedFiles(dir_.path()).empty());
  EXPECT_EQ(log_.warnings() + log_.errors(), 0) << log_.all();
}

// ---------------------------------------------------------------------------------------
// A failed write: logged, nothing lost, retried by the next Save(). The lock from a second
// connection works as root too (where permissions do not stop writes).

TEST_F(SqlitePrefs, FailedSaveKeepsChangesAndTheNextSaveWritesThem) {
  // A short wait for locks: the two saves below are meant to fail, and each may wait this long
  // first.
  auto store = open({.busyTimeoutMs = 50});
  store->SetInt("kept", 1);
  store->SetInt("doomed", 2);
  ASSERT_TRUE(store->Save());

  store->SetString("new", "value");
  store->SetInt("kept", 10);
  // With the two lines above, the pending changes now include an insert, an update and a delete.
  store->DeleteKey("doomed");
  {
    RawDb other(file());
    // Holds the write lock until the COMMIT below, so the store cannot write in the meantime.
    ASSERT_EQ(other.exec("BEGIN EXCLUSIVE"), SQLITE_OK) << other.error();

    EXPECT_FALSE(store->Save());
    EXPECT_EQ(log_.errors("failed"), 1) << log_.all();
    EXPECT_TRUE(store->dirty());
    EXPECT_EQ(store->GetString("new"), "value");  // still readable
    EXPECT_EQ(store->GetInt("kept"), 10);
    EXPECT_FALSE(store->HasKey("doomed"));

    store->SetFloat("while locked", 2.5f);  // more changes join the pending ones
    EXPECT_FALSE(store->Save());
    // Each failed save logs its own error, unlike the memory fallback, which warns once.
    EXPECT_EQ(log_.errors("failed"), 2);

    // Nothing reached the file.
    ASSERT_EQ(other.exec("COMMIT"), SQLITE_OK) << other.error();
  }
  {
    RawDb check(file());
    sqlite3_stmt* st = nullptr;
    // Looks for the two keys that exist solely as pending changes. A count of 0 shows that neither
    // failed save left part of its work behind.
    ASSERT_EQ(sqlite3_prepare_v2(check.get(), "SELECT count(*) FROM prefs WHERE key IN ('new', 'while locked')", -1,
                                 &st, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 0);
    sqlite3_finalize(st);
  }

  EXPECT_TRUE(store->Save());  // the lock is gone: everything pending goes in
  EXPECT_FALSE(store->dirty());
  // Closes the store first, so the values checked next can come from the file alone.
  store.reset();

  auto reopened = open();
  EXPECT_EQ(reopened->GetString("new"), "value");
  EXPECT_EQ(reopened->GetInt("kept"), 10);
  EXPECT_FALSE(reopened->HasKey("doomed"));
  EXPECT_EQ(reopened->GetFloat("while locked"), 2.5f);
}

TOVAK_GCC12_STRING_RESTRICT_BEGIN
TEST_F(SqlitePrefs, FailedDeleteAllIsRetried) {
  auto store = open({.busyTimeoutMs = 50});
  for (int n = 0; n < 10; ++n) store->SetInt("k" + std::to_string(n), n);
  ASSERT_TRUE(store->Save());
  store->DeleteAll();
  // Set after the wipe, so the order has to survive the failed save: old rows go first, then this
  // key is written. The other way round would delete it as well.
  store->SetInt("only", 1);
  {
    RawDb other(file());
    ASSERT_EQ(other.exec("BEGIN EXCLUSIVE"), SQLITE_OK) << other.error();
    EXPECT_FALSE(store->Save());
    // The second connection changed nothing; it took the lock to make the save fail.
    ASSERT_EQ(other.exec("ROLLBACK"), SQLITE_OK);
  }
  EXPECT_TRUE(store->Save());
  store.reset();
  auto reopened = open();
  // A size of 1 shows that the ten old keys are gone from the file, not just that the new one
  // arrived.
  ASSERT_EQ(reopened->size(), 1u);
  EXPECT_EQ(reopened->GetInt("only"), 1);
}
TOVAK_GCC12_STRING_RESTRICT_END

// ---------------------------------------------------------------------------------------

class EnvVar {
 public:
  // Sets the variable, or removes it when the value is null, until the object goes out of scope.
  // The old value is copied because the pointer from getenv may stop being valid once the
  // environment changes.
  EnvVar(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~EnvVar() {
    // A variable that did not exist before is removed again, not left behind empty.
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Keeps the pointer without copying, so the name must outlive the object; the tests pass
  // literals.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(DefaultPrefsFile, FollowsOverrideThenXdgThenHome) {
  // Stays in force for the whole test, so each block below changes just what it names.
  EnvVar home("HOME", "/home/player");
  {
    EnvVar xdg("XDG_DATA_HOME", "/data/xdg");
    EXPECT_EQ(DefaultPrefsFile(), fs::path("/data/xdg/tovak/prefs.sqlite"));
    // The override is a folder to which the file name is added directly, with no "tovak" level,
    // and it wins over XDG_DATA_HOME.
    EXPECT_EQ(DefaultPrefsFile("/custom dir"), fs::path("/custom dir/prefs.sqlite"));
  }
  {
    EnvVar xdg("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(DefaultPrefsFile(), fs::path("/home/player/.local/share/tovak/prefs.sqlite"));
  }
  {
    // A relative path is passed over and the home folder is used, as if the variable were not set.
    EnvVar xdg("XDG_DATA_HOME", "relative/ignored");
    EXPECT_EQ(DefaultPrefsFile(), fs::path("/home/player/.local/share/tovak/prefs.sqlite"));
  }
  {
    // Set but empty counts as not set; otherwise the result would be a path without a base folder.
    EnvVar xdg("XDG_DATA_HOME", "");
    EXPECT_EQ(DefaultPrefsFile(), fs::path("/home/player/.local/share/tovak/prefs.sqlite"));
  }
  {
    EnvVar xdg("XDG_DATA_HOME", nullptr);
    // Nested inside the outer HOME setting: leaving the block puts back "/home/player", and the
    // end of the test puts back the real value.
    EnvVar noHome("HOME", nullptr);
    fs::path p = DefaultPrefsFile();  // from the password database
    // The account's home folder differs between machines, so just the end of the path is checked.
    EXPECT_EQ(p.filename(), "prefs.sqlite");
    EXPECT_TRUE(p.string().ends_with(".local/share/tovak/prefs.sqlite")) << p;
  }
}

}  // namespace
