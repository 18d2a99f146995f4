// Preference store costs. Budget: a batch of 10 000 SetInt on distinct keys plus one Save()
// to a SQLite file ≤ 50 ms: the Time column of BM_SqliteSetIntBatchAndSave/10000 (ms per
// batch). Also the cost of a GetInt.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"

namespace {
namespace fs = std::filesystem;

class BenchDir {
 public:
  BenchDir() {
    std::string tmpl = (fs::temp_directory_path() / "tovak-prefs-bench-XXXXXX").string();
    if (mkdtemp(tmpl.data())) path_ = tmpl;
  }
  ~BenchDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  fs::path file() const { return path_ / "prefs.sqlite"; }

 private:
  fs::path path_;
};

std::vector<std::string> Keys(int n) {
  std::vector<std::string> keys;
  keys.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) keys.push_back("Level " + std::to_string(i) + " best score");
  return keys;
}

// Each iteration: 10 000 SetInt on distinct keys (new keys, then updates of all of them),
// and one Save() of them all in one transaction with synchronous=FULL.
void BM_SqliteSetIntBatchAndSave(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<std::string> keys = Keys(n);
  BenchDir dir;
  auto store = engine::OpenSqlitePrefs(dir.file());
  std::int32_t round = 0;
  for (auto _ : state) {
    ++round;
    for (int i = 0; i < n; ++i) store->SetInt(keys[static_cast<std::size_t>(i)], i + round);
    if (!store->Save()) state.SkipWithError("Save() failed");
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SqliteSetIntBatchAndSave)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first save of 10 000 new keys into an empty file.
void BM_SqliteFirstSaveOfNewKeys(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<std::string> keys = Keys(n);
  for (auto _ : state) {
    state.PauseTiming();
    auto dir = std::make_unique<BenchDir>();
    auto store = engine::OpenSqlitePrefs(dir->file());
    state.ResumeTiming();
    for (int i = 0; i < n; ++i) store->SetInt(keys[static_cast<std::size_t>(i)], i);
    if (!store->Save()) state.SkipWithError("Save() failed");
    state.PauseTiming();
    store.reset();
    dir.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SqliteFirstSaveOfNewKeys)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A Save() of a single changed key: what the game pays when it saves after one change.
void BM_SqliteSaveOneKey(benchmark::State& state) {
  BenchDir dir;
  auto store = engine::OpenSqlitePrefs(dir.file());
  const std::vector<std::string> keys = Keys(1000);
  for (const auto& k : keys) store->SetInt(k, 1);
  store->Save();
  std::int32_t v = 0;
  for (auto _ : state) {
    store->SetInt("Gold", ++v);
    if (!store->Save()) state.SkipWithError("Save() failed");
  }
}
BENCHMARK(BM_SqliteSaveOneKey)->Unit(benchmark::kMicrosecond)->UseRealTime();

// GetInt of a present key in a store of `range(0)` keys (string_view key: no allocation).
void BM_GetInt(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<std::string> keys = Keys(n);
  auto store = engine::OpenMemoryPrefs();
  for (int i = 0; i < n; ++i) store->SetInt(keys[static_cast<std::size_t>(i)], i);
  std::size_t i = 0;
  for (auto _ : state) {
    std::string_view key = keys[i];
    benchmark::DoNotOptimize(store->GetInt(key, -1));
    if (++i == keys.size()) i = 0;
  }
}
BENCHMARK(BM_GetInt)->Arg(100)->Arg(10000);

void BM_GetIntAbsent(benchmark::State& state) {
  auto store = engine::OpenMemoryPrefs();
  const std::vector<std::string> keys = Keys(100);
  for (const auto& k : keys) store->SetInt(k, 1);
  for (auto _ : state) benchmark::DoNotOptimize(store->GetInt("Level 9999 best score", -1));
}
BENCHMARK(BM_GetIntAbsent);

void BM_SetIntExisting(benchmark::State& state) {
  auto store = engine::OpenMemoryPrefs();
  const std::vector<std::string> keys = Keys(100);
  for (const auto& k : keys) store->SetInt(k, 1);
  std::size_t i = 0;
  std::int32_t v = 0;
  for (auto _ : state) {
    store->SetInt(keys[i], ++v);
    if (++i == keys.size()) i = 0;
  }
}
BENCHMARK(BM_SetIntExisting);

}  // namespace
