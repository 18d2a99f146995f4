/*
 * Forwards static calls to a store pointer that each thread holds for itself, so a binding made on
 * one thread is not seen on another. Reads and queries test the pointer and quietly fall back to
 * defaults or empty results; writes, deletes and Save go through forWrite, which logs the first
 * call dropped since the last Bind. The pointer does not own the store, which has to outlive its
 * binding.
 */
#include "engine/prefs/Prefs.h"

#include "engine/core/Log.h"

namespace engine {
namespace {
thread_local PrefStore* tBound = nullptr;
thread_local bool tWarned = false;

// The store for a write, or null after warning (once per binding) that it is dropped.
PrefStore* forWrite(const char* what, std::string_view key) {
  if (tBound) return tBound;
  if (!tWarned) {
    tWarned = true;
    Log::Warning(Str("prefs: no store bound; ", what, "('", key, "') and later writes are dropped"));
  }
  return nullptr;
}
}  // namespace

void Prefs::Bind(PrefStore* store) {
  tBound = store;
  // Cleared even when store is null, so each unbound stretch gets its own warning.
  tWarned = false;
}

PrefStore* Prefs::bound() { return tBound; }

std::int32_t Prefs::GetInt(std::string_view key, std::int32_t def) { return tBound ? tBound->GetInt(key, def) : def; }

float Prefs::GetFloat(std::string_view key, float def) { return tBound ? tBound->GetFloat(key, def) : def; }

std::string Prefs::GetString(std::string_view key, std::string_view def) {
  return tBound ? tBound->GetString(key, def) : std::string(def);
}

void Prefs::SetInt(std::string_view key, std::int32_t v) {
  if (PrefStore* s = forWrite("SetInt", key)) s->SetInt(key, v);
}

void Prefs::SetFloat(std::string_view key, float v) {
  if (PrefStore* s = forWrite("SetFloat", key)) s->SetFloat(key, v);
}

void Prefs::SetString(std::string_view key, std::string_view v) {
  if (PrefStore* s = forWrite("SetString", key)) s->SetString(key, v);
}

bool Prefs::HasKey(std::string_view key) { return tBound && tBound->HasKey(key); }

std::optional<PrefKind> Prefs::KindOf(std::string_view key) {
  return tBound ? tBound->KindOf(key) : std::nullopt;
}

void Prefs::DeleteKey(std::string_view key) {
  if (PrefStore* s = forWrite("DeleteKey", key)) s->DeleteKey(key);
}

void Prefs::DeleteAll() {
  if (PrefStore* s = forWrite("DeleteAll", "")) s->DeleteAll();
}

bool Prefs::Save() {
  // Save counts as a write: without a store it can use up the one warning, and the false result
  // keeps a caller from taking progress for saved.
  PrefStore* s = forWrite("Save", "");
  return s && s->Save();
}

bool Prefs::dirty() { return tBound && tBound->dirty(); }

std::vector<PrefEntry> Prefs::List() { return tBound ? tBound->List() : std::vector<PrefEntry>{}; }

}  // namespace engine
