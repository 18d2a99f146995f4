/*
 * Keeps preferences in memory and lets one string, the reason for not saving, decide whether
 * Commit accepts each change set or refuses it with one warning per store.
 */
#include "engine/prefs/MemoryPrefStore.h"

#include "engine/core/Log.h"

namespace engine {

std::unique_ptr<MemoryPrefStore> MemoryPrefStore::Unsaved(std::string reason) {
  auto store = std::make_unique<MemoryPrefStore>();
  // An empty reason would make saves() true, so it gets a placeholder.
  store->unsavedReason_ = reason.empty() ? std::string("no backing file") : std::move(reason);
  return store;
}

std::string MemoryPrefStore::description() const {
  if (saves()) return "memory";
  return "memory (not saved: " + unsavedReason_ + ")";
}

bool MemoryPrefStore::Commit(const PrefChanges&) {
  if (saves()) return true;
  if (!warned_) {
    warned_ = true;
    Log::Warning(Str("prefs: not saved, the store is memory-only (", unsavedReason_, ")"));
  }
  return false;
}

std::unique_ptr<PrefStore> OpenMemoryPrefs() { return std::make_unique<MemoryPrefStore>(); }

}  // namespace engine
