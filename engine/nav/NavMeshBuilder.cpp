/*
 * Turns triangle soup into a tiled Detour navigation mesh, using Recast for the voxel work.
 * Prepare drops unusable triangles and sorts the rest into closed convex solids and loose
 * surfaces; Build then derives one rcConfig, hands every triangle and solid to the tiles it can
 * affect, and runs BuildTile on each non-empty tile. Tiles are baked separately, so each one also
 * voxelises a border of its surroundings to make edges line up with its neighbours. The grid
 * corner, tile width and half-cell vertical offset are shared between Build and BuildTile and have
 * to stay in step.
 */
#include "engine/nav/NavMeshBuilder.h"

#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/Recast.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/Log.h"
#include "engine/nav/NavMeshDataInternal.h"

namespace engine {
namespace {

static_assert(sizeof(Vector3) == 3 * sizeof(float), "Recast reads vertices as packed floats");

// Most tiles a 32-bit polygon reference can address alongside enough polygons per tile.
constexpr int kMaxTileBits = 14;
// A detail sample spacing (m) no polygon can hold a sample at: the detail pass then only
// triangulates each polygon.
constexpr float kNoDetailSamples = 1.0e4f;
// Shapes with more triangles than this are never tested for convexity (terrain, levels).
constexpr int kMaxSolidShapeTriangles = 512;

// Passes on Recast's errors alone, and as warnings, because a failed tile is left out while the
// bake carries on.
class BuildContext final : public rcContext {
 public:
  // The base constructor's false turns off both logging and timers; only logging is switched back
  // on.
  BuildContext() : rcContext(false) { enableLog(true); }

