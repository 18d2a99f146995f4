#pragma once
// The desktop preference store: one SQLite database in the player's data folder.
//
// File format (version 1): a table
//   prefs(key TEXT NOT NULL PRIMARY KEY, kind INTEGER NOT NULL, value) WITHOUT ROWID
// with kind 0 = int (value INTEGER), 1 = float (value REAL; NULL for NaN), 2 = string
// (value TEXT), `PRAGMA application_id` = kApplicationId and `PRAGMA user_version` = 1.
// Journal mode WAL (DELETE where WAL is not possible), synchronous=FULL: a Save() that
// returned true survives a crash of the process or the machine.
//
// Opening loads every row into memory (the live truth); Save() writes only the changed
// keys, in one transaction. What the open does with a bad file:
// - not a database, corrupt (quick_check), or a foreign/wrong schema: the file (and its
//   -wal/-journal) is moved to `<file>.damaged-<UTC yyyyMMddTHHmmss>`, a warning is logged,
//   and the store starts fresh in a new file;
// - cannot be opened or created at all (no permission, locked, a newer format): an error
//   is logged, the file is left alone and a memory-only store stands in; its Save()
//   returns false;
// - readable but not writable (a read-only file or file system): a warning says so at
//   once, the file is left alone, and a memory-only store starts with the file's values;
//   its Save() returns false.
// A failed Save() (locked, disk full, I/O error) is logged, rolls back, and keeps every
// change pending for the next Save(). Nothing here throws or aborts.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/prefs/PrefStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

struct SqlitePrefsOptions {
  // How long a statement waits for a lock that another connection holds before it fails.
  int busyTimeoutMs = 1000;
};

std::unique_ptr<PrefStore> OpenSqlitePrefs(const std::filesystem::path& file, const SqlitePrefsOptions& options);

class SqlitePrefStore final : public PrefStore {
 public:
  static constexpr int kFormatVersion = 1;
  static constexpr std::int32_t kApplicationId = 0x54564B50;  // "TVKP"

  // See OpenSqlitePrefs: returns a SqlitePrefStore or a memory-only stand-in.
  static std::unique_ptr<PrefStore> Open(const std::filesystem::path& file, const SqlitePrefsOptions& options = {});

  ~SqlitePrefStore() override;
  std::string description() const override { return file_.string(); }
  const std::filesystem::path& file() const { return file_; }

 protected:
  bool Commit(const PrefChanges& pending) override;

 private:
  SqlitePrefStore(std::filesystem::path file, sqlite3* db);
  bool prepareStatements(std::string& error);
  bool fail(const char* what, int rc, std::size_t pending);

  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  sqlite3_stmt* deleteAll_ = nullptr;
};

}  // namespace engine
