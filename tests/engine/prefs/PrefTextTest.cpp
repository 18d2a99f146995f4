// Values typed on a command line: taken whole or refused, and a key keeps its kind.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/prefs/PrefStore.h"
#include "engine/prefs/PrefText.h"

namespace {
using namespace engine;

// Tests the two parsers behind typed preferences: one turns text into an int, float or string
// value, the other splits "key=value". The kind comes from the explicit argument if there is one,
// else from the kind the key already has in the store, else from the look of the literal. The
// table test runs against an empty store, so it covers the first and last of these, and the test
// after it fills a store to cover the middle one. A refusal is a result that tests false and
// carries an error text, which the tests search for fragments.
struct Case {
  std::string text;
  std::optional<PrefKind> kind;  // given explicitly; nothing: from the literal
  std::optional<PrefValue> want;  // nothing: refused
  std::string errorPart = {};
};

TEST(PrefText, ValuesAreTakenWholeOrRefused) {
  const std::vector<Case> cases = {
      // From the literal.
      {"12", {}, PrefValue{12}},
      {"-2147483648", {}, PrefValue{std::int32_t{-2147483647 - 1}}},
      {"0.5", {}, PrefValue{0.5f}},
      {"-1.25e2", {}, PrefValue{-125.0f}},
      {"abc", {}, PrefValue{std::string("abc")}},
      {"1.5junk", {}, PrefValue{std::string("1.5junk")}},  // not a number: a string, whole
      {"\"12\"", {}, PrefValue{std::string("12")}},        // quotes: a string
      {"", {}, PrefValue{std::string()}},
      {"99999999999", {}, std::nullopt, "outside the range of an int"},
      {"2147483648", {}, std::nullopt, "outside the range of an int"},
      {"1.e39", {}, std::nullopt, "outside the range of a 32-bit float"},
      {"1.5e-60", {}, std::nullopt, "outside the range of a 32-bit float"},
      // An explicit kind.
      {"+7", PrefKind::Int, PrefValue{7}},
      {"12abc", PrefKind::Int, std::nullopt, "is not an int"},
      {"3.9", PrefKind::Int, std::nullopt, "is not an int"},
      {" 12", PrefKind::Int, std::nullopt, "is not an int"},
      {"", PrefKind::Int, std::nullopt, "is not an int"},
      {"-", PrefKind::Int, std::nullopt, "is not an int"},
      {"1e39", PrefKind::Float, std::nullopt, "outside the range"},
      {"1.5junk", PrefKind::Float, std::nullopt, "is not a float"},
      {"1,5", PrefKind::Float, std::nullopt, "is not a float"},
      {"", PrefKind::Float, std::nullopt, "is not a float"},
      {"+-5", PrefKind::Float, std::nullopt, "is not a float"},
      {"+-5", PrefKind::Int, std::nullopt, "is not an int"},
      {"2", PrefKind::Float, PrefValue{2.0f}},
      {"+1.5", PrefKind::Float, PrefValue{1.5f}},
      {"3.4028235e38", PrefKind::Float, PrefValue{3.4028235e38f}},
      {"12", PrefKind::String, PrefValue{std::string("12")}},
      {"\"x\"", PrefKind::String, PrefValue{std::string("\"x\"")}},  // as typed
  };
  // Stays empty on purpose: the rows share the name "Key", and a stored int under it would turn
  // the "0.5" row into a refusal.
  auto store = OpenMemoryPrefs();
  for (const Case& c : cases) {
    PrefTextResult r = ParsePrefValueFor(*store, "Key", c.text, c.kind);
    if (c.want) {
      // An assert, not an expect, because the next line dereferences the value.
      ASSERT_TRUE(r) << '"' << c.text << "\": " << r.error;
      EXPECT_EQ(*r.value, *c.want) << '"' << c.text << '"';
    } else {
      EXPECT_FALSE(r) << '"' << c.text << "\" was taken";
      EXPECT_NE(r.error.find(c.errorPart), std::string::npos) << r.error;
      // Searching for an empty text succeeds at position 0, so the rows with an empty value prove
      // nothing here.
      EXPECT_NE(r.error.find(c.text), std::string::npos) << "the refusal quotes the value: " << r.error;
    }
  }
  // Checked outside the table because NaN never equals itself, so a row comparing values would
  // fail even when parsing is right.
  EXPECT_TRUE(std::isinf(std::get<float>(*ParsePrefValue("inf", PrefKind::Float).value)));
  EXPECT_TRUE(std::isnan(std::get<float>(*ParsePrefValue("nan", PrefKind::Float).value)));
}

TEST(PrefText, AKeyKeepsItsKindUnlessOneIsGiven) {
  auto store = OpenMemoryPrefs();
  store->SetInt("Gold", 5);
  store->SetFloat("GameMusicValue", 0.5f);
  store->SetString("BrawnsTime", "2024-01-01");

  PrefTextResult r = ParsePrefValueFor(*store, "Gold", "abc");
  EXPECT_FALSE(r);
  EXPECT_TRUE(r.keptStoredKind);
  EXPECT_NE(r.error.find("\"Gold\" holds an int"), std::string::npos) << r.error;
  EXPECT_FALSE(ParsePrefValueFor(*store, "Gold", "3.9"));
  // Quotes mark a string even around digits, so the stored int kind refuses it.
  EXPECT_FALSE(ParsePrefValueFor(*store, "Gold", "\"12\""));
  EXPECT_EQ(*ParsePrefValueFor(*store, "Gold", "12").value, PrefValue{12});
  EXPECT_EQ(*ParsePrefValueFor(*store, "Gold", "abc", PrefKind::String).value, PrefValue{std::string("abc")});

  // Alone, "1" would read as an int; the stored float kind makes it 1.0f.
  EXPECT_EQ(*ParsePrefValueFor(*store, "GameMusicValue", "1").value, PrefValue{1.0f});
  EXPECT_NE(ParsePrefValueFor(*store, "GameMusicValue", "loud").error.find("holds a float"), std::string::npos);

  EXPECT_EQ(*ParsePrefValueFor(*store, "BrawnsTime", "2025").value, PrefValue{std::string("2025")});
  // With the string kind taken from the store the quotes are stripped, while the explicit string
  // kind in the table above keeps them.
  EXPECT_EQ(*ParsePrefValueFor(*store, "BrawnsTime", "\"a b\"").value, PrefValue{std::string("a b")});

  // "5" is a good value, so the refusal can come from the key alone.
  PrefTextResult empty = ParsePrefValueFor(*store, "", "5");
  EXPECT_FALSE(empty);
  EXPECT_EQ(empty.error, "the key is empty");
}

TEST(PrefText, AssignmentsSplitAtTheFirstEquals) {
  std::string key, value;
  // The later '=' belongs to the value, and the space stays in the key.
  ASSERT_TRUE(SplitPrefAssignment("Game Type=a=b", key, value));
  EXPECT_EQ(key, "Game Type");
  EXPECT_EQ(value, "a=b");
  ASSERT_TRUE(SplitPrefAssignment("X=", key, value));
  EXPECT_EQ(value, "");
  // An empty value is allowed, but an empty key or a missing '=' is not.
  EXPECT_FALSE(SplitPrefAssignment("=5", key, value));
  EXPECT_FALSE(SplitPrefAssignment("Level", key, value));
}

}  // namespace
