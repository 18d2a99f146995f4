#pragma once
// Clicking UI from scenarios and tests, through the same paths a player's pointer takes.
//
// A scenario step {"click": "Canvas/PausePanel/Continue"} maps to
//   std::string err = ClickUiPath(game, "Canvas/PausePanel/Continue");
// run between frames (the click is handled inside the call; the button's bound methods have
// run when it returns); a non-empty err fails the step with that message. For buttons drawn
// by OnGUI, {"click": {"gui": "Start"}} maps to
//   ClickGuiButton(game, "Start");  then the next frame runs the pass, and
//   game.Require<GuiSystem>().TakeMissedClicks() after it names the labels no button took.
#include <string>
#include <string_view>

namespace engine {

class Game;

// Presses and releases the pointer at the centre of the Button or Toggle at that path (a
// path with '/' from a root, inactive objects included; a bare name the first active object).
// Returns "" when that widget received the click and was interactable, else what was wrong:
// no such object, no Button/Toggle on it, inactive, disabled, covered by another object,
// nothing clickable there, or not interactable (then its handlers did not run).
std::string ClickUiPath(Game& game, std::string_view objectPath);

// Arms a click for the first enabled Gui::Button drawn with this label in the next GUI pass,
// and turns the headless GUI pass on so that the pass runs. Returns "" (or an error for an
// empty label); whether a button took it is known after the frame (see above).
std::string ClickGuiButton(Game& game, std::string_view label);

}  // namespace engine
