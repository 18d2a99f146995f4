/*
 * Runs one game in a desktop window: a failed Open returns kDesktopNoDisplay without running a
 * frame, otherwise the loop's exit code comes back.
 */
#include "engine/platform/DesktopHost.h"

#include "engine/core/Log.h"
#include "engine/platform/DesktopApp.h"

namespace engine {

int RunDesktop(Game& game, PrefStore& prefs, const DesktopOptions& options) {
  DesktopApp app(game, prefs, options);
  const WindowStatus status = app.Open();
  if (status != WindowStatus::Ok) {
    Log::Warning(Str("desktop front end unavailable: ", app.error()));
    return kDesktopNoDisplay;
  }
  return app.Run();
}

}  // namespace engine
