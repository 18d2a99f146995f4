/*
 * Keeps preferences in a SQLite table, loading its rows into memory at open and writing each Save
 * as one transaction. Open runs an Opener, which opens and checks the file, sets it up, reads the
 * rows and reports a verdict. A good file becomes a store that takes over the connection; a
 * read-only one becomes a memory store filled with its rows. A damaged file is moved aside and the
 * opening tried once more, and other trouble ends in an empty memory store. Later reads are served
 * from memory, while Commit reuses statements prepared once.
 */
#include "engine/prefs/SqlitePrefStore.h"

#include <sqlite3.h>

#include <cmath>
#include <ctime>
#include <limits>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/MemoryPrefStore.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

// The kind column holds the index of the PrefValue alternative, so reordering the variant or
// PrefKind would misread existing files. The value column has no declared type and so converts
// nothing: an int stays an INTEGER and a float a REAL, which load() relies on to match kind and
// type.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs("
    "key TEXT NOT NULL PRIMARY KEY, "
    "kind INTEGER NOT NULL CHECK (kind BETWEEN 0 AND 2), "
    "value"
    ") WITHOUT ROWID";

// Owns a connection until released to the store.
struct Db {
  sqlite3* p = nullptr;
  Db() = default;
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;
  // Leaves the source null, so a connection is closed once even after its Attempt is moved out of
  // the Opener.
  Db(Db&& o) noexcept : p(std::exchange(o.p, nullptr)) {}
  ~Db() { close(); }
  void close() {
    if (p) sqlite3_close_v2(p);
    p = nullptr;
  }
  sqlite3* release() { return std::exchange(p, nullptr); }
};

struct Stmt {
  sqlite3_stmt* p = nullptr;
  Stmt() = default;
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  // Finalizing null does nothing, so a statement that failed to prepare needs no test.
  ~Stmt() { sqlite3_finalize(p); }
};

std::string sqliteError(sqlite3* db, int rc) {
  // The connection's message is more specific than the general text for the code, but it describes
  // the latest call. It has to be fetched before a ROLLBACK or another call replaces it.
  const char* msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  return Str(msg ? msg : "unknown error", " (sqlite code ", rc, ")");
}

