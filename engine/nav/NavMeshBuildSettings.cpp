#include "engine/nav/NavMeshBuildSettings.h"

#include <cmath>

#include "engine/core/Log.h"

namespace engine {
namespace {
// Replaces a value outside [lo, hi] (or not a number) by `fallback`, noting it.
void Fit(float& v, float lo, float hi, float fallback, const char* name, std::string* notes) {
  if (std::isfinite(v) && v >= lo && v <= hi) return;
  if (notes) *notes += Str(notes->empty() ? "" : "; ", name, " ", v, " -> ", fallback);
  v = fallback;
}
void FitInt(int& v, int lo, int hi, int fallback, const char* name, std::string* notes) {
  if (v >= lo && v <= hi) return;
  if (notes) *notes += Str(notes->empty() ? "" : "; ", name, " ", v, " -> ", fallback);
  v = fallback;
}
}  // namespace

NavMeshBuildSettings NavMeshBuildSettings::Sanitized(std::string* notes) const {
  NavMeshBuildSettings s = *this;
  const NavMeshBuildSettings d;
  // A cell of a millimetre would ask for billions of voxels; anything past a few metres
  // cannot represent an agent any more.
  Fit(s.cellSize, 0.01f, 5.0f, d.cellSize, "cellSize", notes);
  Fit(s.cellHeight, 0.01f, 5.0f, d.cellHeight, "cellHeight", notes);
  Fit(s.agentRadius, 0.0f, 50.0f, d.agentRadius, "agentRadius", notes);
  Fit(s.agentHeight, 0.01f, 100.0f, d.agentHeight, "agentHeight", notes);
  Fit(s.agentClimb, 0.0f, 100.0f, d.agentClimb, "agentClimb", notes);
  Fit(s.agentSlope, 0.0f, 89.9f, d.agentSlope, "agentSlope", notes);
  Fit(s.minRegionArea, 0.0f, 1.0e6f, d.minRegionArea, "minRegionArea", notes);
  Fit(s.edgeMaxLength, 0.0f, 1.0e4f, d.edgeMaxLength, "edgeMaxLength", notes);
  Fit(s.edgeMaxError, 0.1f, 100.0f, d.edgeMaxError, "edgeMaxError", notes);
  Fit(s.detailSampleDistance, 0.0f, 1.0e3f, d.detailSampleDistance, "detailSampleDistance", notes);
  Fit(s.detailSampleMaxError, 0.0f, 1.0e3f, d.detailSampleMaxError, "detailSampleMaxError", notes);
  // Recast keeps region ids and polygon corners in fixed-size fields.
  FitInt(s.mergeRegionSize, 0, 10000, d.mergeRegionSize, "mergeRegionSize", notes);
  FitInt(s.vertsPerPoly, 3, 6, d.vertsPerPoly, "vertsPerPoly", notes);
  if (s.partition != NavMeshPartition::Watershed && s.partition != NavMeshPartition::Monotone &&
      s.partition != NavMeshPartition::Layers) {
    if (notes) *notes += Str(notes->empty() ? "" : "; ", "partition ", static_cast<int>(s.partition), " -> watershed");
    s.partition = d.partition;
  }
  // The height must span at least three voxels or every span reads as too low.
  if (s.agentHeight < s.cellHeight * 3) {
    if (notes) *notes += Str(notes->empty() ? "" : "; ", "agentHeight ", s.agentHeight, " -> ", s.cellHeight * 3);
    s.agentHeight = s.cellHeight * 3;
  }
  if (s.tileSize < 16 || s.tileSize > 512) {
    if (notes) *notes += Str(notes->empty() ? "" : "; ", "tileSize ", s.tileSize, " -> ", d.tileSize);
    s.tileSize = d.tileSize;
  }
  return s;
}

}  // namespace engine
