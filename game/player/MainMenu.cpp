/*
 * Draws a column of ten buttons while the player's menuDisplayed flag is set, and turns a click
 * into a change of player state, progress keys or scene. OnGUI draws the whole column first,
 * remembers one clicked index and then calls the matching method. Those methods act on the
 * FPSPlayer that Start finds on the same object, on objects searched for in the scene, or on the
 * stored keys. Most of them leave the menu open.
 */
#include "game/player/MainMenu.h"

#include <string>

#include "engine/content/ContentLibrary.h"
#include "engine/runtime/Game.h"
#include "engine/core/Log.h"
#include "engine/reflect/Reflect.h"
#include "engine/ui/Gui.h"
#include "engine/ui/Screen.h"
#include "game/player/FPSPlayer.h"
#include "game/player/WeaponPivot.h"
#include "game/progress/ProgressKeys.h"
#include "game/weapons/WeaponBehavior.h"

namespace game {

void MainMenu::Start() { player_ = GetComponent<FPSPlayer>(); }

void MainMenu::OnGUI() {
  if (!player_ || !player_->menuDisplayed) return;
  // The position of a label is its case number in the switch below, so reorder both together. The
  // count of ten is repeated in the box height and in the loop.
  static const char* const labels[] = {"Resume Game",      "Restart Map",      "Story Mode",   "Faction War",
                                       "Wave Survival",    "Give All Weapons", "Invulnerable", "Hunger and Thirst",
                                       "Free Aim Zooming", "Exit Game"};
  const float x = static_cast<float>(engine::Screen::width()) * 0.5f - buttonWidth * 0.5f;
  float y = 40;
  // With the default sizes the box is 10 * 40 + 50 = 450 high from y = 30 to 480, and the last
  // button ends at 70 + 9 * 40 + 34 = 464.
  engine::Gui::Box(engine::Rect(x - 10, y - 10, buttonWidth + 20, 10 * (buttonHeight + spacing) + 50),
                   engine::Str("Game Type ", Get(keys::GameType)));
  y += 30;
  int clicked = -1;
  for (int i = 0; i < 10; ++i) {
    // Button stands left of the && so that it runs for all ten entries even after a click was
    // found; the first click wins.
    if (engine::Gui::Button(engine::Rect(x, y, buttonWidth, buttonHeight), labels[i]) && clicked < 0) clicked = i;
    y += buttonHeight + spacing;
  }
  // Acting only after the loop means that a scene or mode change cannot happen halfway through the
  // drawing.
  switch (clicked) {
    case 0:
      ResumeGame();
      break;
    case 1:
      RestartMap();
      break;
    case 2:
      SetGameType(0);
      break;
    case 3:
      SetGameType(1);
      break;
    case 4:
      SetGameType(2);
      break;
    case 5:
      GiveAllWeapons();
      break;
    case 6:
      ToggleInvulnerable();
      break;
    case 7:
      ToggleHungerThirst();
      break;
    case 8:
      ToggleFreeAimZooming();
      break;
    case 9:
      ExitGame();
      break;
    default:
      break;
  }
}

void MainMenu::ResumeGame() {
  // ToggleMenu flips the state, so without the menuDisplayed check a call from elsewhere could
  // open the menu instead of closing it.
  if (player_ && player_->menuDisplayed) player_->ToggleMenu();
}

void MainMenu::RestartMap() {
  if (player_) player_->RestartMap();
}

// Story mode and faction war play the level as numbered levels do (invulnerable); wave
// survival makes the player mortal. Restart Map starts the level over in the chosen mode.
void MainMenu::SetGameType(int type) {
  // Both keys are written before ApplyMode, so they already hold the new mode when it runs.
  Set(keys::GameType, type);
  Set(keys::SurvivalMode, type == 2 ? 1 : 0);
  if (player_) player_->ApplyMode();
}

void MainMenu::GiveAllWeapons() {
  for (WeaponBehavior* w : game().FindObjectsOfType<WeaponBehavior>(true)) w->inventory.haveWeapon = true;
}

void MainMenu::ToggleInvulnerable() {
  if (player_) player_->invulnerable = !player_->invulnerable;
}

void MainMenu::ToggleHungerThirst() {
  if (!player_) return;
  // A mixed state goes to both on: hunger on and thirst off gives !(true && false) = true. Only
  // when both are on does a call switch both off.
  const bool on = !(player_->usePlayerHunger && player_->usePlayerThirst);
  player_->usePlayerHunger = player_->usePlayerThirst = on;
}

void MainMenu::ToggleFreeAimZooming() {
  if (auto* pivot = game().FindObjectOfType<WeaponPivot>(true)) pivot->deadzoneZooming = !pivot->deadzoneZooming;
}

void MainMenu::ExitGame() {
  // The time scale is global and the open menu holds it frozen, so it is restored before the next
  // scene loads.
  engine::Time::SetTimeScale(1);
  if (player_) player_->menuDisplayed = false;
  if (game().content().HasScene("Menu"))
    game().LoadScene("Menu");
  else
    engine::Log::Info("MainMenu: no \"Menu\" scene to exit to");
}

TOVAK_REGISTER(MainMenu, engine::Component) {
  t.Field("buttonWidth", &MainMenu::buttonWidth);
  t.Field("buttonHeight", &MainMenu::buttonHeight);
  t.Field("spacing", &MainMenu::spacing);
  t.Method("ResumeGame", &MainMenu::ResumeGame);
  t.Method("RestartMap", &MainMenu::RestartMap);
  t.Method("SetGameType", &MainMenu::SetGameType);
  t.Method("GiveAllWeapons", &MainMenu::GiveAllWeapons);
  t.Method("ToggleInvulnerable", &MainMenu::ToggleInvulnerable);
  t.Method("ToggleHungerThirst", &MainMenu::ToggleHungerThirst);
  t.Method("ToggleFreeAimZooming", &MainMenu::ToggleFreeAimZooming);
  t.Method("ExitGame", &MainMenu::ExitGame);
}

}  // namespace game