// Codes that say the bytes of the file are wrong, as opposed to the file being
// unreachable (permissions, locks, I/O, memory).
bool isDamage(int rc) {
  // Extended codes keep the primary code in the low byte: SQLITE_CORRUPT_VTAB, 267, masks to 11,
  // which is SQLITE_CORRUPT.
  int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

// Damaged lets Open move the file away and start anew. Unusable leaves it in place, since a file
// that is merely locked or forbidden may still hold good progress.
enum class Verdict { Ok, Damaged, Unusable };

// The outcome of one try at opening. On trouble run() has closed db and emptied rows, so the
// caller goes by verdict and reason.
struct Attempt {
  Verdict verdict = Verdict::Ok;
  std::string reason;
  Db db;
  std::vector<std::pair<std::string, PrefValue>> rows;
  std::size_t badRows = 0;
  std::string firstBadKey;
  bool readOnly = false;  // opened, but SQLite could open it for reading only
};

// Opens `file`, checks it and reads every row. Sets verdict and reason on trouble.
class Opener {
 public:
  // Keeps references to both arguments, so they have to outlive the Opener.
  Opener(const fs::path& file, const SqlitePrefsOptions& options) : file_(file), options_(options) {}

  // Each step relies on the ones before it, and the first failure skips the rest. probe() comes
  // before configure() because switching the journal mode can write to the file, and a damaged or
  // foreign one must stay as it was found. probe() also sets fresh_, which createIfFresh() and
  // load() go by.
  Attempt run() {
    // A read-only file is only read: setting the journal mode or creating the schema would
    // have to write it.
    if (!open() || !probe() || (!a_.readOnly && (!configure() || !createIfFresh())) || !load()) {
      // Closed here, before Open may rename the file, so that no connection goes on working with
      // the moved one.
      a_.db.close();
      a_.rows.clear();
    } else {
      sqlite3_db_config(a_.db.p, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);  // good: checkpoint on close
    }
    // a_ is a member, so a plain return would try to copy it, and Db cannot be copied.
    return std::move(a_);
  }

 private:
  // Returns false so that a step can record the trouble and stop in a single return statement.
  bool failWith(Verdict v, std::string reason) {
    a_.verdict = v;
    a_.reason = std::move(reason);
    return false;
  }
  bool failRc(const char* what, int rc) {
    return failWith(isDamage(rc) ? Verdict::Damaged : Verdict::Unusable, Str(what, ": ", sqliteError(a_.db.p, rc)));
  }

  // Runs `sql` and hands each row to `row`; false (verdict set) on error.
  template <typename RowFn>
  bool query(const char* what, const char* sql, RowFn&& row) {
    // A row callback that returns false has to set the verdict itself, or run() would close the
    // connection and still report Ok.
    Stmt st;
    int rc = sqlite3_prepare_v2(a_.db.p, sql, -1, &st.p, nullptr);
    if (rc != SQLITE_OK) return failRc(what, rc);
    while ((rc = sqlite3_step(st.p)) == SQLITE_ROW)
      if (!row(st.p)) return false;
    if (rc != SQLITE_DONE) return failRc(what, rc);
    return true;
  }
  bool exec(const char* what, const char* sql) {
    // Runs a single statement, since query() ignores any text after the first one. The schema,
    // which takes several, goes through sqlite3_exec instead.
    return query(what, sql, [](sqlite3_stmt*) { return true; });
  }

  bool open() {
    // With CREATE a missing file opens as an empty database, which probe() then finds to be fresh.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXRESCODE;
    int rc = sqlite3_open_v2(file_.c_str(), &a_.db.p, flags, nullptr);
    // A failed open is Unusable whatever the code, so the file is not moved. SQLite usually hands
    // back a connection even then; it supplies the message and is closed by run().
    if (rc != SQLITE_OK) return failWith(Verdict::Unusable, Str("cannot open: ", sqliteError(a_.db.p, rc)));
    sqlite3_extended_result_codes(a_.db.p, 1);
    // Lets a statement wait this long for another connection's lock before it fails as busy.
    sqlite3_busy_timeout(a_.db.p, options_.busyTimeoutMs);
    // Until the file is known to be good, closing must not fold a WAL into it: a damaged
    // file is moved aside as it was found.
    sqlite3_db_config(a_.db.p, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // SQLite falls back to reading when the file cannot be opened for writing; Save() would
    // then fail at the end of the game, so it is found out here.
    a_.readOnly = sqlite3_db_readonly(a_.db.p, "main") == 1;
    // Stricter checks of b-tree cells while reading, so that damage shows up as an error.
    return exec("configure", "PRAGMA cell_size_check = ON") && exec("configure", "PRAGMA trusted_schema = OFF");
  }

  // Is this a database, intact, and ours?
  bool probe() {
    std::vector<std::string> tables;
    // Opening does not read the contents, so a file that is no database at all is found out only
    // by a statement that reads it, such as this one.
    if (!query("reading the schema", "SELECT type, name FROM sqlite_schema", [&](sqlite3_stmt* st) {
          objects_++;
          auto type = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
          auto name = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
          if (type && name && std::string_view(type) == "table") tables.emplace_back(name);
          return true;
        }))
      return false;

    std::string check;
    // An intact file gives the single row "ok"; the 1 stops the check at the first problem.
    // quick_check does not compare indexes with their tables, which makes it faster than
    // integrity_check.
    if (!query("checking integrity", "PRAGMA quick_check(1)", [&](sqlite3_stmt* st) {
          auto text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
          check = text ? text : "";
          return true;
        }))
      return false;
    if (check != "ok") {
      // Puts a message of several lines on one line for the log.
      for (std::size_t at; (at = check.find('\n')) != std::string::npos;) check.replace(at, 1, " / ");
      return failWith(Verdict::Damaged, Str("corrupt: ", check));
    }

    std::int64_t appId = 0, version = 0;
    if (!query("reading the header", "PRAGMA application_id", [&](sqlite3_stmt* st) {
          appId = sqlite3_column_int64(st, 0);
          return true;
        }) ||
        !query("reading the header", "PRAGMA user_version", [&](sqlite3_stmt* st) {
          version = sqlite3_column_int64(st, 0);
          return true;
        }))
      return false;
    // 0 is what SQLite reports when no id was ever set, so such a file is judged by its tables
    // below.
    if (appId != 0 && appId != SqlitePrefStore::kApplicationId)
      return failWith(Verdict::Damaged, Str("wrong schema: not a Tovak prefs file (application_id ", appId, ")"));
    // Unusable rather than Damaged, so that an older build does not move a newer build's file
    // aside. Lower versions go on to the checks below.
    if (version > SqlitePrefStore::kFormatVersion)
      return failWith(Verdict::Unusable, Str("written in a newer format (version ", version, "); left untouched"));

    // objects_ counts indexes, views and triggers as well as tables, so a foreign database that
    // holds just a view is not taken for a fresh one and given our table.
    fresh_ = objects_ == 0;
    if (fresh_) return true;
    bool hasPrefs = false;
    for (const auto& t : tables) hasPrefs = hasPrefs || t == "prefs";
    if (!hasPrefs) return failWith(Verdict::Damaged, "wrong schema: no prefs table");

    // Columns must be exactly (key TEXT pk, kind INTEGER, value).
    struct Col {
      std::string name, type;
      int pk;
    };
    std::vector<Col> cols;
    if (!query("reading the schema", "PRAGMA table_info(prefs)", [&](sqlite3_stmt* st) {
          auto name = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
          auto type = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
          // Columns 1, 2 and 5 of table_info are the name, the declared type and the place in the
          // primary key, which counts from 1 and is 0 for a column outside it.
          cols.push_back({name ? name : "", type ? type : "", sqlite3_column_int(st, 5)});
          return true;
        }))
      return false;
    // The size is tested first, so the indexing that follows stays within cols.
    bool good = cols.size() == 3 && cols[0].name == "key" && cols[0].type == "TEXT" && cols[0].pk == 1 &&
                cols[1].name == "kind" && cols[1].type == "INTEGER" && cols[1].pk == 0 && cols[2].name == "value" &&
                cols[2].type.empty() && cols[2].pk == 0;
    if (!good) {
      std::string got;
      for (const auto& c : cols) got += (got.empty() ? "" : ", ") + c.name + (c.type.empty() ? "" : " " + c.type);
      return failWith(Verdict::Damaged, Str("wrong schema: prefs(", got, ")"));
    }
    return true;
  }

  // Crash-safe journal and full syncs. Per connection, so done on every open.
  bool configure() {
    std::string mode;
    auto readMode = [&](sqlite3_stmt* st) {
      auto text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      mode = text ? text : "";
      return true;
    };
    if (!query("setting the journal mode", "PRAGMA journal_mode = WAL", readMode)) return false;
    if (mode != "wal") {
      // WAL needs shared memory beside the file; some file systems refuse it.
      if (!query("setting the journal mode", "PRAGMA journal_mode = DELETE", readMode)) return false;
      // Other modes are refused: with the journal off or in memory, a crash during a save could
      // ruin the file.
      if (mode != "delete") return failWith(Verdict::Unusable, Str("journal mode stays '", mode, "'"));
      Log::Info(Str("prefs: ", file_.string(), ": WAL not available, using a rollback journal"));
    }
    // In WAL mode FULL syncs the log at each commit; with NORMAL a power cut could undo the last
    // saves although Save() had returned true.
    return exec("configure", "PRAGMA synchronous = FULL");
  }

  bool createIfFresh() {
    if (!fresh_) return true;
    // A single transaction, so a crash leaves either an empty file or one with the table and both
    // header numbers. IF NOT EXISTS lets this pass when another process created the table after
    // probe() looked.
    std::string create = Str("BEGIN IMMEDIATE; ", kCreateTable, "; PRAGMA application_id = ",
                             SqlitePrefStore::kApplicationId, "; PRAGMA user_version = ",
                             SqlitePrefStore::kFormatVersion, "; COMMIT;");
    char* err = nullptr;
    int rc = sqlite3_exec(a_.db.p, create.c_str(), nullptr, nullptr, &err);
    if (err) sqlite3_free(err);
    if (rc != SQLITE_OK) {
      std::string why = sqliteError(a_.db.p, rc);
      // Some errors make SQLite roll back by itself. Autocommit is on again then, and there is
      // nothing left to undo.
      if (!sqlite3_get_autocommit(a_.db.p)) sqlite3_exec(a_.db.p, "ROLLBACK", nullptr, nullptr, nullptr);
      return failWith(isDamage(rc) ? Verdict::Damaged : Verdict::Unusable, Str("creating the schema: ", why));
    }
    return true;
  }

  bool load() {
    if (fresh_) return true;  // nothing to read (and no table yet when the file is read-only)
    return query("reading the entries", "SELECT key, kind, value FROM prefs", [&](sqlite3_stmt* st) {
      auto keyText = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      // The length is asked for after the text, so it counts the bytes of the UTF-8 form. Passing
      // it along keeps a key with a zero byte inside whole.
      std::string key(keyText ? keyText : "", static_cast<std::size_t>(sqlite3_column_bytes(st, 0)));
      std::int64_t kind = sqlite3_column_int64(st, 1);
      int type = sqlite3_column_type(st, 2);
      // Stays empty when kind and stored type do not fit together. Such a row is counted and
      // skipped, and the rest still loads.
      std::optional<PrefValue> value;
      if (kind == 0 && type == SQLITE_INTEGER) {
        // Read as 64 bits because SQLite integers can be that wide: 3000000000 is skipped as a bad
        // row instead of wrapping to a negative int.
        std::int64_t v = sqlite3_column_int64(st, 2);
        if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max())
          value = static_cast<std::int32_t>(v);
      } else if (kind == 1 && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
        // An INTEGER is accepted for a float as well, so a stored 2 loads as 2.0.
        value = static_cast<float>(sqlite3_column_double(st, 2));
      } else if (kind == 1 && type == SQLITE_NULL) {
        value = std::numeric_limits<float>::quiet_NaN();  // SQLite keeps NaN as NULL
      } else if (kind == 2 && type == SQLITE_TEXT) {
        auto text = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
        value = std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(st, 2)));
      }
      if (value) {
        a_.rows.emplace_back(std::move(key), std::move(*value));
      } else {
        // The row itself stays in the file until a Save writes the same key or clears the table.
        if (a_.badRows++ == 0) a_.firstBadKey = key;
      }
      return true;
    });
  }

  const fs::path& file_;
  const SqlitePrefsOptions& options_;
  Attempt a_;
  int objects_ = 0;
  bool fresh_ = false;
};