 protected:
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    if (category == RC_LOG_ERROR) Log::Warning(Str("navmesh bake: ", std::string_view(msg, static_cast<std::size_t>(len))));
  }
};

// Ties each Recast object to its own free function, so the many early returns in BuildTile release
// whatever was allocated so far.
template <typename T, void (*Free)(T*)>
struct RcDeleter {
  void operator()(T* p) const { Free(p); }
};
using HeightfieldPtr = std::unique_ptr<rcHeightfield, RcDeleter<rcHeightfield, rcFreeHeightField>>;
using CompactPtr = std::unique_ptr<rcCompactHeightfield, RcDeleter<rcCompactHeightfield, rcFreeCompactHeightfield>>;
using ContourPtr = std::unique_ptr<rcContourSet, RcDeleter<rcContourSet, rcFreeContourSet>>;
using PolyMeshPtr = std::unique_ptr<rcPolyMesh, RcDeleter<rcPolyMesh, rcFreePolyMesh>>;
using DetailPtr = std::unique_ptr<rcPolyMeshDetail, RcDeleter<rcPolyMeshDetail, rcFreePolyMeshDetail>>;

struct Tri {
  int v[3];
  unsigned char area;
};

struct SolidShape {
  std::vector<int> tris;  // into the prepared triangle list
  Vector3 bmin, bmax;
};

// The baking inputs after validation: triangles, which of them are solid shapes, bounds.
struct Prepared {
  // Borrowed from the NavMeshSource, which therefore has to outlive this struct.
  const std::vector<Vector3>* verts = nullptr;
  std::vector<Tri> tris;
  // Indices into tris of every triangle that no solid claimed.
  std::vector<int> openTris;
  std::vector<SolidShape> solids;
  // Starts inside out so the first kept triangle sets both corners; vertices used only by skipped
  // triangles do not widen it.
  Vector3 bmin{kInfinity}, bmax{-kInfinity};
};

// Walkable on either face: colliders are solid from both sides, and the winding of
// triangles coming from physics or tools is not something the bake should depend on.
unsigned char AreaOf(const Vector3& a, const Vector3& b, const Vector3& c, float cosSlope, bool* degenerate) {
  const Vector3 n = Cross(b - a, c - a);
  // Twice the triangle's area. The test below is phrased so that a NaN length also counts as
  // degenerate.
  const float len = Magnitude(n);
  *degenerate = !(len > 1e-12f);
  if (*degenerate) return RC_NULL_AREA;
  // Compares the normal's vertical share with the cosine of the slope limit: at 45 degrees the
  // limit is about 0.707, so a 60 degree incline (0.5) is not walkable.
  return std::fabs(n.y) / len >= cosSlope ? RC_WALKABLE_AREA : RC_NULL_AREA;
}

// Closed (area vectors cancel) and convex (every corner behind or on every face plane).
bool IsClosedConvex(const Prepared& p, const std::vector<int>& tris) {
  // Four faces are the least that can enclose a volume. The upper limit bounds the quadratic test
  // below: 512 triangles already cost 512 x 1536 = 786,432 distance checks.
  if (tris.size() < 4 || tris.size() > static_cast<std::size_t>(kMaxSolidShapeTriangles)) return false;
  const auto& V = *p.verts;
  Vector3 sum(0), lo(kInfinity), hi(-kInfinity);
  float total = 0;
  for (int t : tris) {
    const Tri& tri = p.tris[static_cast<std::size_t>(t)];
    const Vector3 n = Cross(V[tri.v[1]] - V[tri.v[0]], V[tri.v[2]] - V[tri.v[0]]);
    sum += n;
    total += Magnitude(n);
    for (int k : tri.v) {
      lo = glm::min(lo, V[k]);
      hi = glm::max(hi, V[k]);
    }
  }
  // The cancelling relies on consistent winding; a shape with mixed winding normally fails here
  // and is baked as loose triangles instead.
  if (!(total > 0) || Magnitude(sum) > 1e-3f * total) return false;
  // Scales with the shape so rounding in large coordinates is tolerated: a 10 m diagonal allows
  // about 1 cm.
  const float tol = 1e-3f * Magnitude(hi - lo) + 1e-5f;
  bool volume = false;
  for (int t : tris) {
    const Tri& tri = p.tris[static_cast<std::size_t>(t)];
    const Vector3 n = Normalized(Cross(V[tri.v[1]] - V[tri.v[0]], V[tri.v[2]] - V[tri.v[0]]));
    const float d = Dot(n, V[tri.v[0]]);
    float below = 0, above = 0;
    for (int u : tris)
      for (int k : p.tris[static_cast<std::size_t>(u)].v) {
        const float s = Dot(n, V[k]) - d;
        below = std::min(below, s);
        above = std::max(above, s);
      }
    // Corners may lie on either side of a face, since the winding may point inward, but not on
    // both sides of the same one.
    if (below < -tol && above > tol) return false;
    if (below < -tol || above > tol) volume = true;
  }
  // Rejects flat shapes. A quad with two triangles facing up and two facing down has cancelling
  // area vectors, yet no corner leaves its plane, so it holds no volume.
  return volume;
}

bool Prepare(const NavMeshSource& src, const NavMeshBuildSettings& s, Prepared& p) {
  p.verts = &src.vertices;
  const int nv = static_cast<int>(src.vertices.size());
  const int nt = src.triangleCount();
  const float cosSlope = std::cos(s.agentSlope * kDeg2Rad);
  // Shapes name ranges of source triangles, while p.tris is compacted. If triangle 1 of 4 is
  // skipped, this holds 0, -1, 1, 2.
  std::vector<int> index(static_cast<std::size_t>(nt), -1);  // source triangle -> prepared
  int rejected = 0;
  for (int t = 0; t < nt; ++t) {
    Tri tri;
    bool ok = true;
    for (int k = 0; k < 3; ++k) {
      tri.v[k] = src.indices[static_cast<std::size_t>(3 * t + k)];
      // The range checks come first so that a bad index is never used to fetch a vertex.
      ok = ok && tri.v[k] >= 0 && tri.v[k] < nv && Finite(src.vertices[static_cast<std::size_t>(tri.v[k])]);
    }
    if (!ok) {
      ++rejected;
      continue;
    }
    bool degenerate = false;
    tri.area = AreaOf(src.vertices[tri.v[0]], src.vertices[tri.v[1]], src.vertices[tri.v[2]], cosSlope, &degenerate);
    // Left at -1 in the index like a rejected triangle, but not counted in the warning.
    if (degenerate) continue;  // covers no cell
    index[static_cast<std::size_t>(t)] = static_cast<int>(p.tris.size());
    p.tris.push_back(tri);
    for (int k : tri.v) {
      p.bmin = glm::min(p.bmin, src.vertices[k]);
      p.bmax = glm::max(p.bmax, src.vertices[k]);
    }
  }
  if (rejected) Log::Warning(Str("navmesh bake: ", rejected, " triangle(s) with bad indices or coordinates skipped"));
  if (p.tris.empty()) return false;

  // Keeps each triangle in at most one solid; when shapes share triangles, the first accepted in
  // source order takes them.
  std::vector<char> claimed(p.tris.size(), 0);
  for (const NavMeshSource::Shape& shape : src.shapes) {
    // Trims the range to the triangles that exist: first 10, count 5 in a source of 12 gives 10
    // and 11.
    const int first = std::clamp(shape.firstTriangle, 0, nt);
    const int last = std::clamp(shape.firstTriangle + std::max(shape.triangleCount, 0), first, nt);
    SolidShape solid;
    bool overlap = false;
    for (int t = first; t < last; ++t) {
      const int i = index[static_cast<std::size_t>(t)];
      if (i < 0) continue;
      overlap = overlap || claimed[static_cast<std::size_t>(i)];
      solid.tris.push_back(i);
    }
    // Triangles of a refused shape stay unclaimed and end up in openTris, so nothing is lost.
    // Missing degenerate triangles do not upset the closed test, as they add no area, whereas a
    // rejected one leaves a hole.
    if (overlap || !IsClosedConvex(p, solid.tris)) continue;
    solid.bmin = Vector3(kInfinity);
    solid.bmax = Vector3(-kInfinity);
    for (int i : solid.tris) {
      claimed[static_cast<std::size_t>(i)] = 1;
      for (int k : p.tris[static_cast<std::size_t>(i)].v) {
        solid.bmin = glm::min(solid.bmin, src.vertices[k]);
        solid.bmax = glm::max(solid.bmax, src.vertices[k]);
      }
    }
    p.solids.push_back(std::move(solid));
  }
  for (std::size_t i = 0; i < p.tris.size(); ++i)
    if (!claimed[i]) p.openTris.push_back(static_cast<int>(i));
  return true;
}

// What one tile rasterises, as indices into Prepared::tris and Prepared::solids. An index can sit
// in several jobs, because a shape near a tile edge also falls in the neighbour's border.
struct TileJob {
  std::vector<int> openTris;
  std::vector<int> solids;
};

// A solid shape enters the tile as one span per column, from its lowest to its highest
// voxel, taking the area of its top surface.
void AddSolid(rcContext& ctx, rcHeightfield& hf, const Prepared& p, const SolidShape& shape, int mergeThr) {
  // Rasterising only the faces would leave a hollow between bottom and top, and as faces count as
  // walkable from both sides, a tall box could gain a floor inside it. The shape is therefore
  // drawn into a scratch heightfield first and its columns are filled before they reach hf.
  const float cs = hf.cs;
  // The scratch grid covers just the columns under the shape's bounds, cut to the tile; a shape
  // wholly outside leaves the range empty.
  const int x0 = std::max(0, static_cast<int>(std::floor((shape.bmin.x - hf.bmin[0]) / cs)));
  const int z0 = std::max(0, static_cast<int>(std::floor((shape.bmin.z - hf.bmin[2]) / cs)));
  const int x1 = std::min(hf.width - 1, static_cast<int>(std::floor((shape.bmax.x - hf.bmin[0]) / cs)));
  const int z1 = std::min(hf.height - 1, static_cast<int>(std::floor((shape.bmax.z - hf.bmin[2]) / cs)));
  if (x0 > x1 || z0 > z1) return;
  const int w = x1 - x0 + 1, h = z1 - z0 + 1;
  // Aligned with hf's columns and sharing its base height and cell height, so span heights can be
  // copied across without conversion.
  float bmin[3] = {hf.bmin[0] + static_cast<float>(x0) * cs, hf.bmin[1], hf.bmin[2] + static_cast<float>(z0) * cs};
  float bmax[3] = {bmin[0] + static_cast<float>(w) * cs, hf.bmax[1], bmin[2] + static_cast<float>(h) * cs};
  HeightfieldPtr tmp(rcAllocHeightfield());
  if (!tmp || !rcCreateHeightfield(&ctx, *tmp, w, h, bmin, bmax, cs, hf.ch)) return;
  const auto& V = *p.verts;
  for (int i : shape.tris) {
    const Tri& t = p.tris[static_cast<std::size_t>(i)];
    rcRasterizeTriangle(&ctx, Ptr(V[t.v[0]]), Ptr(V[t.v[1]]), Ptr(V[t.v[2]]), t.area, *tmp, mergeThr);
  }
  for (int z = 0; z < h; ++z)
    for (int x = 0; x < w; ++x) {
      const rcSpan* s = tmp->spans[x + z * w];
      if (!s) continue;
      // Spans in a column are linked from the bottom up, so the first one holds the lowest voxel.
      const unsigned smin = s->smin;
      unsigned smax = 0;
      for (const rcSpan* q = s; q; q = q->next) smax = std::max(smax, static_cast<unsigned>(q->smax));
      unsigned char area = RC_NULL_AREA;
      // Surfaces within mergeThr voxels of the top count as the top, and walkable wins over null.
      // With a threshold of 2 and a top at 15, a span ending at 13 has a say and one ending at 12
      // has not.
      for (const rcSpan* q = s; q; q = q->next)
        if (static_cast<int>(smax) - static_cast<int>(q->smax) <= mergeThr)
          area = std::max(area, static_cast<unsigned char>(q->area));
      rcAddSpan(&ctx, hf, x + x0, z + z0, static_cast<unsigned short>(smin), static_cast<unsigned short>(smax), area,
                mergeThr);
    }
}

// Returns Detour tile data (owned by the caller, freed with dtFree) or null when the tile
// holds nothing walkable. *polys receives its polygon count.
unsigned char* BuildTile(rcContext& ctx, const Prepared& p, const TileJob& job, const rcConfig& base,
                         NavMeshPartition partition, int tx, int ty, int maxPolys, int* dataSize, int* polys) {
  *dataSize = 0;
  *polys = 0;
  // Copied because the horizontal bounds differ per tile; the vertical ones stay as Build set
  // them, giving all tiles the same height steps.
  rcConfig cfg = base;
  const float tileW = static_cast<float>(cfg.tileSize) * cfg.cs;
  const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
  // With 12.8 m tiles and a 1 m border, tile 1 covers 11.8 to 26.6 m from the mesh corner: 14.8 m,
  // which is the 74 cells of cfg.width at 0.2 m.
  cfg.bmin[0] = p.bmin.x + static_cast<float>(tx) * tileW - border;
  cfg.bmin[2] = p.bmin.z + static_cast<float>(ty) * tileW - border;
  cfg.bmax[0] = p.bmin.x + static_cast<float>(tx + 1) * tileW + border;
  cfg.bmax[2] = p.bmin.z + static_cast<float>(ty + 1) * tileW + border;

  HeightfieldPtr hf(rcAllocHeightfield());
  if (!hf || !rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) return nullptr;
  const auto& V = *p.verts;
  for (int i : job.openTris) {
    const Tri& t = p.tris[static_cast<std::size_t>(i)];
    rcRasterizeTriangle(&ctx, Ptr(V[t.v[0]]), Ptr(V[t.v[1]]), Ptr(V[t.v[2]]), t.area, *hf, cfg.walkableClimb);
  }
  for (int s : job.solids) AddSolid(ctx, *hf, p, p.solids[static_cast<std::size_t>(s)], cfg.walkableClimb);

  // This filter can make spans walkable and the next two only take that away, so it has to run
  // first.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);

  CompactPtr chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf)) return nullptr;
  // The compact form replaces the heightfield from here on; freeing it early lowers peak memory.
  hf.reset();
  // Pulls the walkable area back by the agent's radius, so that a path for its centre keeps its
  // body clear of walls. Regions must be built from the shrunken area.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return nullptr;
  switch (partition) {
    case NavMeshPartition::Monotone:
      if (!rcBuildRegionsMonotone(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) return nullptr;
      break;
    case NavMeshPartition::Layers:
      // Takes no merge area, so mergeRegionSize has no effect with this partition.
      if (!rcBuildLayerRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea)) return nullptr;
      break;
    case NavMeshPartition::Watershed:
      // Watershed regions grow from this field, so it must be built before them.
      if (!rcBuildDistanceField(&ctx, *chf)) return nullptr;
      if (!rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) return nullptr;
      break;
  }

  ContourPtr cset(rcAllocContourSet());
  if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) return nullptr;
  // An ordinary outcome for a tile without walkable ground, hence no log line.
  if (cset->nconts == 0) return nullptr;
  PolyMeshPtr pmesh(rcAllocPolyMesh());
  if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return nullptr;
  DetailPtr dmesh(rcAllocPolyMeshDetail());
  if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
    return nullptr;
  if (pmesh->npolys == 0) return nullptr;
  // Detour indexes a tile's vertices with 16 bits, and maxPolys is what the polygon part of a
  // reference can hold. A tile over either limit is dropped whole.
  if (pmesh->nverts >= 0xffff || pmesh->npolys > maxPolys) {
    Log::Warning(Str("navmesh bake: tile ", tx, ",", ty, " has too many polygons (", pmesh->npolys, "); left out"));
    return nullptr;
  }
  // Walkability moves from Recast's area code into the flag bit that NavMeshData's query filter
  // tests; the area becomes 0 for all polygons.
  for (int i = 0; i < pmesh->npolys; ++i) {
    const bool walkable = pmesh->areas[i] == RC_WALKABLE_AREA;
    pmesh->areas[i] = 0;
    pmesh->flags[i] = walkable ? kWalkableAreaFlag : 0;
  }

  dtNavMeshCreateParams params;
  // Zeroing also leaves the off-mesh connection count at 0, so none are read.
  std::memset(&params, 0, sizeof params);
  params.verts = pmesh->verts;
  params.vertCount = pmesh->nverts;
  params.polys = pmesh->polys;
  params.polyAreas = pmesh->areas;
  params.polyFlags = pmesh->flags;
  params.polyCount = pmesh->npolys;
  params.nvp = pmesh->nvp;
  params.detailMeshes = dmesh->meshes;
  params.detailVerts = dmesh->verts;
  params.detailVertsCount = dmesh->nverts;
  params.detailTris = dmesh->tris;
  params.detailTriCount = dmesh->ntris;
  // Sent back in whole voxels rather than as the raw settings, to match what was baked: a 1.75 m
  // agent at 0.2 m cells took 9 voxels and is stored as 1.8 m.
  params.walkableHeight = static_cast<float>(cfg.walkableHeight) * cfg.ch;
  params.walkableRadius = static_cast<float>(cfg.walkableRadius) * cfg.cs;
  params.walkableClimb = static_cast<float>(cfg.walkableClimb) * cfg.ch;
  params.tileX = tx;
  params.tileY = ty;
  params.tileLayer = 0;
  rcVcopy(params.bmin, pmesh->bmin);
  rcVcopy(params.bmax, pmesh->bmax);
  const float lower = cfg.ch * 0.5f;  // see the vertical grid offset in Build
  // Polygon vertices are stored as cell counts from bmin, so moving the bounds moves them too.
  // Detail vertices are plain world coordinates and need the same shift one by one.
  params.bmin[1] -= lower;
  params.bmax[1] -= lower;
  for (int i = 0; i < dmesh->nverts; ++i) dmesh->verts[i * 3 + 1] -= lower;
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  unsigned char* data = nullptr;
  if (!dtCreateNavMeshData(&params, &data, dataSize)) return nullptr;
  *polys = pmesh->npolys;
  return data;
}

}  // namespace

