#pragma once
// The debug in-game menu, opened and closed by the "Main Menu" input (FPSPlayer keeps the
// state and freezes time while it shows). It stores the chosen game type under "Game Type"
// and offers a few switches that make testing a level quick.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace game {

class FPSPlayer;

class MainMenu : public engine::Component {
 public:
  float buttonWidth = 240, buttonHeight = 34, spacing = 6;

  void Start() override;
  void OnGUI() override;

  // What the buttons do, callable on their own.
  void ResumeGame();
  void RestartMap();
  void SetGameType(int type);
  void GiveAllWeapons();
  void ToggleInvulnerable();
  void ToggleHungerThirst();
  void ToggleFreeAimZooming();
  void ExitGame();

 private:
  engine::Ref<FPSPlayer> player_;
};

}  // namespace game
