/*
 * Passes commands and alerts to the host through ClientIdeSystem, choosing between a Chinese and
 * an English text by the game's language.
 */
#include "game/host/AdShow.h"

#include <cctype>

#include "engine/runtime/Game.h"
#include "game/host/ClientIde.h"
#include "game/host/ClientIdeSystem.h"

namespace game {

void AdShow::AdWin() { ClientIdeSystem::Control(ClientIde::Native, "103", TestPrefix(true)); }
void AdShow::AdLost() { ClientIdeSystem::Control(ClientIde::Native, "104", TestPrefix(true)); }

void AdShow::AdAlert(std::string_view ch, std::string_view en) {
  ClientIdeSystem::Control(ClientIde::Alert, IsChinese() ? ch : en);
}

std::string AdShow::AdFanYi(std::string_view ch, std::string_view en) { return std::string(IsChinese() ? ch : en); }

bool AdShow::IsChinese() {
  engine::Game* game = engine::Game::CurrentOrNull();
  // With no game running there is no language to read, so the English text is chosen.
  if (!game) return false;
  // Device languages arrive as "zh", "zh-CN", "zh_TW", "zh-Hans" or by name ("Chinese",
  // "ChineseSimplified", "ChineseTraditional").
  std::string lang = game->language();
  for (char& c : lang) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto startsWith = [&](std::string_view p) { return lang.compare(0, p.size(), p) == 0; };
  // The separator is required so that a longer code merely starting with "zh" does not match;
  // "zh_TW" is lowered to "zh_tw" and does.
  if (lang == "zh" || startsWith("zh-") || startsWith("zh_")) return true;
  return startsWith("chinese");
}

}  // namespace game
