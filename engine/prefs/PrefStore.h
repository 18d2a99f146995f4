#pragma once
// The persistent preference store: every piece of the player's progress is a key with an
// int, float or string value. PrefStore holds the live truth in memory (writes are visible
// to later reads at once) and tracks what changed since the last Save(); a backend writes
// those changes (MemoryPrefStore: nowhere, SqlitePrefStore: one SQLite transaction).
//
// Contract that callers rely on:
// - Three kinds: 32-bit signed int, 32-bit float, UTF-8 string. A key keeps one kind:
//   reading it as another kind returns the caller's default. Setting a key with another
//   kind replaces its value and kind.
// - Reading an absent key returns the default given by the call.
// - Save() commits everything pending atomically and returns true when it is on disk; on
//   failure the changes stay pending and the next Save() retries them. Dropping a store
//   without Save() drops its pending changes.
// - Keys are case-sensitive byte strings (any UTF-8, spaces welcome).
// A store is not thread-safe: use it from one thread (the game's main thread).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace engine {

enum class PrefKind { Int, Float, String };

// "int", "float" or "string": what `tovak prefs list` prints.
const char* PrefKindName(PrefKind kind);

// One key as listed. Only the member of `kind` is meaningful.
struct PrefEntry {
  std::string key;
  PrefKind kind = PrefKind::Int;
  std::int32_t i = 0;
  float f = 0;
  std::string s;
};

// The value of one key; the index of the alternative is its PrefKind.
using PrefValue = std::variant<std::int32_t, float, std::string>;

inline PrefKind PrefKindOf(const PrefValue& v) { return static_cast<PrefKind>(v.index()); }

// One pending change handed to a backend. `value` is null for a deleted key. Both point
// into the store and stay valid for the duration of the Commit call only.
struct PrefChange {
  std::string_view key;
  const PrefValue* value = nullptr;
};

// Everything that changed since the last successful Save(). When `clearAll` is set, every
// stored key goes first (DeleteAll), then `changes` apply.
struct PrefChanges {
  bool clearAll = false;
  std::vector<PrefChange> changes;
  bool empty() const { return !clearAll && changes.empty(); }
};

class PrefStore {
 public:
  PrefStore(const PrefStore&) = delete;
  PrefStore& operator=(const PrefStore&) = delete;
  virtual ~PrefStore();

  std::int32_t GetInt(std::string_view key, std::int32_t def = 0) const;
  float GetFloat(std::string_view key, float def = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view def = "") const;
  void SetInt(std::string_view key, std::int32_t v);
  void SetFloat(std::string_view key, float v);
  void SetString(std::string_view key, std::string_view v);
  bool HasKey(std::string_view key) const;
  std::optional<PrefKind> KindOf(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Flush: true when everything pending is on disk (or, for a memory store, accepted).
  // On failure the pending changes stay pending and are retried by the next Save().
  bool Save();
  // True while there are changes that no successful Save() has committed.
  bool dirty() const;
  // Every key, sorted by key (byte order).
  std::vector<PrefEntry> List() const;
  std::size_t size() const { return live_; }
  // "memory" or the file path (plus a note when the store is a fallback).
  virtual std::string description() const = 0;

 protected:
  PrefStore() = default;
  // Writes the pending changes; true on success. Called by Save(), also with an empty
  // change set (a backend that can never save returns false then too).
  virtual bool Commit(const PrefChanges& pending) = 0;
  // Puts a key into the starting state (what the backend already holds): not dirty.
  void LoadEntry(std::string key, PrefValue value);

 private:
  struct Slot {
    PrefValue value;
    bool present = true;  // false: a tombstone for a delete still to be written
    bool dirty = false;
  };
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept {
      return std::hash<std::string_view>{}(s);
    }
  };
  using Map = std::unordered_map<std::string, Slot, KeyHash, std::equal_to<>>;

  const Slot* find(std::string_view key) const;
  Slot& slotFor(std::string_view key);  // present afterwards; marked dirty
  void markDirty(Slot& slot);

  Map map_;
  std::size_t live_ = 0;        // present slots
  std::size_t dirtyCount_ = 0;  // dirty slots, tombstones included
  bool clearAll_ = false;
};

// A store that keeps everything in memory only; Save() succeeds. For tests and tools.
std::unique_ptr<PrefStore> OpenMemoryPrefs();

// Opens (creating parent folders and the schema) the SQLite store at `file`. A damaged file
// is moved aside to `<file>.damaged-<UTC yyyyMMddTHHmmss>` with a warning and the store
// starts fresh; a file that cannot be opened at all gives an error line and a memory-only
// store whose Save() returns false; a read-only file gives a warning line and such a store
// holding the file's values. Never throws. Options: see SqlitePrefStore.h.
std::unique_ptr<PrefStore> OpenSqlitePrefs(const std::filesystem::path& file);

// The prefs file: `<dataDirOverride>/prefs.sqlite` when given (`--data-dir`), else
// `$XDG_DATA_HOME/tovak/prefs.sqlite` (when set to an absolute path), else
// `$HOME/.local/share/tovak/prefs.sqlite` (HOME from the password database when unset).
std::filesystem::path DefaultPrefsFile(const std::filesystem::path& dataDirOverride = {});

}  // namespace engine
