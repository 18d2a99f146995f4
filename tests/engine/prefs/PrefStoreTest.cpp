// The store contract, run against every backend: the memory store and the SQLite store
// (which must also give the same answers after Save() and a reopen of the file).
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/prefs/PrefStore.h"
#include "engine/core/Warnings.h"
#include "engine/prefs/SqlitePrefStore.h"
#include "tests/engine/prefs/PrefsTestSupport.h"

namespace {
using namespace engine;
using prefs_test::LogCapture;
using prefs_test::TempDir;

// Runs one set of checks against both kinds of preference store, so that the two answer alike.
// Backend is the test parameter: its flag picks which store the fixture opens and whether saving
// is followed by closing and reopening the file. The typical path is to write through store_,
// check the values, call SaveAndReopen and check again, which covers both the pending state and
// what came back from disk. A fresh fixture per test gives each one an empty store.
struct Backend {
  const char* name;
  bool persistent;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in Backend's namespace;
// without it a failure would show the parameter as raw bytes.
void PrintTo(const Backend& b, std::ostream* os) { *os << b.name; }

class StoreContract : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override { store_ = open(); }

  // Each call uses the same path, so a second call for the SQLite backend finds what the first
  // store saved.
  std::unique_ptr<PrefStore> open() {
    if (!GetParam().persistent) return OpenMemoryPrefs();
    return OpenSqlitePrefs(dir_ / "prefs.sqlite");
  }

  // Saves, then (for a file) closes and reopens it. The reopened store must list exactly
  // what the old one did, bit for bit.
  void SaveAndReopen() {
    std::vector<PrefEntry> before = store_->List();
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_TRUE(store_->Save());
    EXPECT_FALSE(store_->dirty());
    if (!GetParam().persistent) return;
    // The old store must be gone first. Assigning open() straight to store_ would open the file a
    // second time while the old store was still alive.
    store_.reset();
    store_ = open();
    // A memory store describes itself as "memory", so this shows that the entries compared below
    // came through the file.
    ASSERT_EQ(store_->description(), (dir_ / "prefs.sqlite").string());
    std::vector<PrefEntry> after = store_->List();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t n = 0; n < after.size(); ++n) {
      SCOPED_TRACE(before[n].key);
      EXPECT_EQ(after[n].key, before[n].key);
      EXPECT_EQ(after[n].kind, before[n].kind);
      EXPECT_EQ(after[n].i, before[n].i);
      // Compared as bits because == treats 0.0 and -0.0 as equal and NaN as unequal to itself.
      EXPECT_EQ(std::bit_cast<std::uint32_t>(after[n].f), std::bit_cast<std::uint32_t>(before[n].f));
      EXPECT_EQ(after[n].s, before[n].s);
    }
  }

  // Members are destroyed in reverse order: the store goes first, then the directory holding its
  // file, then the log capture, which is therefore alive for the store's whole life. Keep this
  // order.
  LogCapture log_;
  TempDir dir_;
  std::unique_ptr<PrefStore> store_;
};

TEST_P(StoreContract, AbsentKeysReturnTheCallersDefault) {
  EXPECT_EQ(store_->GetInt("Gold"), 0);
  EXPECT_EQ(store_->GetInt("Gold", 42), 42);
  EXPECT_EQ(store_->GetFloat("Volume"), 0.0f);
  EXPECT_EQ(store_->GetFloat("Volume", 0.75f), 0.75f);
  EXPECT_EQ(store_->GetString("Name"), "");
  EXPECT_EQ(store_->GetString("Name", "Player"), "Player");
  EXPECT_FALSE(store_->HasKey("Gold"));
  EXPECT_EQ(store_->KindOf("Gold"), std::nullopt);
  EXPECT_FALSE(store_->dirty());
  EXPECT_TRUE(store_->List().empty());
}

// A key keeps the kind of its last write; reads of another kind get the default.
struct KindCase {
  const char* name;
  std::vector<PrefValue> writes;  // applied in order to one key; the last one wins
};

