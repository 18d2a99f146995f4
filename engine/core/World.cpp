/*
 * Keeps one current world pointer per thread, null until SetCurrent stores one.
 */
#include "engine/core/World.h"

namespace engine {
namespace {
thread_local World* g_currentWorld = nullptr;
}  // namespace

World* World::CurrentOrNull() { return g_currentWorld; }
void World::SetCurrent(World* world) { g_currentWorld = world; }

}  // namespace engine