std::string utcStamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  // Resolves to one second, so two moves within the same second get the same stamp; moveAside then
  // adds a number.
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%S", &tm);
  return buf;
}

fs::path withSuffix(const fs::path& p, std::string_view suffix) {
  fs::path out = p;
  // += extends the file name, where / would add a path component: prefs.sqlite becomes
  // prefs.sqlite-wal, the name SQLite itself uses for the log.
  out += std::string(suffix);
  return out;
}

// Moves the damaged file and its journals to `<file>.damaged-<stamp>[-n]`. The -shm index is
// only a cache and is removed. A journal that stayed behind would be replayed into the new
// file, so failing to move or remove one is a failure.
bool moveAside(const fs::path& file, fs::path& target, std::string& error) {
  std::error_code ec;
  std::string stamp = utcStamp();
  target = withSuffix(file, ".damaged-" + stamp);
  // The -wal name is tested too, so that a log kept from an earlier move is not overwritten. The
  // first alternative ends in -2 and the last one tried in -1000.
  for (int n = 2; fs::exists(target, ec) || fs::exists(withSuffix(target, "-wal"), ec); ++n) {
    if (n > 1000) {
      error = "no free name to move it to";
      return false;
    }
    target = withSuffix(file, Str(".damaged-", stamp, "-", n));
  }
  // A missing main file is no error here, as its journals still have to go.
  if (fs::exists(file, ec)) {
    fs::rename(file, target, ec);
    if (ec) {
      error = Str("cannot rename it to ", target.string(), ": ", ec.message());
      return false;
    }
  }
  for (const char* side : {"-wal", "-journal"}) {
    fs::path from = withSuffix(file, side);
    if (!fs::exists(from, ec)) continue;
    if (fs::file_size(from, ec) == 0 && !ec && fs::remove(from, ec)) continue;  // nothing in it
    // The journal keeps its suffix behind the new name, so SQLite still finds it when the moved
    // file is opened.
    fs::rename(from, withSuffix(target, side), ec);
    // Removing comes second because it loses what the journal held.
    if (ec && !fs::remove(from, ec)) {
      error = Str("cannot move or remove ", from.string(), ": ", ec.message());
      return false;
    }
  }
  fs::remove(withSuffix(file, "-shm"), ec);
  return true;
}

}  // namespace