TEST_P(StoreContract, OneKindPerKey) {
  // The empty string and int zero cases show that a stored value equal to the usual default still
  // counts as present.
  const KindCase cases[] = {
      {"int", {PrefValue{7}}},
      {"float", {PrefValue{2.5f}}},
      {"string", {PrefValue{std::string("seven")}}},
      {"empty string", {PrefValue{std::string()}}},
      {"int zero", {PrefValue{0}}},
      {"int then float", {PrefValue{7}, PrefValue{2.5f}}},
      {"float then string", {PrefValue{2.5f}, PrefValue{std::string("x")}}},
      {"string then int", {PrefValue{std::string("x")}, PrefValue{-3}}},
      {"int then int", {PrefValue{1}, PrefValue{2}}},
      {"string then longer string", {PrefValue{std::string("a")}, PrefValue{std::string(300, 'b')}}},
      {"three kinds", {PrefValue{1}, PrefValue{std::string("two")}, PrefValue{3.0f}}},
  };
  // No case writes these values, so getting one back can only mean that the key was absent or held
  // another kind.
  constexpr std::int32_t kIntDef = -99;
  constexpr float kFloatDef = -9.5f;
  const std::string kStrDef = "default";
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one store, so each needs its own key; the size check after the loop counts
    // on it.
    const std::string key = std::string("case ") + c.name;
    for (const PrefValue& w : c.writes) {
      switch (PrefKindOf(w)) {
        case PrefKind::Int: store_->SetInt(key, std::get<std::int32_t>(w)); break;
        case PrefKind::Float: store_->SetFloat(key, std::get<float>(w)); break;
        case PrefKind::String: store_->SetString(key, std::get<std::string>(w)); break;
      }
    }
    // Called once on pending data and once after the reopen. For "int then float" the last write
    // is 2.5, so GetInt gives -99, GetFloat gives 2.5 and GetString gives "default": values are
    // not converted between kinds.
    auto check = [&] {
      const PrefValue& last = c.writes.back();
      PrefKind kind = PrefKindOf(last);
      ASSERT_EQ(store_->KindOf(key), kind);
      EXPECT_TRUE(store_->HasKey(key));
      EXPECT_EQ(store_->GetInt(key, kIntDef), kind == PrefKind::Int ? std::get<std::int32_t>(last) : kIntDef);
      EXPECT_EQ(store_->GetFloat(key, kFloatDef), kind == PrefKind::Float ? std::get<float>(last) : kFloatDef);
      EXPECT_EQ(store_->GetString(key, kStrDef), kind == PrefKind::String ? std::get<std::string>(last) : kStrDef);
    };
    check();
    SaveAndReopen();
    check();
  }
  EXPECT_EQ(store_->size(), std::size(cases));
}

TEST_P(StoreContract, DeleteKey) {
  store_->SetInt("Gold", 700);
  store_->SetString("Name", "Rex");
  // Saved first so that the delete has to remove stored data rather than cancel a pending write.
  ASSERT_TRUE(store_->Save());

  store_->DeleteKey("Gold");
  EXPECT_TRUE(store_->dirty());
  EXPECT_FALSE(store_->HasKey("Gold"));
  EXPECT_EQ(store_->GetInt("Gold", 5), 5);
  EXPECT_TRUE(store_->HasKey("Name"));
  SaveAndReopen();
  EXPECT_FALSE(store_->HasKey("Gold"));
  EXPECT_EQ(store_->GetString("Name"), "Rex");

  store_->DeleteKey("never there");  // nothing to do, nothing to save
  EXPECT_FALSE(store_->dirty());

  store_->SetInt("Gold", 1);
  store_->DeleteKey("Gold");
  store_->SetFloat("Gold", 1.5f);  // deleted and set again before a save
  SaveAndReopen();
  EXPECT_EQ(store_->GetFloat("Gold"), 1.5f);
  EXPECT_EQ(store_->size(), 2u);
}

