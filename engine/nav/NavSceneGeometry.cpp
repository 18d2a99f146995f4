/*
 * Collects bake input by handing each matching collider's triangles to AddShape, reusing two
 * scratch buffers.
 */
#include "engine/nav/NavSceneGeometry.h"

#include "engine/runtime/Game.h"
#include "engine/physics/Collider.h"

namespace engine {

void GatherStaticGeometry(const Game& game, int layerMask, NavMeshSource& out) {
  std::vector<Vector3> verts;
  std::vector<int> tris;
  for (Collider* c : game.FindObjectsOfType<Collider>()) {
    if (!c->isStaticGeometry()) continue;
    const int layer = c->gameObject()->layer();
    // The range test must come first, since shifting by such a layer is undefined; mask 5 admits
    // layers 0 and 2.
    if (layer < 0 || layer > 31 || !(static_cast<unsigned>(layerMask) & (1u << layer))) continue;
    verts.clear();
    tris.clear();
    c->AppendWorldTriangles(verts, tris);
    out.AddShape(verts, tris);
  }
}

}  // namespace engine
