// The console shows lines from its level up, without rich-text markup; the history keeps
// every line whole, so scenarios find the game's own texts whatever the console shows.
#include <gtest/gtest.h>

#include "engine/core/Log.h"

namespace engine {
namespace {

// Opening and closing tags are matched one by one, not in pairs: a colour tag with no end still
// goes, and so does an end tag whose opening stayed because its value was empty. In "<color=<b>>x"
// the inner tag goes, and what remains is a colour tag with an empty value, which stays.
TEST(LogMarkup, TagsComeOutAndOtherBracketsStay) {
  struct Case {
    const char* line;
    const char* shown;
  };
  const Case cases[] = {
      {"<color=red>NPC can't find Navmesh:</color> Please bake", "NPC can't find Navmesh: Please bake"},
      {"<color=#fbff00> ============== Cell: Show", " ============== Cell: Show"},
      {"<b>bold</b> and <i>it</i> <size=20>big</size>", "bold and it big"},
      {"a < b and c > d", "a < b and c > d"},
      {"<color=>empty value stays</color>", "<color=>empty value stays"},
      {"<unknown>tag</unknown>", "<unknown>tag</unknown>"},
      {"<color=red", "<color=red"},
      {"<color=<b>>x", "<color=>x"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Log::StripMarkup(c.line), c.shown) << c.line;
}

TEST(LogLevels, ConsoleShowsFromItsLevelAndHistoryKeepsAll) {
  // The echo level is shared by the whole process, so it is put back before the first check can
  // leave the test early.
  const LogLevel before = Log::echoLevel();
  Log::SetEchoLevel(LogLevel::Info);
  // Marks where this test's lines begin, as the history may already hold lines from earlier tests.
  const std::size_t from = Log::NextLineNumber();
  testing::internal::CaptureStderr();
  Log::Debug("33333");
  Log::Info("<color=red>shown</color> plain");
  Log::Warning("careful");
  const std::string console = testing::internal::GetCapturedStderr();
  Log::SetEchoLevel(before);

  EXPECT_EQ(console, "shown plain\nwarning: careful\n");
  const std::vector<std::string> kept = Log::LinesSince(from);
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[0], "33333");
  EXPECT_EQ(kept[1], "<color=red>shown</color> plain");
  EXPECT_EQ(kept[2], "warning: careful");
}

TEST(LogLevels, NamesParseAndOthersAreRefused) {
  LogLevel l = LogLevel::Error;
  EXPECT_TRUE(Log::ParseLevel("debug", l));
  EXPECT_EQ(l, LogLevel::Debug);
  EXPECT_TRUE(Log::ParseLevel("warning", l));
  EXPECT_EQ(l, LogLevel::Warning);
  // Matching is case-sensitive, and a refused name leaves the output at its last parsed value,
  // Warning.
  EXPECT_FALSE(Log::ParseLevel("Info", l));
  EXPECT_FALSE(Log::ParseLevel("", l));
  EXPECT_EQ(l, LogLevel::Warning);
}

}  // namespace
}  // namespace engine