std::unique_ptr<PrefStore> OpenSqlitePrefs(const fs::path& file) { return SqlitePrefStore::Open(file, {}); }

std::unique_ptr<PrefStore> OpenSqlitePrefs(const fs::path& file, const SqlitePrefsOptions& options) {
  return SqlitePrefStore::Open(file, options);
}

// Each path returns a store, never null. A caller learns from Save() or description() that nothing
// will be kept.
std::unique_ptr<PrefStore> SqlitePrefStore::Open(const fs::path& file, const SqlitePrefsOptions& options) {
  auto unsaved = [&](std::string why) {
    Log::Error(Str("prefs: cannot use ", file.string(), ": ", why, "; playing without saving"));
    return MemoryPrefStore::Unsaved(Str("could not open ", file.string()));
  };
  auto warnBadRows = [&](const Attempt& a) {
    if (a.badRows > 0)
      Log::Warning(Str("prefs: ", file.string(), ": skipped ", a.badRows, " unreadable entr",
                       a.badRows == 1 ? "y" : "ies", " (first key '", a.firstBadKey, "')"));
  };
  if (file.empty()) return unsaved("no file name");

  std::error_code ec;
  if (file.has_parent_path()) {
    fs::create_directories(file.parent_path(), ec);
    if (ec) return unsaved(Str("cannot create the folder ", file.parent_path().string(), ": ", ec.message()));
  }

  // Runs at most twice. After damage on try 0 the file is moved away, so try 1 normally creates a
  // fresh one; damage on try 1 gives up, or the moves could go on without end.
  for (int attempt = 0;; ++attempt) {
    Attempt a = Opener(file, options).run();
    if (a.verdict == Verdict::Ok && a.readOnly) {
      // Played from memory with what the file holds, like a folder that cannot be written.
      Log::Warning(Str("prefs: ", file.string(), " is read-only; playing with its values, but nothing will be saved"));
      auto store = MemoryPrefStore::Unsaved(Str(file.string(), " is read-only"));
      for (auto& [key, value] : a.rows) store->Preload(std::move(key), std::move(value));
      warnBadRows(a);
      return store;
    }
    if (a.verdict == Verdict::Ok) {
      // From here the store owns the connection, and its destructor closes it even when preparing
      // a statement fails.
      std::unique_ptr<SqlitePrefStore> store(new SqlitePrefStore(file, a.db.release()));
      std::string error;
      if (!store->prepareStatements(error)) return unsaved(error);
      // LoadEntry instead of a setter, so that rows already on disk are not written back by the
      // next Save().
      for (auto& [key, value] : a.rows) store->LoadEntry(std::move(key), std::move(value));
      warnBadRows(a);
      return store;
    }
    if (a.verdict == Verdict::Unusable || attempt > 0) return unsaved(a.reason);

    fs::path target;
    std::string error;
    if (!moveAside(file, target, error))
      return unsaved(Str("the file is damaged (", a.reason, ") and ", error));
    Log::Warning(Str("prefs: ", file.string(), " is damaged (", a.reason, "); moved it aside to ", target.string(),
                     " and starting fresh"));
  }
}

