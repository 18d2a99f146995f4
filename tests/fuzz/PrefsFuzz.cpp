// The saved data. Text input is lines of KEY=VALUE as the tools take them (`--set-pref`,
// `prefs set`, with the kind named or not): each value is parsed, stored, saved to the
// SQLite file and read back, and what comes back must be exactly what the same writes
// leave in a memory store. Input that starts like an SQLite file is opened as the saved
// data itself: a damaged or foreign file is moved aside or read, never a crash.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/prefs/PrefStore.h"
#include "engine/prefs/PrefText.h"
#include "engine/prefs/SqlitePrefStore.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {
namespace fs = std::filesystem;

fs::path Folder() {
  fs::path dir = fuzz::Scratch("prefs");
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) fs::remove_all(e.path(), ec);
  return dir;
}

bool Same(const std::vector<engine::PrefEntry>& a, const std::vector<engine::PrefEntry>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].key != b[i].key || a[i].kind != b[i].kind) return false;
    switch (a[i].kind) {
      case engine::PrefKind::Int:
        if (a[i].i != b[i].i) return false;
        break;
      case engine::PrefKind::Float:  // bit for bit: NaN and -0 included
        if (std::memcmp(&a[i].f, &b[i].f, sizeof(float)) != 0) return false;
        break;
      case engine::PrefKind::String:
        if (a[i].s != b[i].s) return false;
        break;
    }
  }
  return true;
}

void OpenSavedFile(std::string_view bytes) {
  const fs::path file = Folder() / "prefs.db";
  {
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::unique_ptr<engine::PrefStore> store = engine::SqlitePrefStore::Open(file);
  for (const engine::PrefEntry& e : store->List()) (void)store->GetString(e.key);
  store->SetInt("Gold", 5);
  store->Save();
}

void SaveAndReadBack(std::string_view text) {
  const fs::path file = Folder() / "prefs.db";
  std::unique_ptr<engine::PrefStore> model = engine::OpenMemoryPrefs();
  {
    std::unique_ptr<engine::PrefStore> saved = engine::SqlitePrefStore::Open(file);
    int line = 0;
    while (!text.empty()) {
      const std::size_t nl = text.find('\n');
      const std::string_view assignment = text.substr(0, nl);
      text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
      std::string key, value;
      if (!engine::SplitPrefAssignment(assignment, key, value)) continue;
      // Every fourth line names no kind; the others name int, float or string.
      std::optional<engine::PrefKind> kind;
      if (line % 4 != 0) kind = static_cast<engine::PrefKind>(line % 4 - 1);
      ++line;
      engine::PrefTextResult r = engine::ParsePrefValueFor(*model, key, value, kind);
      if (!r) continue;
      engine::SetPrefValue(*model, key, *r.value);
      engine::SetPrefValue(*saved, key, *r.value);
    }
    if (!saved->Save()) return;  // a full disk is not the fault looked for
  }
  std::unique_ptr<engine::PrefStore> reopened = engine::SqlitePrefStore::Open(file);
  if (!Same(reopened->List(), model->List())) std::abort();  // saved data came back changed
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Quiet();
  const std::string_view text = fuzz::Text(data, size);
  static constexpr std::string_view kSqliteHeader{"SQLite format 3\0", 16};
  if (text.starts_with(kSqliteHeader)) OpenSavedFile(text);
  else SaveAndReadBack(text);
  return 0;
}
