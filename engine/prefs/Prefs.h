#pragma once
// The static facade game code calls: Prefs::GetInt("Gold", 0), Prefs::SetInt("Gold", 700).
// It forwards to the store bound for the running game on this thread (the host binds the
// SQLite store at start-up; tests bind a memory store). With nothing bound, reads return
// their defaults and writes are dropped with one warning line (per binding).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/prefs/PrefStore.h"

namespace engine {

class Prefs {
 public:
  // Binds `store` (not owned; may be null) for the calling thread.
  static void Bind(PrefStore* store);
  static PrefStore* bound();

  static std::int32_t GetInt(std::string_view key, std::int32_t def = 0);
  static float GetFloat(std::string_view key, float def = 0.0f);
  static std::string GetString(std::string_view key, std::string_view def = "");
  static void SetInt(std::string_view key, std::int32_t v);
  static void SetFloat(std::string_view key, float v);
  static void SetString(std::string_view key, std::string_view v);
  static bool HasKey(std::string_view key);
  static std::optional<PrefKind> KindOf(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();
  // False when nothing is bound or the store could not save.
  static bool Save();
  static bool dirty();
  static std::vector<PrefEntry> List();
};

// Binds a store for a scope and restores the previous binding after (tests, tools).
class ScopedPrefsBinding {
 public:
  explicit ScopedPrefsBinding(PrefStore* store) : previous_(Prefs::bound()) { Prefs::Bind(store); }
  ~ScopedPrefsBinding() { Prefs::Bind(previous_); }
  ScopedPrefsBinding(const ScopedPrefsBinding&) = delete;
  ScopedPrefsBinding& operator=(const ScopedPrefsBinding&) = delete;

 private:
  PrefStore* previous_;
};

}  // namespace engine
