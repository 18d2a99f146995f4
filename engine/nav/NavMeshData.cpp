/*
 * Answers position and path queries against a baked mesh. Both public queries validate their
 * input, turn the area mask into a Detour filter and snap points to polygons through
 * Impl::FindNearest, which collects candidates from a clipped box. CalculatePath then finds a
 * corridor of polygons and pulls it straight into corners. They all share the one dtNavMeshQuery
 * held by the Impl.
 */
#include "engine/nav/NavMeshData.h"

#include <algorithm>

#include "engine/nav/NavMeshDataInternal.h"

namespace engine {
namespace {

// Keeps the polygon nearest (in 3D) to a point among those a box query touches.
class NearestCollector final : public dtPolyQuery {
 public:
  NearestCollector(const dtNavMeshQuery& query, const Vector3& point) : query_(query), point_(point) {}
  // Detour may call this several times per query with batches of polygons that already passed the
  // filter, so the best match is kept across calls.
  void process(const dtMeshTile*, dtPoly**, dtPolyRef* refs, int count) override {
    for (int i = 0; i < count; ++i) {
      Vector3 closest;
      if (dtStatusFailed(query_.closestPointOnPoly(refs[i], Ptr(point_), Ptr(closest), nullptr))) continue;
      const float d = SqrMagnitude(closest - point_);
      if (d < bestSqr) {
        bestSqr = d;
        best = refs[i];
        nearest = closest;
      }
    }
  }
  // 0 is Detour's null reference; FindNearest reads it as nothing found.
  dtPolyRef best = 0;
  Vector3 nearest{0, 0, 0};
  float bestSqr = kInfinity;

 private:
  const dtNavMeshQuery& query_;
  Vector3 point_;
};

// Where path end points are looked for around the given positions.
const Vector3 kEndpointExtents(2.0f, 4.0f, 2.0f);

}  // namespace

// Uses the low 16 bits of the mask, so -1 becomes 0xffff and admits any flag. A mask without the
// walkable bit could match no baked polygon and is refused.
bool NavMeshData::Impl::MakeFilter(int areaMask, dtQueryFilter& filter) {
  const unsigned short flags = static_cast<unsigned short>(static_cast<unsigned>(areaMask) & 0xffffu);
  if ((flags & kWalkableAreaFlag) == 0) return false;
  filter.setIncludeFlags(flags);
  filter.setExcludeFlags(0);
  return true;
}

bool NavMeshData::Impl::FindNearest(const Vector3& p, const Vector3& halfExtents, const dtQueryFilter& filter,
                                    dtPolyRef& ref, Vector3& nearest) const {
  ref = 0;
  // Written as a negated >= so that NaN extents fail too; zero extents are allowed.
  if (!query || !Finite(p) || !(halfExtents.x >= 0 && halfExtents.y >= 0 && halfExtents.z >= 0)) return false;
  // Clip the search box to the mesh: Detour walks every tile cell the box covers, so an
  // unclipped box far away or huge would loop without end. (An infinite extent clips to
  // the whole mesh.)
  Vector3 lo = glm::max(p - halfExtents, bmin - Vector3(0.5f));
  Vector3 hi = glm::min(p + halfExtents, bmax + Vector3(0.5f));
  // Nothing left after clipping: on a mesh ending at x = 10, a point at 20 with extent 2 gives lo
  // 18 and hi 10.5.
  if (lo.x > hi.x || lo.y > hi.y || lo.z > hi.z) return false;
  const Vector3 center = (lo + hi) * 0.5f, half = (hi - lo) * 0.5f;
  // Gets the original point, not the centre of the clipped box, so distances are still measured
  // from p.
  NearestCollector collector(*query, p);
  if (dtStatusFailed(query->queryPolygons(Ptr(center), Ptr(half), &filter, &collector)) || !collector.best) return false;
  ref = collector.best;
  nearest = collector.nearest;
  return true;
}

NavMeshData::NavMeshData(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
NavMeshData::~NavMeshData() = default;

const NavMeshBuildSettings& NavMeshData::settings() const { return impl_->settings; }
Vector3 NavMeshData::boundsMin() const { return impl_->bmin; }
Vector3 NavMeshData::boundsMax() const { return impl_->bmax; }
int NavMeshData::tileCount() const { return impl_->tiles; }
int NavMeshData::polygonCount() const { return impl_->polys; }
double NavMeshData::bakeMilliseconds() const { return impl_->bakeMs; }

// On failure hit still carries the source position, with the rest at its defaults.
bool NavMeshData::SamplePosition(const Vector3& source, NavMeshHit& hit, float maxDistance, int areaMask) const {
  hit = NavMeshHit{};
  hit.position = source;
  if (!Finite(source) || !(maxDistance > 0)) return false;  // also refuses NaN
  dtQueryFilter filter;
  if (!Impl::MakeFilter(areaMask, filter)) return false;
  dtPolyRef ref = 0;
  Vector3 nearest;
  if (!impl_->FindNearest(source, Vector3(maxDistance), filter, ref, nearest)) return false;
  const float d = Distance(source, nearest);
  if (d > maxDistance) return false;  // the box reaches further than the sphere asked for
  hit.position = nearest;
  hit.distance = d;
  hit.mask = kWalkableAreaFlag;
  hit.hit = true;
  return true;
}

// Returns true for partial paths as well, so callers must look at path.status to learn whether the
// target was reached.
bool NavMeshData::CalculatePath(const Vector3& source, const Vector3& target, int areaMask, NavMeshPath& path) const {
  path.Clear();
  dtQueryFilter filter;
  if (!Finite(source) || !Finite(target) || !Impl::MakeFilter(areaMask, filter)) return false;
  dtPolyRef startRef = 0, endRef = 0;
  Vector3 start, end;
  if (!impl_->FindNearest(source, kEndpointExtents, filter, startRef, start)) return false;
  if (!impl_->FindNearest(target, kEndpointExtents, filter, endRef, end)) return false;
  dtPolyRef polys[kMaxPathPolys];
  int n = 0;
  // The search writes to the query's node pool although this method is const, so calls on one
  // NavMeshData must not overlap.
  dtStatus st = impl_->query->findPath(startRef, endRef, Ptr(start), Ptr(end), &filter, polys, &n, kMaxPathPolys);
  if (dtStatusFailed(st) || n == 0) return false;
  // A corridor that does not end in the target's polygon counts as partial whatever the status
  // says.
  const bool partial = (st & DT_PARTIAL_RESULT) || polys[n - 1] != endRef;
  // Moves the end onto the last polygon reached, at its nearest point to the target, so the
  // straight path ends inside the corridor.
  if (partial) impl_->query->closestPointOnPoly(polys[n - 1], Ptr(target), Ptr(end), nullptr);
  constexpr int kMaxCorners = 256;
  float corners[kMaxCorners * 3];
  int nc = 0;
  st = impl_->query->findStraightPath(Ptr(start), Ptr(end), polys, n, corners, nullptr, nullptr, &nc, kMaxCorners);
  if (dtStatusFailed(st) || nc == 0) return false;
  path.corners.reserve(static_cast<std::size_t>(nc));
  for (int i = 0; i < nc; ++i) path.corners.push_back(ToVec(corners + 3 * i));
  path.status = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
  return true;
}

}  // namespace engine
