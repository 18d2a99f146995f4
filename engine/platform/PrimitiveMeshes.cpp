/*
 * Generates vertices, normals and triangle indices for the built-in shapes, then measures their
 * bounds. BuildPrimitiveMesh picks the shape and its level of detail; round sides come from
 * Revolve, which turns a profile about Y, and flat parts from Box, Disc or direct quads. They all
 * append to one MeshGeometry through Builder, so a shape can be made of several pieces, as the
 * cylinder is of a side and two caps. Builder::Triangle fixes the winding from an outward
 * direction, which leaves the generators free in their corner order.
 */
#include "engine/platform/PrimitiveMeshes.h"

#include <cmath>

namespace engine {
namespace {

class Builder {
 public:
  explicit Builder(MeshGeometry& g) : g_(g) {}
  std::uint32_t Vertex(Vector3 p, Vector3 n) {
    g_.vertices.push_back({p, n});
    return static_cast<std::uint32_t>(g_.vertices.size() - 1);
  }
  // Keeps the clockwise-from-outside rule whatever order the caller listed the corners in.
  void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c, Vector3 outward) {
    // The cross product must point outward. For the Quad mesh, corners (-0.5,-0.5), (0.5,-0.5),
    // (0.5,0.5) give a cross product of +Z against an outward -Z, so the last two are swapped.
    const Vector3 pa = g_.vertices[a].position, pb = g_.vertices[b].position, pc = g_.vertices[c].position;
    if (Dot(Cross(pb - pa, pc - pa), outward) < 0) std::swap(b, c);
    g_.indices.insert(g_.indices.end(), {a, b, c});
  }
  // The corners must follow the perimeter, because the split runs along the diagonal from a to c.
  void Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, Vector3 outward) {
    Triangle(a, b, c, outward);
    Triangle(a, c, d, outward);
  }

 private:
  MeshGeometry& g_;
};

// Each face gets its own four corners, 24 vertices in all, because a shared corner could hold only
// one normal and the edges would shade as if rounded.
void Box(MeshGeometry& g, Vector3 half) {
  Builder b(g);
  for (int axis = 0; axis < 3; ++axis)
    for (float sign : {-1.0f, 1.0f}) {
      Vector3 n(0);
      n[axis] = sign;
      // The two axes spanning the face, found by cycling: for axis 1 (Y), u is 2 (Z) and v is 0
      // (X).
      const int u = (axis + 1) % 3, v = (axis + 2) % 3;
      std::uint32_t idx[4];
      const float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
      for (int k = 0; k < 4; ++k) {
        Vector3 p(0);
        p[axis] = sign * half[axis];
        p[u] = su[k] * half[u];
        p[v] = sv[k] * half[v];
        idx[k] = b.Vertex(p, n);
      }
      b.Quad(idx[0], idx[1], idx[2], idx[3], n);
    }
}

// A surface of revolution about Y: `profile` gives (radius, y) and the outward normal in
// the XY half plane for each ring, bottom to top.
void Revolve(MeshGeometry& g, const std::vector<Vector2>& ring, const std::vector<Vector2>& normal, int segments) {
  Builder b(g);
  // Indices are offset by what the mesh already holds, so Revolve can add to existing geometry.
  const std::uint32_t base = static_cast<std::uint32_t>(g.vertices.size());
  for (std::size_t r = 0; r < ring.size(); ++r)
    for (int s = 0; s <= segments; ++s) {
      const float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
      const float c = std::cos(a), si = std::sin(a);
      b.Vertex({ring[r].x * c, ring[r].y, ring[r].x * si}, Normalized(Vector3(normal[r].x * c, normal[r].y, normal[r].x * si)));
    }
  // Each ring has one vertex more than it has segments, the last repeating the first position to
  // close the seam. With 20 segments the stride is 21, so on an empty mesh r = 1, s = 2 joins
  // vertices 23, 24, 45 and 44.
  const std::uint32_t stride = static_cast<std::uint32_t>(segments + 1);
  for (std::uint32_t r = 0; r + 1 < ring.size(); ++r)
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
      const std::uint32_t i0 = base + r * stride + s, i1 = i0 + 1, i2 = i0 + stride + 1, i3 = i0 + stride;
      const Vector3 mid = (g.vertices[i0].position + g.vertices[i2].position) * 0.5f;
      const Vector3 out = Normalized(g.vertices[i0].normal + g.vertices[i2].normal);
      // When the two corner normals cancel out, the direction from the origin to the quad's middle
      // decides the winding instead.
      const Vector3 outward = SqrMagnitude(out) > 0 ? out : Normalized(mid);
      // Degenerate triangles at the poles are harmless; skip the fully collapsed ones.
      if (ring[r].x > 1e-6f || ring[r + 1].x > 1e-6f) b.Quad(i0, i1, i2, i3, outward);
    }
}