SqlitePrefStore::SqlitePrefStore(fs::path file, sqlite3* db) : file_(std::move(file)), db_(db) {}

SqlitePrefStore::~SqlitePrefStore() {
  // Statements go first: while one is left, sqlite3_close_v2 keeps the connection alive and the
  // checkpoint is put off.
  for (sqlite3_stmt* st : {begin_, commit_, upsert_, delete_, deleteAll_}) sqlite3_finalize(st);
  sqlite3_close_v2(db_);  // checkpoints the WAL into the file when last
}

bool SqlitePrefStore::prepareStatements(std::string& error) {
  // The upsert changes an existing row in place; excluded stands for the row that could not be
  // inserted because its key was taken.
  const std::pair<sqlite3_stmt**, const char*> list[] = {
      {&begin_, "BEGIN IMMEDIATE"},
      {&commit_, "COMMIT"},
      {&upsert_, "INSERT INTO prefs(key, kind, value) VALUES (?1, ?2, ?3) "
                  "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value"},
      {&delete_, "DELETE FROM prefs WHERE key = ?1"},
      {&deleteAll_, "DELETE FROM prefs"},
  };
  for (auto [slot, sql] : list) {
    // PERSISTENT tells SQLite that the statement will be kept for a long time. Those prepared
    // before a failure are left to the destructor.
    int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, slot, nullptr);
    if (rc != SQLITE_OK) {
      error = Str("preparing '", sql, "': ", sqliteError(db_, rc));
      return false;
    }
  }
  return true;
}