TEST_P(StoreContract, DeleteAll) {
  for (int n = 0; n < 20; ++n) store_->SetInt("key " + std::to_string(n), n);
  ASSERT_TRUE(store_->Save());
  store_->DeleteAll();
  EXPECT_TRUE(store_->dirty());
  EXPECT_TRUE(store_->List().empty());
  EXPECT_FALSE(store_->HasKey("key 3"));
  store_->SetString("after", "kept");  // written after the clear, so it survives it
  SaveAndReopen();
  ASSERT_EQ(store_->size(), 1u);
  EXPECT_EQ(store_->GetString("after"), "kept");
}

TEST_P(StoreContract, KeysAreCaseSensitiveUtf8WithSpaces) {
  // Thirteen pairs. The three spellings of gold would collapse into one key if case were ignored,
  // leaving eleven. The two strings with an embedded NUL give their lengths, 10 and 9, because
  // building them from a plain literal would stop at the NUL. The pair with quotes would break a
  // statement built by pasting text together.
  const std::vector<std::pair<std::string, std::string>> pairs = {
      {"Game Type", "Survival"},
      {"Agree to the privacy policy", "yes"},
      {"gold", "lower"},
      {"Gold", "upper"},
      {"GOLD", "shout"},
      {"玩家名字", "恐龙猎人"},
      {"关卡 3 最高分", "一万二千"},
      {"emoji 🦖", "🦕 roar"},
      {"", "the empty key"},
      {"  leading and trailing  ", "  spaced  "},
      {"quote ' \" ; DROP TABLE prefs; --", "value ' \" ; DELETE FROM prefs; --"},
      {std::string("nul\0inside", 10), std::string("value\0too", 9)},
      {"line\nbreak\ttab", "multi\nline"},
  };
  for (const auto& [k, v] : pairs) store_->SetString(k, v);
  auto check = [&] {
    ASSERT_EQ(store_->size(), pairs.size());
    for (const auto& [k, v] : pairs) {
      SCOPED_TRACE(k);
      EXPECT_EQ(store_->GetString(k, "missing"), v);
    }
    EXPECT_FALSE(store_->HasKey("gOLD"));
    EXPECT_FALSE(store_->HasKey("Game  Type"));
  };
  check();
  SaveAndReopen();
  check();
}

TEST_P(StoreContract, Int32Extremes) {
  const std::int32_t values[] = {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::min() + 1,
                                 -1, 0, 1, std::numeric_limits<std::int32_t>::max() - 1,
                                 std::numeric_limits<std::int32_t>::max()};
  for (std::size_t n = 0; n < std::size(values); ++n) store_->SetInt("int " + std::to_string(n), values[n]);
  SaveAndReopen();
  for (std::size_t n = 0; n < std::size(values); ++n) EXPECT_EQ(store_->GetInt("int " + std::to_string(n), 12345), values[n]);
}

TEST_P(StoreContract, FloatsRoundTripBitExact) {
  // 0.0 and -0.0 differ only in the sign bit. 16777217 is 2^24 + 1, which a float can't hold, so
  // that literal is already 16777216 before it is stored. The denormals would be lost if tiny
  // values were flushed to zero.
  const float values[] = {0.0f,
                          -0.0f,
                          0.1f,
                          1.0f / 3.0f,
                          3.14159265f,
                          -2.5e-20f,
                          16777217.0f,
                          std::numeric_limits<float>::min(),
                          std::numeric_limits<float>::denorm_min(),
                          -std::numeric_limits<float>::denorm_min(),
                          std::numeric_limits<float>::max(),
                          std::numeric_limits<float>::lowest(),
                          std::numeric_limits<float>::epsilon(),
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity()};
  for (std::size_t n = 0; n < std::size(values); ++n) store_->SetFloat("float " + std::to_string(n), values[n]);
  store_->SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
  std::vector<PrefEntry> before = store_->List();
  // Reopened by hand: SaveAndReopen would demand the same NaN bits, while this test asks only that
  // the value is still a float and still NaN.
  ASSERT_TRUE(store_->Save());
  if (GetParam().persistent) {
    store_.reset();
    store_ = open();
  }
  for (std::size_t n = 0; n < std::size(values); ++n) {
    SCOPED_TRACE(n);
    float got = store_->GetFloat("float " + std::to_string(n), 42.0f);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(values[n])) << got << " vs " << values[n];
  }
  EXPECT_EQ(store_->KindOf("nan"), PrefKind::Float);
  EXPECT_TRUE(std::isnan(store_->GetFloat("nan", 1.0f)));
}

