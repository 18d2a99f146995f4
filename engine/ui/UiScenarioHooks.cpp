// Gives the scenario runner's `click` step its way into the UI.
#include "engine/scenario/ScenarioRunner.h"
#include "engine/ui/GuiSystem.h"
#include "engine/ui/UiScenario.h"

namespace engine {
namespace {
[[maybe_unused]] const bool registered = [] {
  SetScenarioClickHooks({&ClickUiPath, &ClickGuiButton,
                         [](Game& g) { return g.Require<GuiSystem>().TakeMissedClicks(); }});
  return true;
}();
}  // namespace
}  // namespace engine
