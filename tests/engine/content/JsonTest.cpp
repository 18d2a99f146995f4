/*
 * Checks the JSON reader and writer: which texts parse, which Value each one becomes, how a Value
 * is written out, and what position an error reports. Corpus files are gathered by CorpusFiles and
 * run as one parameterized test per file, while hand-written tables cover numbers, references,
 * maps, strings, errors and depth. Accepted corpus values pass on to ExpectRoundTrip, which writes
 * and parses them again. A failed parse gives an empty result and fills the JsonError handed in,
 * so the tests check the result before they dereference it. The last group reads real files from a
 * scratch directory made and removed around each test.
 */
#include "engine/content/Json.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// The source directory comes in as a macro at build time, so the corpus is found whatever
// directory the tests are started from.
const fs::path kCorpus = fs::path(TOVAK_SOURCE_DIR) / "tests" / "data" / "json";

// Parsing without an error out-param logs; keep expected failures out of the test output.
class QuietLog : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saved so that TearDown restores whatever setting was active before, not a fixed value.
    echo_ = Log::echo();
    Log::SetEcho(false);
  }
  // Runs even after an ASSERT has ended the test body early, so the echo setting cannot leak into
  // later tests.
  void TearDown() override { Log::SetEcho(echo_); }
  bool echo_ = true;
};

// Binary mode keeps line endings and odd bytes exactly as stored, which matters for error columns
// and invalid UTF-8. A file that cannot be opened yields an empty string, not an error.
std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An accepted value must survive writing (both layouts) and reading back unchanged.
void ExpectRoundTrip(const Value& v) {
  // Compact first, then indented, since the two layouts produce different text that must mean the
  // same value.
  for (bool pretty : {false, true}) {
    std::string text = WriteJson(v, pretty);
    JsonError e;
    auto back = ParseJson(text, &e);
    // A failed ASSERT returns from this helper only; the calling test carries on. It has to come
    // before the comparison, which dereferences the result.
    ASSERT_TRUE(back) << "pretty=" << pretty << ": " << e.message << "\n" << text;
    EXPECT_EQ(*back, v) << "pretty=" << pretty << "\n" << text;
  }
}

// ---- the JSONTestSuite corpus ----

struct CorpusFile {
  fs::path path;
  std::string name;  // test case name derived from the file name
};

// Builds the list from both corpus directories, sorted by path within each. Every entry gets a
// unique name, because googletest refuses duplicate parameter names within a suite.
std::vector<CorpusFile> CorpusFiles() {
  std::vector<CorpusFile> files;
  std::set<std::string> names;
  for (const char* dir : {"test_parsing", "test_transform"}) {
    std::error_code ec;
    std::vector<fs::path> paths;
    // With the error_code overload a missing directory gives an empty range instead of an
    // exception. The IsPresent test below turns that silence into a failure.
    for (const auto& entry : fs::directory_iterator(kCorpus / dir, ec))
      if (entry.path().extension() == ".json") paths.push_back(entry.path());
    // Directory order is unspecified. Sorting keeps the test order, and the suffixes given to
    // clashing names below, the same on every machine.
    std::sort(paths.begin(), paths.end());
    for (const auto& p : paths) {
      // The prefix keeps files from test_transform apart from those in test_parsing with the same
      // stem.
      std::string name = std::string(dir == std::string("test_transform") ? "t_" : "") +
                         p.stem().string();
      // Test names may hold only letters, digits and underscores. The cast is needed because
      // isalnum is undefined for negative char values, which bytes above 0x7F can be.
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      while (!names.insert(name).second) name += "_";
      files.push_back({p, name});
    }
  }
  return files;
}

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// CorpusFile. It makes a failing parameter print as its file name.
void PrintTo(const CorpusFile& f, std::ostream* os) { *os << f.path.filename().string(); }

class JsonCorpus : public ::testing::TestWithParam<CorpusFile> {};

