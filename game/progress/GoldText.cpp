/*
 * Shows the gold score and the target line from the stored progress keys. Both displays run the
 * same steps each frame: Prepare refreshes the working offsets and finds the text component, the
 * text is composed, and Layout applies colour, position and font size. While FREEMODE is not 0
 * neither Update does anything, so the last text stays.
 */
#include "game/progress/GoldText.h"

#include "engine/reflect/Reflect.h"
#include "engine/ui/GuiText.h"
#include "engine/ui/Screen.h"
#include "game/progress/Goldtext2.h"
#include "game/progress/ProgressKeys.h"

namespace game {

int LevelFontSize(float fontScale) {
  // A scale of 0.03 on a screen 1080 high gives 32.4, rounded to 32.
  return static_cast<int>(engine::RoundHalfEven(fontScale * static_cast<float>(engine::Screen::height())));
}

void LayoutLevelText(engine::GuiText* g, const engine::Color& color, float horizontalAmt, float verticalAmt,
                     float fontScale) {
  if (!g) return;
  g->color = color;
  g->pixelOffset = {horizontalAmt * static_cast<float>(engine::Screen::width()),
                    verticalAmt * static_cast<float>(engine::Screen::height())};
  g->fontSize = LevelFontSize(fontScale);
}

void LevelDisplay::Prepare() {
  // The working offsets are overwritten here on each active frame, so a lasting change must go
  // into horizontalOffset and verticalOffset.
  horizontalOffsetAmt = horizontalOffset;
  verticalOffsetAmt = verticalOffset;
  guiTextComponent = GetComponent<engine::GuiText>();
  if (guiTextComponent) guiTextComponent->fontSize = LevelFontSize(fontScale);
}

void LevelDisplay::Layout() {
  LayoutLevelText(guiTextComponent.get(), textColor, horizontalOffsetAmt, verticalOffsetAmt, fontScale);
}

void GoldText::Update() {
  if (Get(keys::FREEMODE) != 0) return;
  Prepare();
  UpdateGold();
}

void GoldText::UpdateGold() {
  // UpdateGold can also be called by name before Prepare has run, so it finds the component
  // itself.
  if (!guiTextComponent) guiTextComponent = GetComponent<engine::GuiText>();
  if (guiTextComponent) guiTextComponent->text = "得分: " + std::to_string(Get(keys::GoldLevel));
  Layout();
}

// The order of the checks matters: survival shows a wave number, then non-stop mode and levels
// above 50 show the plain level, and only then does the map choose the text. An unknown map
// returns false and leaves out unchanged.
bool Goldtext2::TargetText(std::string& out) {
  const std::string target = "目标得分: " + std::to_string(Get(keys::Gold));
  const int level = Get(keys::Level);
  const std::string day = target + "\n 天数 ";
  if (Get(keys::SurvivalMode) == 1) out = target + "\n 波数 " + std::to_string(level);
  else if (Get(keys::NonStopMode) != 0) out = day + std::to_string(level) + " NON STOP";
  else if (level > 50) out = day + std::to_string(level);
  else {
    // Each map covers a block of ten levels, and the subtraction gives the day within it: level 23
    // on map 2 shows day 3.
    switch (Get(keys::Map)) {
      case 0: out = day + std::to_string(level) + " 房子"; break;
      case 1: out = day + std::to_string(level - 10) + " 办公室"; break;
      case 2: out = day + std::to_string(level - 20) + " 超市"; break;
      case 3: out = day + std::to_string(level - 30) + " 咖啡馆"; break;
      case 4: out = day + std::to_string(level - 40) + " 博物馆"; break;
      default: return false;
    }
  }
  return true;
}

void Goldtext2::Update() {
  if (Get(keys::FREEMODE) != 0) return;
  Prepare();
  std::string text;
  // When TargetText returns false the previous text stays, but it is still laid out.
  if (TargetText(text) && guiTextComponent) guiTextComponent->text = text;
  Layout();
}

namespace {
// A template, so the shared fields are registered on each concrete display type; a new display
// type needs its own call.
template <typename T>
void DescribeDisplay(engine::TypeBuilder<T>& t) {
  t.Field("textColor", &T::textColor);
  t.Field("horizontalOffset", &T::horizontalOffset);
  t.Field("verticalOffset", &T::verticalOffset);
  t.Field("horizontalOffsetAmt", &T::horizontalOffsetAmt);
  t.Field("verticalOffsetAmt", &T::verticalOffsetAmt);
  t.Field("fontScale", &T::fontScale);
  t.Field("guiTextComponent", &T::guiTextComponent);
}
}  // namespace

TOVAK_REGISTER(GoldText, engine::Component) {
  DescribeDisplay(t);
  t.Method("UpdateGold", &GoldText::UpdateGold);
}
TOVAK_REGISTER(Goldtext2, engine::Component) { DescribeDisplay(t); }

}  // namespace game
