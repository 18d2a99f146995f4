#pragma once
// Geometry of the built-in meshes, in the engine's left-handed frame and at the sizes content
// expects: Cube 1 m a side, Sphere 1 m across, Capsule and Cylinder 2 m tall and 1 m across
// (along Y), Plane 10 × 10 m facing +Y, Quad 1 × 1 m in XY facing -Z (towards a camera that
// looks along +Z). Front faces wind clockwise as seen from outside.
#include <cstdint>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

struct MeshVertex {
  Vector3 position;
  Vector3 normal;
};

struct MeshGeometry {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;
  Vector3 boundsMin{0, 0, 0}, boundsMax{0, 0, 0};
};

// `coarse`: fewer segments for the curved meshes (what a distant object is drawn with).
MeshGeometry BuildPrimitiveMesh(PrimitiveMesh mesh, bool coarse = false);

}  // namespace engine