// Files starting with y_ must parse and those starting with n_ must not. Either outcome is fine
// for the rest, but it still has to be a clean one: an accepted value round-trips, and a rejection
// carries a message and a position counted from 1.
TEST_P(JsonCorpus, ParsesOrRejectsSanely) {
  const CorpusFile& file = GetParam();
  std::string text = ReadBytes(file.path);
  std::string stem = file.path.stem().string();
  // Names in test_transform do not follow the y_ and n_ convention here, so the prefix checks are
  // skipped for that directory.
  bool transform = file.path.parent_path().filename() == "test_transform";
  JsonError e;
  auto v = ParseJson(text, &e);
  // rfind with start position 0 can match only at the front, which makes it a starts-with test.
  if (!transform && stem.rfind("y_", 0) == 0) {
    ASSERT_TRUE(v) << FormatJsonError(file.path.filename().string(), e);
  } else if (!transform && stem.rfind("n_", 0) == 0) {
    // The streamed text is evaluated only when the assertion fails, that is when v holds a value,
    // so the dereference is valid.
    ASSERT_FALSE(v) << "accepted: " << WriteJson(*v);
  }
  if (v) {
    ExpectRoundTrip(*v);
  } else {
    EXPECT_FALSE(e.message.empty());
    EXPECT_GE(e.line, 1);
    EXPECT_GE(e.column, 1);
  }
}

// Uses the sanitized name, so a single corpus file can be picked with a test filter.
INSTANTIATE_TEST_SUITE_P(Files, JsonCorpus, ::testing::ValuesIn(CorpusFiles()),
                         [](const auto& info) { return info.param.name; });

TEST(JsonCorpusData, IsPresent) {
  // Without this an unfound corpus would quietly make the table above empty.
  bool y = false, n = false, i = false, t = false;
  // Each of the three prefixes and the transform directory must show up at least once, so a partly
  // copied corpus fails as well.
  for (const auto& f : CorpusFiles()) {
    std::string s = f.path.stem().string();
    y |= s.rfind("y_", 0) == 0;
    n |= s.rfind("n_", 0) == 0;
    i |= s.rfind("i_", 0) == 0;
    t |= f.path.parent_path().filename() == "test_transform";
  }
  EXPECT_TRUE(y && n && i && t) << "corpus not found under " << kCorpus;
}

// ---- numbers ----

struct NumberCase {
  // Kept as text because the spelling decides the kind: "1" is an integer while "1.0" and "1e2"
  // are floats.
  const char* text;
  Value expected;
};

