#pragma once
// Where a scene's navigation mesh comes from: the triangles of its static colliders.
#include "engine/nav/NavMeshSource.h"

namespace engine {

class Game;

// Appends, one shape per collider, the world triangles of every enabled static collider
// on an active object of the game's loaded scenes whose layer is in layerMask.
void GatherStaticGeometry(const Game& game, int layerMask, NavMeshSource& out);

}  // namespace engine
