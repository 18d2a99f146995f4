#include "game/host/AdShow.h"

#include "engine/core/Log.h"

namespace game {

void AdShow::AdWin() { engine::Log::Info("AdShow.AdWin: no ad placement configured"); }
void AdShow::AdLost() { engine::Log::Info("AdShow.AdLost: no ad placement configured"); }

}  // namespace game
