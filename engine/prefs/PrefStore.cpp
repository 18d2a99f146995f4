/*
 * Holds the preferences in a hash map of slots and hands a backend only the slots touched since
 * the last successful commit. Setters go through slotFor, which creates or revives the slot and
 * marks it dirty; a delete leaves a tombstone so that the backend learns of it. Save collects the
 * dirty slots, passes them to Commit and clears the marks only once that succeeds. live_ and
 * dirtyCount_ have to move together with the slot flags, because size(), dirty() and Save rely on
 * them without a scan.
 */
#include "engine/prefs/PrefStore.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace engine {

const char* PrefKindName(PrefKind kind) {
  switch (kind) {
    case PrefKind::Int: return "int";
    case PrefKind::Float: return "float";
    case PrefKind::String: return "string";
  }
  return "?";
}

PrefStore::~PrefStore() = default;

// Treats a tombstone as absent, so a deleted key reads like one never set while its delete waits
// for Save().
const PrefStore::Slot* PrefStore::find(std::string_view key) const {
  auto it = map_.find(key);  // heterogeneous: no allocation
  if (it == map_.end() || !it->second.present) return nullptr;
  return &it->second;
}

void PrefStore::markDirty(Slot& slot) {
  // Counts a slot once however often it is written: three SetInt calls on one clean key raise
  // dirtyCount_ by 1.
  if (!slot.dirty) {
    slot.dirty = true;
    ++dirtyCount_;
  }
}

PrefStore::Slot& PrefStore::slotFor(std::string_view key) {
  auto it = map_.find(key);
  // Created as neither present nor dirty, so that the steps below count it just like a revived
  // key.
  if (it == map_.end()) it = map_.emplace(std::string(key), Slot{PrefValue{}, false, false}).first;
  Slot& slot = it->second;
  if (!slot.present) {  // new key, or one deleted since the last Save()
    slot.present = true;
    ++live_;
  }
  markDirty(slot);
  return slot;
}

std::int32_t PrefStore::GetInt(std::string_view key, std::int32_t def) const {
  const Slot* slot = find(key);
  if (!slot) return def;
  const auto* v = std::get_if<std::int32_t>(&slot->value);
  return v ? *v : def;
}

float PrefStore::GetFloat(std::string_view key, float def) const {
  const Slot* slot = find(key);
  if (!slot) return def;
  const auto* v = std::get_if<float>(&slot->value);
  return v ? *v : def;
}

std::string PrefStore::GetString(std::string_view key, std::string_view def) const {
  const Slot* slot = find(key);
  if (!slot) return std::string(def);
  const auto* v = std::get_if<std::string>(&slot->value);
  return v ? *v : std::string(def);
}

// Assigning to the variant replaces the kind along with the value. The slot turns dirty even when
// the value is the same as before.
void PrefStore::SetInt(std::string_view key, std::int32_t v) { slotFor(key).value = v; }

void PrefStore::SetFloat(std::string_view key, float v) { slotFor(key).value = v; }

void PrefStore::SetString(std::string_view key, std::string_view v) {
  Slot& slot = slotFor(key);
  if (auto* s = std::get_if<std::string>(&slot.value))
    s->assign(v.data(), v.size());  // reuses the buffer
  else
    slot.value = std::string(v);
}

bool PrefStore::HasKey(std::string_view key) const { return find(key) != nullptr; }

std::optional<PrefKind> PrefStore::KindOf(std::string_view key) const {
  const Slot* slot = find(key);
  if (!slot) return std::nullopt;
  return PrefKindOf(slot->value);
}

void PrefStore::DeleteKey(std::string_view key) {
  auto it = map_.find(key);
  // A repeated delete stops here too, or live_ would drop twice for one key.
  if (it == map_.end() || !it->second.present) return;  // the map mirrors the backend
  Slot& slot = it->second;
  slot.present = false;
  slot.value = std::int32_t{0};  // free a string's memory
  --live_;
  markDirty(slot);
}

void PrefStore::DeleteAll() {
  // No tombstones are needed, since clearAll_ makes the backend drop its stored keys first; keys
  // set afterwards are ordinary changes on top.
  map_.clear();
  live_ = 0;
  dirtyCount_ = 0;
  clearAll_ = true;
}

bool PrefStore::dirty() const { return clearAll_ || dirtyCount_ > 0; }

bool PrefStore::Save() {
  PrefChanges pending;
  pending.clearAll = clearAll_;
  pending.changes.reserve(dirtyCount_);
  if (dirtyCount_ > 0) {
    for (const auto& [key, slot] : map_)
      if (slot.dirty) pending.changes.push_back({key, slot.present ? &slot.value : nullptr});
    // Key order: deterministic, and a B-tree takes sorted inserts far faster.
    std::sort(pending.changes.begin(), pending.changes.end(),
              [](const PrefChange& a, const PrefChange& b) { return a.key < b.key; });
  }
  if (!Commit(pending)) return false;  // everything stays pending for the next Save()
  clearAll_ = false;
  if (dirtyCount_ > 0) {
    // Tombstones can go now that the backend has dropped their keys. Each of them is dirty, so
    // with dirtyCount_ at 0 there is none to look for.
    for (auto it = map_.begin(); it != map_.end();) {
      if (!it->second.present) {
        it = map_.erase(it);
        continue;
      }
      it->second.dirty = false;
      ++it;
    }
    dirtyCount_ = 0;
  }
  return true;
}

std::vector<PrefEntry> PrefStore::List() const {
  std::vector<PrefEntry> out;
  out.reserve(live_);
  for (const auto& [key, slot] : map_) {
    if (!slot.present) continue;
    PrefEntry e;
    e.key = key;
    e.kind = PrefKindOf(slot.value);
    switch (e.kind) {
      case PrefKind::Int: e.i = std::get<std::int32_t>(slot.value); break;
      case PrefKind::Float: e.f = std::get<float>(slot.value); break;
      case PrefKind::String: e.s = std::get<std::string>(slot.value); break;
    }
    out.push_back(std::move(e));
  }
  std::sort(out.begin(), out.end(), [](const PrefEntry& a, const PrefEntry& b) { return a.key < b.key; });
  return out;
}

void PrefStore::LoadEntry(std::string key, PrefValue value) {
  // Has to run before any Set or Delete: replacing a dirty slot would clear its flag without
  // lowering dirtyCount_. A key loaded twice keeps the last value and counts once.
  bool inserted = map_.insert_or_assign(std::move(key), Slot{std::move(value), true, false}).second;
  if (inserted) ++live_;
}

namespace {
std::filesystem::path homeDir() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf returns -1 when it has no size to suggest, hence the fixed one.
  std::vector<char> buf(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd pw{};
  passwd* found = nullptr;
  // found stays null without an error code when the user has no entry. pw_dir points into buf, so
  // the path is built before buf goes away.
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir)
    return found->pw_dir;
  return {};
}
}  // namespace

std::filesystem::path DefaultPrefsFile(const std::filesystem::path& dataDirOverride) {
  constexpr const char* kFile = "prefs.sqlite";
  if (!dataDirOverride.empty()) return dataDirOverride / kFile;
  // The XDG spec says to ignore a relative XDG_DATA_HOME.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && std::filesystem::path(xdg).is_absolute())
    return std::filesystem::path(xdg) / "tovak" / kFile;
  std::filesystem::path home = homeDir();
  if (home.empty()) home = ".";  // last resort: the working folder
  return home / ".local" / "share" / "tovak" / kFile;
}

}  // namespace engine