std::shared_ptr<NavMeshData> NavMeshBuilder::Build(const NavMeshSource& source, const NavMeshBuildSettings& settings) {
  const auto started = std::chrono::steady_clock::now();
  if (source.empty()) return nullptr;
  std::string notes;
  const NavMeshBuildSettings s = settings.Sanitized(&notes);
  if (!notes.empty()) Log::Warning(Str("navmesh bake: settings adjusted: ", notes));

  Prepared p;
  if (!Prepare(source, s, p)) {
    Log::Warning("navmesh bake: no usable triangles");
    return nullptr;
  }

  rcConfig cfg;
  std::memset(&cfg, 0, sizeof cfg);
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentSlope;
  // Height and radius round up and climb rounds down, so the voxel agent is never easier to fit
  // than the real one. The defaults give 9 voxels of height, 2 of climb and 2 of radius.
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / s.cellHeight));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
  cfg.maxEdgeLen = static_cast<int>(s.edgeMaxLength / s.cellSize);
  cfg.maxSimplificationError = s.edgeMaxError;
  // Square metres to cells: the default 2 m² at 0.2 m cells is about 50 cells.
  cfg.minRegionArea = static_cast<int>(s.minRegionArea / (s.cellSize * s.cellSize));
  cfg.mergeRegionArea = s.mergeRegionSize * s.mergeRegionSize;
  cfg.maxVertsPerPoly = s.vertsPerPoly;
  cfg.tileSize = s.tileSize;
  // Must exceed the erosion radius, or the false edge where the rasterised area stops would eat
  // into the tile itself. Defaults: 2 + 3 = 5 cells, and a grid of 64 + 10 = 74.
  cfg.borderSize = cfg.walkableRadius + 3;
  cfg.width = cfg.tileSize + cfg.borderSize * 2;
  cfg.height = cfg.tileSize + cfg.borderSize * 2;
  // Below 0.9 cells means "no height samples". Recast as packaged here crashes in the
  // detail pass when handed 0 for that; samples too far apart to fall on any polygon give
  // the same mesh safely.
  cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? kNoDetailSamples : s.cellSize * s.detailSampleDistance;
  cfg.detailSampleMaxError = s.cellHeight * s.detailSampleMaxError;
  // Recast puts a surface on top of the voxel it falls in, up to a whole cell above it.
  // With the vertical grid offset by half a cell, and the finished mesh lowered by as
  // much, the error is at most half a cell either way, and none for floors at multiples
  // of the cell height.
  cfg.bmin[1] = std::floor(p.bmin.y / s.cellHeight) * s.cellHeight - s.cellHeight * 0.5f;
  cfg.bmax[1] = p.bmax.y + s.cellHeight;

  const float tileW = static_cast<float>(cfg.tileSize) * cfg.cs;
  // The floor of 1e-3 gives geometry without width, such as a single upright wall, one tile.
  // Doubles keep the product from overflowing before it is checked.
  const double tilesXd = std::ceil(std::max(1e-3, static_cast<double>(p.bmax.x - p.bmin.x)) / tileW);
  const double tilesZd = std::ceil(std::max(1e-3, static_cast<double>(p.bmax.z - p.bmin.z)) / tileW);
  // Has to precede the casts to int and the jobs allocation. The limit is 16,384 tiles, or 128 x
  // 128; with 12.8 m tiles that is a square of about 1638 m.
  if (tilesXd * tilesZd > static_cast<double>(1 << kMaxTileBits)) {
    Log::Warning(Str("navmesh bake: ", p.bmax.x - p.bmin.x, " x ", p.bmax.z - p.bmin.z,
                     " m needs too many tiles at cell size ", s.cellSize, "; not baked"));
    return nullptr;
  }
  if ((p.bmax.y - p.bmin.y) / s.cellHeight > static_cast<float>(RC_SPAN_MAX_HEIGHT))
    Log::Warning(Str("navmesh bake: geometry spans ", p.bmax.y - p.bmin.y, " m vertically; the top is cut off"));
  const int tilesX = static_cast<int>(tilesXd), tilesZ = static_cast<int>(tilesZd);

  // Which triangles and solids each tile (with its border) has to rasterise.
  std::vector<TileJob> jobs(static_cast<std::size_t>(tilesX * tilesZ));
  const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
  // Calls fn for each tile whose bordered area the box may touch. With 12.8 m tiles and a 1 m
  // border, a box starting at 13 m also goes to tile 0, which rasterises up to 13.8 m. The clamp
  // keeps boxes at the far edge in the last tile.
  auto forTiles = [&](const Vector3& lo, const Vector3& hi, auto&& fn) {
    const int x0 = std::clamp(static_cast<int>(std::floor((lo.x - p.bmin.x - border) / tileW)), 0, tilesX - 1);
    const int x1 = std::clamp(static_cast<int>(std::floor((hi.x - p.bmin.x + border) / tileW)), 0, tilesX - 1);
    const int z0 = std::clamp(static_cast<int>(std::floor((lo.z - p.bmin.z - border) / tileW)), 0, tilesZ - 1);
    const int z1 = std::clamp(static_cast<int>(std::floor((hi.z - p.bmin.z + border) / tileW)), 0, tilesZ - 1);
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x) fn(jobs[static_cast<std::size_t>(x + z * tilesX)]);
  };
  for (int i : p.openTris) {
    const Tri& t = p.tris[static_cast<std::size_t>(i)];
    const Vector3& a = source.vertices[t.v[0]];
    const Vector3& b = source.vertices[t.v[1]];
    const Vector3& c = source.vertices[t.v[2]];
    forTiles(glm::min(a, glm::min(b, c)), glm::max(a, glm::max(b, c)), [i](TileJob& j) { j.openTris.push_back(i); });
  }
  for (std::size_t i = 0; i < p.solids.size(); ++i)
    forTiles(p.solids[i].bmin, p.solids[i].bmax, [i](TileJob& j) { j.solids.push_back(static_cast<int>(i)); });

  int tileBits = 0;
  while ((1 << tileBits) < tilesX * tilesZ) ++tileBits;
  tileBits = std::min(tileBits, kMaxTileBits);
  // Detour's init wants at least 10 of a reference's 32 bits for its salt, leaving 22 to share.
  // For 20 tiles that is 5 tile bits and 17 polygon bits, or 131,072 polygons per tile.
  const int polyBits = 22 - tileBits;

  auto impl = std::make_unique<NavMeshData::Impl>();
  impl->settings = s;
  impl->bmin = p.bmin;
  impl->bmax = p.bmax;
  impl->mesh = dtAllocNavMesh();
  dtNavMeshParams params;
  std::memset(&params, 0, sizeof params);
  // The same corner and tile width that BuildTile places tiles by; Detour finds tiles from
  // positions with them, so a mismatch would break lookups.
  params.orig[0] = p.bmin.x;
  params.orig[1] = p.bmin.y;
  params.orig[2] = p.bmin.z;
  params.tileWidth = tileW;
  params.tileHeight = tileW;
  params.maxTiles = 1 << tileBits;
  params.maxPolys = 1 << polyBits;
  if (!impl->mesh || dtStatusFailed(impl->mesh->init(&params))) {
    Log::Error("navmesh bake: could not create the navigation mesh");
    return nullptr;
  }

  BuildContext ctx;
  for (int z = 0; z < tilesZ; ++z)
    for (int x = 0; x < tilesX; ++x) {
      const TileJob& job = jobs[static_cast<std::size_t>(x + z * tilesX)];
      if (job.openTris.empty() && job.solids.empty()) continue;
      int size = 0, polys = 0;
      unsigned char* data = BuildTile(ctx, p, job, cfg, s.partition, x, z, params.maxPolys, &size, &polys);
      // One empty or failed tile does not stop the bake; only a mesh without any polygons does,
      // below.
      if (!data) continue;
      // With DT_TILE_FREE_DATA the mesh takes over the buffer, but only if the call succeeds; on
      // failure it is still ours to free.
      if (dtStatusFailed(impl->mesh->addTile(data, size, DT_TILE_FREE_DATA, 0, nullptr))) {
        dtFree(data);
        continue;
      }
      ++impl->tiles;
      impl->polys += polys;
    }
  if (impl->polys == 0) {
    Log::Warning("navmesh bake: nothing walkable in the geometry");
    return nullptr;
  }
  impl->query = dtAllocNavMeshQuery();
  if (!impl->query || dtStatusFailed(impl->query->init(impl->mesh, kQueryNodes))) {
    Log::Error("navmesh bake: could not create the query");
    return nullptr;
  }
  impl->bakeMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  return std::make_shared<NavMeshData>(std::move(impl));
}

}  // namespace engine
