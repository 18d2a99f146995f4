/*
 * Lets a scenario click UI by object path or by label. ClickUiPath checks the object, clicks
 * through the EventSystem at the widget's centre, then compares who received the click with who
 * should have and returns a message on a mismatch. ClickGuiButton only arms a click for a later
 * GUI pass.
 */
#include "engine/ui/UiScenario.h"

#include "engine/runtime/Game.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GuiSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiModule.h"

namespace engine {
// Any part of the UI used brings in all of it (see UiModule.h).
[[gnu::used]] static void (*const kLinkUi)() = &LinkUiModule;

std::string ClickUiPath(Game& game, std::string_view path) {
  game.MakeCurrent();
  GameObject* go = game.Find(path);
  const std::string quoted = Str("\"", path, "\"");
  if (!go) return "no object " + quoted;
  Selectable* widget = go->GetComponent<Button>();
  if (!widget) widget = go->GetComponent<Toggle>();
  if (!widget) return quoted + " has no Button or Toggle";
  if (!go->activeInHierarchy()) return quoted + " is inactive";
  if (!widget->enabled()) return Str(quoted, ": its ", widget->type().name, " is disabled");
  const RectTransform* rt = go->GetComponent<RectTransform>();
  if (!rt) return quoted + " has no RectTransform";
  const Rect box = rt->screenRect();
  const Vector2 centre = box.center();
  // Read before the click, since the handlers may disable or destroy the widget.
  const bool interactable = widget->IsInteractable();
  const ObjectHandle want = go->handle();  // the click may destroy the object
  const ClickReport report = game.Require<EventSystem>().Click(centre);
  const std::string at = Str("the click at (", centre.x, ", ", centre.y, ")");
  // The receiver is compared first, so a covered widget is reported as covered even when it is
  // also not interactable. Whoever took the click is named in preference to what was merely hit.
  if (report.clickHandle != want) {
    if (!report.clickPath.empty()) return Str(at, " on ", quoted, " went to \"", report.clickPath, "\": it is covered");
    if (!report.hitPath.empty()) return Str(at, " on ", quoted, " hit \"", report.hitPath, "\", which covers it");
    return Str(at, " on ", quoted, " hit nothing clickable (no raycast target there, or clicks are blocked)");
  }
  if (!interactable) return quoted + " is not interactable";
  return {};
}

std::string ClickGuiButton(Game& game, std::string_view label) {
  if (label.empty()) return "a GUI click needs a button label";
  game.Require<GuiSystem>().ArmClick(std::string(label));
  game.SetGuiPass(true);
  return {};
}

}  // namespace engine
