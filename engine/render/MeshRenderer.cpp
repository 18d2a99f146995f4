/*
 * Passes colours through to the renderer's material and registers its state under the names
 * content uses.
 */
#include "engine/render/MeshRenderer.h"

namespace engine {

void MeshRenderer::SetColors(const ColorProperties& p) {
  // A merge, not a replacement: when a name occurs twice in p, the later entry wins.
  for (const auto& [name, c] : p.entries) material_.SetColor(name, c);
}

TOVAK_REGISTER(MeshRenderer, Component) {
  t.Field("mesh", &MeshRenderer::mesh);
  t.Field("shadowCastingMode", &MeshRenderer::shadowCastingMode);
  t.Field("receiveShadows", &MeshRenderer::receiveShadows);
  t.Property("color", &MeshRenderer::color, static_cast<void (MeshRenderer::*)(const Color&)>(&MeshRenderer::SetColor));
  t.Property("colors", &MeshRenderer::colors, &MeshRenderer::SetColors);
}

}  // namespace engine