// A fan around a centre vertex. The rim has its own vertices, so a cap keeps its flat normal where
// it meets the cylinder's side.
void Disc(MeshGeometry& g, float y, float radius, float facing, int segments) {
  Builder b(g);
  const Vector3 n(0, facing, 0);
  const std::uint32_t centre = b.Vertex({0, y, 0}, n);
  std::uint32_t first = 0, prev = 0;
  for (int s = 0; s <= segments; ++s) {
    const float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
    const std::uint32_t v = b.Vertex({radius * std::cos(a), y, radius * std::sin(a)}, n);
    if (s == 0) first = v;
    else b.Triangle(centre, prev, v, n);
    prev = v;
  }
  (void)first;
}

void Sphere(MeshGeometry& g, float radius, float yLow, float yHigh, int rings, int segments) {
  // Hemispheres of radius `radius` around yLow (bottom) and yHigh (top) joined by a band:
  // a sphere when both are 0, a capsule otherwise.
  std::vector<Vector2> ring, normal;
  for (int r = 0; r <= rings; ++r) {
    const float phi = -0.5f * kPi + kPi * static_cast<float>(r) / static_cast<float>(rings);
    const float c = std::cos(phi), s = std::sin(phi);
    const float cy = phi < 0 ? yLow : yHigh;
    // A capsule needs its equator twice, at yLow and at yHigh, to form the straight band between
    // the hemispheres: 14 rings for 12 steps. rings must be even for a step to land on the
    // equator.
    if (r == rings / 2 && yHigh != yLow) {
      ring.push_back({radius * c, yLow + radius * s});
      normal.push_back({c, s});
    }
    ring.push_back({radius * c, cy + radius * s});
    normal.push_back({c, s});
  }
  Revolve(g, ring, normal, segments);
}

}  // namespace

MeshGeometry BuildPrimitiveMesh(PrimitiveMesh mesh, bool coarse) {
  MeshGeometry g;
  // A full sphere has 13 rings of 21 vertices, 273 in all; the coarse one has 7 rings of 13, 91 in
  // all.
  const int rings = coarse ? 6 : 12, segments = coarse ? 12 : 20, sides = coarse ? 12 : 20;  // multiples of 4 keep the extents exact
  switch (mesh) {
    case PrimitiveMesh::Cube: Box(g, Vector3(0.5f)); break;
    case PrimitiveMesh::Sphere: Sphere(g, 0.5f, 0, 0, rings, segments); break;
    case PrimitiveMesh::Capsule: Sphere(g, 0.5f, -0.5f, 0.5f, rings, segments); break;
    case PrimitiveMesh::Cylinder:
      Revolve(g, {{0.5f, -1.0f}, {0.5f, 1.0f}}, {{1, 0}, {1, 0}}, sides);
      Disc(g, 1.0f, 0.5f, 1.0f, sides);
      Disc(g, -1.0f, 0.5f, -1.0f, sides);
      break;
    case PrimitiveMesh::Plane: {
      // A grid rather than one quad: lights that are computed per vertex need the points.
      Builder b(g);
      const Vector3 n(0, 1, 0);
      constexpr int kCells = 10;
      for (int z = 0; z <= kCells; ++z)
        for (int x = 0; x <= kCells; ++x) b.Vertex({-5.0f + static_cast<float>(x), 0, -5.0f + static_cast<float>(z)}, n);
      for (std::uint32_t z = 0; z < kCells; ++z)
        for (std::uint32_t x = 0; x < kCells; ++x) {
          // Rows hold 11 points for 10 cells, so cell x = 2, z = 1 uses vertices 13, 14, 25 and
          // 24.
          const std::uint32_t i = z * (kCells + 1) + x;
          b.Quad(i, i + 1, i + kCells + 2, i + kCells + 1, n);
        }
      break;
    }
    case PrimitiveMesh::Quad: {
      Builder b(g);
      const Vector3 n(0, 0, -1);
      const std::uint32_t a = b.Vertex({-0.5f, -0.5f, 0}, n), c = b.Vertex({0.5f, -0.5f, 0}, n),
                          d = b.Vertex({0.5f, 0.5f, 0}, n), e = b.Vertex({-0.5f, 0.5f, 0}, n);
      b.Quad(a, c, d, e, n);
      break;
    }
  }
  // A value that matches no case leaves the mesh empty with zero bounds. Otherwise the bounds grow
  // from the first vertex, so the origin is not counted unless the shape reaches it.
  if (!g.vertices.empty()) {
    g.boundsMin = g.boundsMax = g.vertices[0].position;
    for (const MeshVertex& v : g.vertices) {
      g.boundsMin = glm::min(g.boundsMin, v.position);
      g.boundsMax = glm::max(g.boundsMax, v.position);
    }
  }
  return g;
}

}  // namespace engine
