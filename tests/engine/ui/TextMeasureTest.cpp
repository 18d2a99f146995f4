// The headless text metric and its replacement by the front end's.
#include "engine/ui/Text.h"
#include "engine/ui/TextMeasurer.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace engine::test {
namespace {

TEST(TextMeasure, NarrowAndWideGlyphsLinesAndBrokenBytes) {
  struct Case {
    const char* text;
    Vector2 size;
  };
  const Case cases[] = {
      {"", {0, 0}},
      {"abc", {15, 12}},
      {"\xE4\xB8\xAD\xE6\x96\x87", {20, 12}},                  // two CJK ideographs
      {"ab\n\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97", {30, 24}},  // widest line wins
      {"a\n", {5, 24}},                                        // a trailing line feed opens a line
      {"\xFF\xE4\xB8", {15, 12}},                              // a stray byte, a cut sequence: each byte one glyph
      {"\xEF\xBC\xA1", {10, 12}},                              // full-width Latin
  };
  for (const Case& c : cases) EXPECT_EQ(TextMeasurer::current().Measure(c.text, "Default", 10), c.size) << c.text;
}

struct Fixed final : TextMeasurer {
  Vector2 Measure(std::string_view, std::string_view, int) const override { return {7, 9}; }
};

TEST(TextMeasure, TheFrontEndsMeasurerReplacesTheHeadlessOne) {
  Game game;
  GameObject* go = game.CreateObject("T");
  auto* text = go->AddComponent<Text>();
  text->text = "hello";
  text->fontSize = 10;
  EXPECT_EQ(text->preferredSize(), Vector2(25, 12));
  Fixed fixed;
  TextMeasurer::SetCurrent(&fixed);
  EXPECT_EQ(text->preferredSize(), Vector2(7, 9));
  TextMeasurer::SetCurrent(nullptr);
  EXPECT_EQ(text->preferredSize(), Vector2(25, 12));
}

}  // namespace
}  // namespace engine::test