// Ends a failed Commit. The rollback returns the file to its state before the save, and the false
// result makes PrefStore keep its dirty marks, so the next Save() writes the whole set again.
bool SqlitePrefStore::fail(const char* what, int rc, std::size_t pending) {
  std::string why = sqliteError(db_, rc);
  if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  Log::Error(Str("prefs: saving ", file_.string(), " failed while ", what, ": ", why, "; ", pending,
                 " change(s) kept for the next save"));
  return false;
}

namespace {
// Steps a prepared statement to completion and resets it for the next use.
int runOnce(sqlite3_stmt* st) {
  int rc = sqlite3_step(st);
  // Needed after a failure too, so that the next Save() can use the statement. Clearing the
  // bindings drops the pointers into the store that SQLITE_STATIC left behind.
  sqlite3_reset(st);
  sqlite3_clear_bindings(st);
  // A returned row counts as success, so callers have SQLITE_DONE alone to compare with.
  return rc == SQLITE_ROW ? SQLITE_DONE : rc;
}

void bindKey(sqlite3_stmt* st, std::string_view key) {
  // The key outlives the step; an empty key must bind as '' (not NULL).
  sqlite3_bind_text64(st, 1, key.empty() ? "" : key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
}
}  // namespace

bool SqlitePrefStore::Commit(const PrefChanges& pending) {
  // Leaves before BEGIN, so a Save with nothing to write takes no lock.
  if (pending.empty()) return true;
  std::size_t count = pending.changes.size() + (pending.clearAll ? 1 : 0);
  // BEGIN IMMEDIATE asks for the write lock at once, so a file locked by another writer fails
  // here, before any change is made.
  int rc = runOnce(begin_);
  if (rc != SQLITE_DONE) return fail("starting the transaction", rc, count);
  // Has to come before the changes: after DeleteAll and then SetInt, clearing the table last would
  // wipe the new value.
  if (pending.clearAll && (rc = runOnce(deleteAll_)) != SQLITE_DONE) return fail("deleting all keys", rc, count);
  for (const PrefChange& change : pending.changes) {
    if (!change.value) {
      // A key set and deleted between two saves was never in the file; deleting it then changes no
      // row and still ends in SQLITE_DONE.
      bindKey(delete_, change.key);
      if ((rc = runOnce(delete_)) != SQLITE_DONE) return fail("deleting a key", rc, count);
      continue;
    }
    bindKey(upsert_, change.key);
    const PrefValue& v = *change.value;
    // Writes the number that load() matches on: 0 for int, 1 for float, 2 for string.
    sqlite3_bind_int(upsert_, 2, static_cast<int>(v.index()));
    switch (PrefKindOf(v)) {
      case PrefKind::Int: sqlite3_bind_int(upsert_, 3, std::get<std::int32_t>(v)); break;
      case PrefKind::Float: {
        // A double holds any finite float exactly, so the cast back in load() gives the same
        // value.
        float f = std::get<float>(v);
        if (std::isnan(f))
          sqlite3_bind_null(upsert_, 3);  // SQLite would store NaN as NULL anyway
        else
          sqlite3_bind_double(upsert_, 3, static_cast<double>(f));
        break;
      }
      case PrefKind::String: {
        const std::string& s = std::get<std::string>(v);
        // The string lives in the store's map until the step is over, so SQLite need not copy it.
        // c_str() is not null even for an empty string, which is therefore stored as text and not
        // as NULL.
        sqlite3_bind_text64(upsert_, 3, s.c_str(), s.size(), SQLITE_STATIC, SQLITE_UTF8);
        break;
      }
    }
    if ((rc = runOnce(upsert_)) != SQLITE_DONE) return fail("writing a key", rc, count);
  }
  // COMMIT can fail as well, for instance on a full disk; fail() then rolls back if the
  // transaction is still open.
  if ((rc = runOnce(commit_)) != SQLITE_DONE) return fail("committing", rc, count);
  return true;
}

}  // namespace engine
