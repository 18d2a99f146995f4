// The static Prefs facade: forwards to the bound store; with none bound, reads give
// defaults and writes are dropped with a single warning.
#include <gtest/gtest.h>

#include <thread>

#include "engine/prefs/Prefs.h"
#include "tests/engine/prefs/PrefsTestSupport.h"

namespace {
using namespace engine;
using prefs_test::LogCapture;

// Tests the static facade in front of a preference store. A scoped binding picks the store that
// calls on this thread reach, and its end brings back the one before. A null binding stands for no
// store: reads return the caller's default, writes vanish and Save fails. The log capture counts
// warnings, since a dropped write is announced once per binding.
TEST(PrefsFacade, NothingBoundGivesDefaultsAndDropsWrites) {
  ScopedPrefsBinding none(nullptr);
  LogCapture log;
  EXPECT_EQ(Prefs::bound(), nullptr);
  EXPECT_EQ(Prefs::GetInt("Gold", 7), 7);
  EXPECT_EQ(Prefs::GetFloat("Volume", 0.5f), 0.5f);
  EXPECT_EQ(Prefs::GetString("Name", "Player"), "Player");
  EXPECT_FALSE(Prefs::HasKey("Gold"));
  EXPECT_EQ(Prefs::KindOf("Gold"), std::nullopt);
  EXPECT_FALSE(Prefs::dirty());
  EXPECT_TRUE(Prefs::List().empty());
  EXPECT_EQ(log.warnings(), 0) << "reads are quiet";

  Prefs::SetInt("Gold", 1);
  Prefs::SetFloat("Volume", 1.0f);
  Prefs::SetString("Name", "x");
  Prefs::DeleteKey("Gold");
  Prefs::DeleteAll();
  EXPECT_FALSE(Prefs::Save());
  EXPECT_EQ(Prefs::GetInt("Gold", 7), 7);
  // Five dropped writes and a failed save share one warning; the next line rules out others with a
  // different text.
  EXPECT_EQ(log.warnings("no store bound"), 1) << log.all();
  EXPECT_EQ(log.warnings(), 1) << log.all();
}

TEST(PrefsFacade, ForwardsToTheBoundStore) {
  auto store = OpenMemoryPrefs();
  ScopedPrefsBinding bind(store.get());
  LogCapture log;
  EXPECT_EQ(Prefs::bound(), store.get());
  Prefs::SetInt("Gold", 700);
  Prefs::SetFloat("GameMusicValue", 0.25f);
  Prefs::SetString("Game Type", "Survival");
  EXPECT_EQ(store->GetInt("Gold"), 700);
  EXPECT_EQ(Prefs::GetInt("Gold"), 700);
  EXPECT_EQ(Prefs::GetFloat("GameMusicValue"), 0.25f);
  EXPECT_EQ(Prefs::GetString("Game Type"), "Survival");
  EXPECT_EQ(Prefs::KindOf("Gold"), PrefKind::Int);
  EXPECT_EQ(Prefs::GetString("Gold", "d"), "d");  // one kind per key
  EXPECT_TRUE(Prefs::HasKey("Gold"));
  EXPECT_TRUE(Prefs::dirty());
  EXPECT_TRUE(Prefs::Save());
  EXPECT_FALSE(Prefs::dirty());
  EXPECT_EQ(Prefs::List().size(), 3u);
  Prefs::DeleteKey("Gold");
  EXPECT_FALSE(store->HasKey("Gold"));
  Prefs::DeleteAll();
  // Asked of the store itself, so an answer from the facade alone would not do.
  EXPECT_EQ(store->size(), 0u);
  EXPECT_EQ(log.warnings(), 0) << log.all();
}

TEST(PrefsFacade, BindingIsPerThreadAndRebindingWarnsAgain) {
  auto store = OpenMemoryPrefs();
  ScopedPrefsBinding bind(store.get());
  // Starts non-null, so the null seen below must have come from the other thread; join makes it
  // readable here.
  PrefStore* seen = store.get();
  std::thread([&] { seen = Prefs::bound(); }).join();
  EXPECT_EQ(seen, nullptr);

  LogCapture log;
  {
    ScopedPrefsBinding none(nullptr);
    Prefs::SetInt("a", 1);
    Prefs::SetInt("b", 1);
  }
  EXPECT_EQ(Prefs::bound(), store.get());  // restored
  {
    ScopedPrefsBinding none(nullptr);
    Prefs::SetInt("c", 1);
  }
  // One warning for "a" and "b" together and one for "c", as the second null binding starts a new
  // count.
  EXPECT_EQ(log.warnings("no store bound"), 2) << log.all();
  EXPECT_EQ(store->size(), 0u);
}

}  // namespace
