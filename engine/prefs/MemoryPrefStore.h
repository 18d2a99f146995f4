#pragma once
// A preference store that lives in memory only: what tests use, and what the game falls
// back to when its prefs file cannot be opened or written (then Save() always fails, so the
// game knows nothing is kept).
#include <memory>
#include <string>
#include <utility>

#include "engine/prefs/PrefStore.h"

namespace engine {

class MemoryPrefStore : public PrefStore {
 public:
  // A plain memory store: Save() accepts everything and returns true.
  MemoryPrefStore() = default;
  // A stand-in for a store that could not be opened; `reason` says why. Save() returns
  // false (the first failure is logged as a warning) and the changes stay pending.
  static std::unique_ptr<MemoryPrefStore> Unsaved(std::string reason);

  // Puts a key in as already held (not a pending change): what a stand-in starts with when
  // the file could be read but not written.
  void Preload(std::string key, PrefValue value) { LoadEntry(std::move(key), std::move(value)); }

  std::string description() const override;
  bool saves() const { return unsavedReason_.empty(); }

 protected:
  bool Commit(const PrefChanges& pending) override;

 private:
  std::string unsavedReason_;
  bool warned_ = false;
};

}  // namespace engine