// A number without fraction or exponent becomes a 64-bit integer if it fits, otherwise a float. So
// 9223372036854775807 stays an integer and 9223372036854775808, one more, becomes a float. "-0" is
// the integer 0 and loses its sign.
TEST(Json, NumberKinds) {
  const NumberCase cases[] = {
      {"1", Value(1)},
      {"-0", Value(0)},
      {"1.0", Value(1.0)},
      {"1e2", Value(100.0)},
      {"1E-2", Value(0.01)},
      {"-1.5", Value(-1.5)},
      {"9223372036854775807", Value(std::numeric_limits<std::int64_t>::max())},
      {"-9223372036854775808", Value(std::numeric_limits<std::int64_t>::min())},
      {"9223372036854775808", Value(9223372036854775808.0)},
      {"-9223372036854775809", Value(-9223372036854775809.0)},
      {"18446744073709551616", Value(18446744073709551616.0)},
      {"123456789012345678901234567890", Value(123456789012345678901234567890.0)},
      {"1e-999", Value(0.0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    JsonError e;
    auto v = ParseJson(c.text, &e);
    ASSERT_TRUE(v) << e.message;
    // The type is compared on its own so that an integer read as a float, or the reverse, is
    // reported as such.
    EXPECT_EQ(v->type(), c.expected.type());
    EXPECT_EQ(*v, c.expected);
  }
  // A magnitude too large for a double is an error, at top level and inside a list, while one too
  // small, such as 1e-999 above, quietly becomes 0.0.
  JsonError e;
  EXPECT_FALSE(ParseJson("1e999", &e));
  EXPECT_FALSE(ParseJson("[-1e999]", &e));
}

// A whole-valued float must keep its ".0", since without it the text would read back as an
// integer.
TEST(Json, FloatsWriteAsFloatsAndRoundTripExactly) {
  EXPECT_EQ(WriteJson(Value(1.0)), "1.0");
  EXPECT_EQ(WriteJson(Value(-0.0)), "-0.0");
  EXPECT_EQ(WriteJson(Value(1)), "1");
  EXPECT_EQ(WriteJson(Value(0.5f)), "0.5");
  // Includes the largest, smallest normal and smallest subnormal floats. 16777217 is 2^24 + 1,
  // which a float cannot hold, so the value tested is 16777216.
  const float floats[] = {0.1f,           1.0f / 3.0f,   -2.5f,   16777217.0f, 1e20f, 1e-20f,
                          FLT_MAX,        -FLT_MAX,      FLT_MIN, 1.4e-45f,    123456.789f,
                          3.14159265f,    100.0f,        0.0f,    -0.0f};
  for (float f : floats) {
    SCOPED_TRACE(f);
    auto back = ParseJson(WriteJson(Value(f)));
    ASSERT_TRUE(back);
    ASSERT_TRUE(back->isFloat()) << WriteJson(Value(f));
    EXPECT_EQ(static_cast<float>(back->asNumber()), f);
    // Stricter than the line above. The text "0.1" would turn back into 0.1f after the cast to
    // float, but as a double it differs from the widened 0.1f, so the writer has to give enough
    // digits for the double.
    EXPECT_EQ(back->asNumber(), static_cast<double>(f));
  }
  // 4.9e-324 is the smallest subnormal double. 1e16 is whole and would fit a 64-bit integer, so it
  // checks that large floats are still written as floats.
  const double doubles[] = {0.1, 1e300, -1e-300, 4.9e-324, DBL_MAX, 9007199254740993.0, 1e16};
  for (double d : doubles) {
    SCOPED_TRACE(d);
    auto back = ParseJson(WriteJson(Value(d)));
    ASSERT_TRUE(back && back->isFloat()) << WriteJson(Value(d));
    EXPECT_EQ(back->asNumber(), d);
  }
  // JSON has no spelling for NaN or infinity, so they are written as null. That direction is
  // lossy: they do not come back as numbers.
  const double nonFinite[] = {std::nan(""), INFINITY, -INFINITY};
  for (double d : nonFinite) EXPECT_EQ(WriteJson(Value(d)), "null");
  EXPECT_EQ(WriteJson(Value(Value::List{Value(std::nan("")), Value(1.0)})), "[null,1.0]");
}

// ---- references ----

TEST(Json, RefObjectsAreRecognisedOnlyInExactShape) {
  // The expected reference is compared only when isRef is set; the other rows leave it empty and
  // must stay plain maps.
  struct Case {
    const char* text;
    bool isRef;
    RefPath ref;
  };
  // An object counts as a reference when "ref" is a string and the sole other key, if present, is
  // a string "component". Key order does not matter, case does, and an empty path still counts.
  // With a repeated "ref" the last one wins, as in ordinary maps.
  const Case cases[] = {
      {R"({"ref": "Level/Door"})", true, {"Level/Door", ""}},
      {R"({"ref": "Level/Door", "component": "Hinge"})", true, {"Level/Door", "Hinge"}},
      {R"({"component": "Hinge", "ref": "Door"})", true, {"Door", "Hinge"}},
      {R"({"ref": "a", "ref": "b"})", true, {"b", ""}},
      {R"({"ref": ""})", true, {"", ""}},
      {R"({"ref": "Door", "extra": 1})", false, {}},
      {R"({"ref": 1})", false, {}},
      {R"({"ref": null})", false, {}},
      {R"({"ref": "Door", "component": 2})", false, {}},
      {R"({"component": "Hinge"})", false, {}},
      {R"({"Ref": "Door"})", false, {}},
      {R"({})", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto v = ParseJson(c.text);
    ASSERT_TRUE(v);
    if (c.isRef) {
      ASSERT_TRUE(v->isRef()) << v->ToString();
      EXPECT_EQ(v->asRef(), c.ref);
    } else {
      EXPECT_TRUE(v->isMap()) << v->ToString();
    }
  }
  // Nested inside other values too.
  auto v = ParseJson(R"({"target": [{"ref": "A"}]})");
  ASSERT_TRUE(v);
  // find gives something that tests false when the key is absent, so it is checked before it is
  // dereferenced.
  ASSERT_TRUE(v->find("target"));
  EXPECT_TRUE(v->find("target")->asList()[0].isRef());
}

TEST(Json, WritesRefsAndDropsLivePointers) {
  // An empty component is left out of the text, matching what the reader gives back when the key
  // is missing.
  EXPECT_EQ(WriteJson(Value(RefPath{"Level/Door", ""})), R"({"ref":"Level/Door"})");
  EXPECT_EQ(WriteJson(Value(RefPath{"Door", "Hinge"})), R"({"ref":"Door","component":"Hinge"})");
  int dummy = 0;  // stands in for a live object; never dereferenced
  Value::Map m{{"o", Value(reinterpret_cast<GameObject*>(&dummy))},
               {"c", Value(reinterpret_cast<Component*>(&dummy))},
               {"n", Value(static_cast<GameObject*>(nullptr))}};
  // Live and null pointers both become null, and the keys stay. An object pointer means nothing
  // outside the running process, so it cannot be saved.
  EXPECT_EQ(WriteJson(Value(m)), R"({"o":null,"c":null,"n":null})");
}

// ---- maps ----

TEST(Json, DuplicateKeysLastWinsInFirstPosition) {
  // The repeated "a" replaces the value but keeps its slot, so the result is a:3, b:2 and not b:2,
  // a:3.
  auto v = ParseJson(R"({"a": 1, "b": 2, "a": 3})");
  ASSERT_TRUE(v);
  EXPECT_EQ(*v, Value(Value::Map{{"a", Value(3)}, {"b", Value(2)}}));

  // A large object, so duplicates are also found past the first few members.
  std::string text = "{";
  Value::Map expected;
  // Keys are added in order, so expected[i] is the entry for "k" plus i, which the overrides below
  // rely on. Each member ends in a comma, and the text appended after the loop completes the
  // object.
  for (int i = 0; i < 50; ++i) {
    text += Str("\"k", i, "\": ", i, ", ");
    expected.emplace_back(Str("k", i), Value(i));
  }
  text += R"("k3": "x", "k49": "y", "k20": [], "k3": "z"})";
  // "k3" is repeated twice, first as "x" and then as "z", so only "z" may remain.
  expected[3].second = Value("z");
  expected[49].second = Value("y");
  expected[20].second = Value(Value::List{});
  v = ParseJson(text);
  ASSERT_TRUE(v);
  EXPECT_EQ(*v, Value(expected));
}

// Members come out in the order they were read, not sorted by key, and this holds for nested
// objects too.
TEST(Json, KeepsSourceOrder) {
  auto v = ParseJson(R"({"z": 1, "a": 2, "m": {"y": 1, "b": 2}})");
  ASSERT_TRUE(v);
  EXPECT_EQ(WriteJson(*v), R"({"z":1,"a":2,"m":{"y":1,"b":2}})");
}

// ---- strings and round trips ----

TEST(Json, RoundTripsNestedValueWithChineseAndEscapes) {
  // Covers non-ASCII and empty keys, characters that need escaping, and an embedded NUL. That last
  // string is built with an explicit length because a plain C string would end at the NUL.
  Value::Map inner{{"名字", Value("张三")},
                   {"quote\"and\\back/slash", Value("tab\tnew\nline\r\b\f")},
                   {"ctrl", Value(std::string("nul\0bell\x07\x1f", 11))},
                   {"emoji", Value("😀 𝄞")},
                   {"", Value("")}};
  Value::List list{Value(nullptr), Value(true), Value(false), Value(-42),
                   Value(std::numeric_limits<std::int64_t>::min()), Value(2.5f), Value(0.1),
                   Value(RefPath{"世界/门", "铰链"}), Value(Value::List{}), Value(Value::Map{}),
                   Value(Value::List{Value(Value::List{Value("深")})})};
  Value v(Value::Map{{"中文", Value(inner)}, {"list", Value(list)}});
  ExpectRoundTrip(v);

  std::string text = WriteJson(v);
  EXPECT_NE(text.find("\"张三\""), std::string::npos) << "Chinese should be written as UTF-8";
  // Control characters without a short escape use the four-digit form; the next check covers those
  // that have one.
  EXPECT_NE(text.find(R"(nul\u0000bell\u0007\u001f)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"(tab\tnew\nline\r\b\f)"), std::string::npos) << text;
}

TEST(Json, DecodesEscapes) {
  // The second item is a surrogate pair: 0xd83d and 0xde00 combine to U+1F600, a single character.
  // The last item must keep the byte after its NUL.
  auto v = ParseJson(R"(["\u4e2d\u6587", "\ud83d\ude00", "\"\\\/\b\f\n\r\t", "a\u0000b"])");
  ASSERT_TRUE(v);
  EXPECT_EQ(*v, Value(Value::List{Value("中文"), Value("😀"), Value("\"\\/\b\f\n\r\t"),
                                  Value(std::string("a\0b", 3))}));
}

TEST(Json, RejectsInvalidUtf8AndLoneSurrogates) {
  // In order: a byte that UTF-8 does not use, an overlong form, an encoded surrogate, a code point
  // above U+10FFFF, a sequence cut short by the quote, and valid UTF-8 outside a string. The last
  // three are escaped surrogates that are alone or in the wrong order.
  const char* cases[] = {"\"a\xff\"",        "\"\xc0\xaf\"",       "\"\xed\xa0\x80\"",
                         "\"\xf4\x90\x80\x80\"", "\"\xe4\xb8\"",     "[\xe4\xb8\xad]",
                         R"("\ud800")",          R"("\udc00\ud800")", R"("\ud800x")"};
  for (const char* c : cases) {
    SCOPED_TRACE(c);
    JsonError e;
    EXPECT_FALSE(ParseJson(c, &e));
    EXPECT_FALSE(e.message.empty());
  }
}

TEST(Json, WritesInvalidUtf8AsReplacementSoOutputParses) {
  // Each bad byte becomes one U+FFFD and good neighbours survive. 0xc3 is followed by "(", which
  // cannot continue it, so one replacement is written and "(" is kept; the encoded surrogate takes
  // three bytes and gives three.
  Value v(Value::Map{{std::string("k\xff"), Value(std::string("a\xc3(b\xed\xa0\x80z"))}});
  std::string text = WriteJson(v);
  auto back = ParseJson(text);
  ASSERT_TRUE(back) << text;
  EXPECT_EQ(*back, Value(Value::Map{{"k\uFFFD", Value("a\uFFFD(b\uFFFD\uFFFD\uFFFDz")}}));
}

TEST(Json, PrettyLayout) {
  Value v(Value::Map{{"a", Value(1)},
                     {"b", Value(Value::List{Value(1.5), Value("x")})},
                     {"e", Value(Value::List{})},
                     {"r", Value(RefPath{"P", "C"})}});
  // Two spaces per level, a space after the colon, an empty list on one line, and a reference laid
  // out like any object with "ref" first.
  EXPECT_EQ(WriteJson(v, true),
            "{\n"
            "  \"a\": 1,\n"
            "  \"b\": [\n"
            "    1.5,\n"
            "    \"x\"\n"
            "  ],\n"
            "  \"e\": [],\n"
            "  \"r\": {\n"
            "    \"ref\": \"P\",\n"
            "    \"component\": \"C\"\n"
            "  }\n"
            "}");
  EXPECT_EQ(WriteJson(v), R"({"a":1,"b":[1.5,"x"],"e":[],"r":{"ref":"P","component":"C"}})");
}

// ---- errors ----

TEST(Json, ErrorLineAndColumn) {
  struct Case {
    const char* text;
    int line;
    int column;
  };
  const Case cases[] = {
      {"[1, 2,, 3]", 1, 7},
      {"{\n  \"a\": 1,\n  \"b\": 2,\n  \"c\" 3\n}", 4, 7},
      {"{\"a\": 1}\nx", 2, 1},
      {"[1, 2", 1, 6},
      {"{\n  \"名字\": 'x'\n}", 2, 9},  // columns count characters, not bytes
      {"[\"a\xff\"]", 1, 4},
      {"\r\n\r\n  }", 3, 3},
      {"", 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    JsonError e;
    ASSERT_FALSE(ParseJson(c.text, &e));
    EXPECT_FALSE(e.message.empty());
    // Messages must not carry the tag of an underlying exception.
    EXPECT_EQ(e.message.find("json.exception"), std::string::npos) << e.message;
    EXPECT_EQ(e.line, c.line) << e.message;
    EXPECT_EQ(e.column, c.column) << e.message;
  }
}

TEST(Json, RejectsWhatStrictJsonForbids) {
  // Empty input, trailing content, comments, trailing commas, single quotes and loose number
  // spellings: common extensions that would otherwise slip into content files.
  const char* cases[] = {"", "   ", "1 2", "{} x", "[1]]", "nul", "\"abc", "/* c */ 1", "1 // c",
                         "[1,]", "{\"a\":1,}", "{'a':1}", "NaN", "0x10", "01", "+1", ".5"};
  for (const char* c : cases) {
    SCOPED_TRACE(c);
    JsonError e;
    EXPECT_FALSE(ParseJson(c, &e));
    EXPECT_GE(e.line, 1);
  }
  // A NUL byte must not pass for the end of the document.
  const std::string_view withNul[] = {{"1\0", 2}, {"[1]\0[2]", 7}, {"{}\0", 3}, {"\0", 1}};
  // The views carry explicit lengths, so the NUL is part of the input. Cut off at the NUL, the
  // first three would be valid documents.
  for (auto c : withNul) {
    JsonError e;
    EXPECT_FALSE(ParseJson(c, &e));
    EXPECT_GE(e.column, 1);
  }
}

TEST(Json, FormatsErrors) {
  EXPECT_EQ(FormatJsonError("scene.json", JsonError{"unexpected ','", 12, 5}),
            "scene.json:12:5: unexpected ','");
  EXPECT_EQ(FormatJsonError("scene.json", JsonError{"cannot open", 0, 0}), "scene.json: cannot open");
}

TEST_F(QuietLog, ParseErrorWithoutOutParamIsLogged) {
  // Taken before the parse so that only lines logged by it are looked at.
  std::size_t from = Log::NextLineNumber();
  EXPECT_FALSE(ParseJson("[1,"));
  auto lines = Log::LinesSince(from);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find(":1:4:"), std::string::npos) << lines.back();
}

// ---- depth ----

TEST(Json, DepthLimit) {
  // Wraps a single 1 in the given number of open and close pieces, so the depth of the text equals
  // the first argument for both lists and objects.
  auto nested = [](int depth, const char* open, const char* close) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += open;
    s += "1";
    for (int i = 0; i < depth; ++i) s += close;
    return s;
  };
  JsonError e;
  // Exactly the limit still parses; one level more is the first failing row below.
  EXPECT_TRUE(ParseJson(nested(kMaxJsonDepth, "[", "]"), &e)) << e.message;
  EXPECT_TRUE(ParseJson(nested(kMaxJsonDepth - 1, "{\"a\":", "}"), &e)) << e.message;

  struct Case {
    std::string text;
    int column;
  };
  // The error points at the bracket that goes one level too deep. Each {"a": piece is 5
  // characters, so brace number kMaxJsonDepth + 1 sits at column kMaxJsonDepth * 5 + 1. In the
  // last row 8 characters come first and the outer list uses one level; the brackets inside the
  // string must not count.
  const Case cases[] = {
      {nested(kMaxJsonDepth + 1, "[", "]"), kMaxJsonDepth + 1},
      {nested(kMaxJsonDepth + 1, "{\"a\":", "}"), kMaxJsonDepth * 5 + 1},
      {std::string(100000, '['), kMaxJsonDepth + 1},
      {std::string(100000, '{'), -1},  // fails on the missing key before the depth matters
      {"[\"[[[[\"," + nested(kMaxJsonDepth, "[", "]") + "]", kMaxJsonDepth + 8},
  };
  for (const auto& c : cases) {
    // Shortened because some inputs are 100000 characters long.
    SCOPED_TRACE(c.text.substr(0, 40));
    JsonError e;
    ASSERT_FALSE(ParseJson(c.text, &e));
    EXPECT_EQ(e.line, 1);
    if (c.column > 0) {
      EXPECT_NE(e.message.find("nesting"), std::string::npos) << e.message;
      EXPECT_EQ(e.column, c.column);
    }
  }
  std::string deepObjects;
  // Alternates objects and lists, so the two kinds must share one depth count. An input this deep
  // has to fail cleanly instead of exhausting the stack.
  for (int i = 0; i < 100000; ++i) deepObjects += "{\"a\":[";
  EXPECT_FALSE(ParseJson(deepObjects, &e));
}

// ---- files ----

class JsonFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // Named after the running test, so tests do not see each other's files.
    dir_ = fs::path(::testing::TempDir()) /
           Str("json_test_", ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // A failed clean-up is ignored instead of throwing out of TearDown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path Write(const std::string& name, const std::string& text) {
    fs::path p = dir_ / name;
    // The temporary stream is destroyed at the end of this statement, so the file is flushed and
    // closed before the path is handed to a reader. Binary mode keeps "\n" as one byte.
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
  fs::path dir_;
};

TEST_F(JsonFile, ReadsFile) {
  // The text starts with a UTF-8 byte order mark, which must be skipped. 1 and 2.0 keep their
  // separate kinds.
  auto v = ReadJsonFile(Write("ok.json", "\xEF\xBB\xBF{\"n\": [1, 2.0]}\n"));
  ASSERT_TRUE(v);
  EXPECT_EQ(*v, Value(Value::Map{{"n", Value(Value::List{Value(1), Value(2.0)})}}));
}

TEST_F(JsonFile, ErrorsNameTheFileOrGivePosition) {
  JsonError e;
  fs::path missing = dir_ / "no_such_scene.json";
  EXPECT_FALSE(ReadJsonFile(missing, &e));
  EXPECT_NE(e.message.find(missing.string()), std::string::npos) << e.message;
  // The file was never parsed, so no position exists and line stays 0; the message has to name the
  // path itself.
  EXPECT_EQ(e.line, 0);

  // Cleared so that a leftover message cannot satisfy the next checks.
  e = {};
  // A directory exists but is not a readable document, so it has to fail like a missing file,
  // naming its path.
  EXPECT_FALSE(ReadJsonFile(dir_, &e));
  EXPECT_NE(e.message.find(dir_.string()), std::string::npos) << e.message;

  e = {};
  EXPECT_FALSE(ReadJsonFile(Write("bad.json", "{\n  \"a\": [1,\n  2,]\n}"), &e));
  EXPECT_EQ(e.line, 3);
  EXPECT_EQ(e.column, 5);
}

}  // namespace
}  // namespace engine
