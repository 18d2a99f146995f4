/*
 * Forwards static navigation calls to the current game's NavSystem, looked up afresh on every
 * call. With no game, system or mesh to ask, the calls return false or null.
 */
#include "engine/nav/NavMesh.h"

#include "engine/runtime/Game.h"
#include "engine/nav/NavMeshData.h"
#include "engine/nav/NavSystem.h"

namespace engine {
namespace {
NavSystem* CurrentSystem() {
  Game* g = Game::CurrentOrNull();
  return g ? g->Find<NavSystem>() : nullptr;
}
}  // namespace

NavMeshData* NavMesh::current() {
  NavSystem* s = CurrentSystem();
  return s ? s->navMesh() : nullptr;
}

bool NavMesh::SamplePosition(const Vector3& source, NavMeshHit& hit, float maxDistance, int areaMask) {
  if (NavMeshData* m = current()) return m->SamplePosition(source, hit, maxDistance, areaMask);
  // Reset so that a hit left over from an earlier query cannot be taken for this one's.
  hit = NavMeshHit{};
  hit.position = source;
  return false;
}

bool NavMesh::CalculatePath(const Vector3& source, const Vector3& target, int areaMask, NavMeshPath& path) {
  if (NavMeshData* m = current()) return m->CalculatePath(source, target, areaMask, path);
  path.Clear();
  return false;
}

bool NavMesh::Bake() {
  NavSystem* s = CurrentSystem();
  // Asks for the system rather than current(), since no mesh need exist yet.
  return s && s->Bake();
}

bool NavMesh::Bake(const NavMeshSource& source, const NavMeshBuildSettings& settings) {
  NavSystem* s = CurrentSystem();
  return s && s->Bake(source, settings);
}

}  // namespace engine