TEST_P(StoreContract, ListIsSortedWithKindsAndValues) {
  store_->SetString("b", "bee");
  store_->SetInt("a", 1);
  store_->SetFloat("C", 0.5f);
  store_->SetInt("ab", -2);
  store_->SetInt("gone", 3);
  store_->DeleteKey("gone");
  SaveAndReopen();
  std::vector<PrefEntry> list = store_->List();
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0].key, "C");  // byte order: upper case first
  EXPECT_EQ(list[0].kind, PrefKind::Float);
  EXPECT_EQ(list[0].f, 0.5f);
  EXPECT_EQ(list[1].key, "a");
  EXPECT_EQ(list[1].kind, PrefKind::Int);
  EXPECT_EQ(list[1].i, 1);
  // A key that is a prefix of another sorts before it.
  EXPECT_EQ(list[2].key, "ab");
  EXPECT_EQ(list[2].i, -2);
  EXPECT_EQ(list[3].key, "b");
  EXPECT_EQ(list[3].kind, PrefKind::String);
  EXPECT_EQ(list[3].s, "bee");
  EXPECT_STREQ(PrefKindName(PrefKind::Int), "int");
  EXPECT_STREQ(PrefKindName(PrefKind::Float), "float");
  EXPECT_STREQ(PrefKindName(PrefKind::String), "string");
}

TEST_P(StoreContract, WritesAreVisibleAtOnceAndDirtyUntilSaved) {
  EXPECT_FALSE(store_->dirty());
  store_->SetInt("Level", 3);
  EXPECT_EQ(store_->GetInt("Level"), 3);
  EXPECT_TRUE(store_->dirty());
  EXPECT_TRUE(store_->Save());
  EXPECT_FALSE(store_->dirty());
  EXPECT_TRUE(store_->Save());  // nothing pending: still true
  store_->SetInt("Level", 4);
  EXPECT_EQ(store_->GetInt("Level"), 4);
  EXPECT_TRUE(store_->dirty());
  SaveAndReopen();
  EXPECT_EQ(store_->GetInt("Level"), 4);
  EXPECT_EQ(log_.warnings() + log_.errors(), 0) << log_.all();
}

TOVAK_GCC12_STRING_RESTRICT_BEGIN
TEST_P(StoreContract, ManyKeys) {
  for (int n = 0; n < 3000; ++n) store_->SetInt("k" + std::to_string(n), n * 7);
  // Removes n = 0, 3, ... 2997, which is 1000 keys and leaves 2000.
  for (int n = 0; n < 3000; n += 3) store_->DeleteKey("k" + std::to_string(n));
  SaveAndReopen();
  EXPECT_EQ(store_->size(), 2000u);
  // k4 must give 28 and the deleted k6 the default -1, which can't be a stored value because those
  // start at 0.
  for (int n = 0; n < 3000; ++n) EXPECT_EQ(store_->GetInt("k" + std::to_string(n), -1), n % 3 == 0 ? -1 : n * 7);
}
TOVAK_GCC12_STRING_RESTRICT_END

INSTANTIATE_TEST_SUITE_P(Backends, StoreContract, ::testing::Values(Backend{"memory", false}, Backend{"sqlite", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Outside the parameterised suite because the description is particular to this backend. Save must
// still return true and clear the dirty flag, so callers can treat both stores alike.
TEST(MemoryPrefStore, DescriptionAndSave) {
  auto store = OpenMemoryPrefs();
  EXPECT_EQ(store->description(), "memory");
  store->SetInt("a", 1);
  EXPECT_TRUE(store->Save());
  EXPECT_FALSE(store->dirty());
}

}  // namespace
