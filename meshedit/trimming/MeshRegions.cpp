/*
 * Projects the points of a polyline onto a mesh and flags the triangles the line runs over, so
 * that a flood can stop at them. TracePolyline flags the triangle under each point that lands, and
 * FlagStretch flags those between it and the previous point that landed. Walk asks the curve for
 * the crossings and keeps only the triangle numbers.
 */
#include "meshedit/trimming/MeshRegions.h"

#include <cstdlib>

#include "VKMCldCurveOnMesh.h"

namespace vkm {
namespace {

/// A walk stops silently at 1000 crossings, which would leave a gap for the flood. A stretch whose
/// walk comes near that is walked in halves instead.
constexpr std::size_t kLongestTrustedWalk = 900;
// Ten halvings cut one stretch into at most 1024 pieces; after that a long walk is used as it
// comes.
constexpr int kMostHalvings = 10;

std::vector<int> Walk(VKMCldCurveOnMesh& curve, const VKMMathPoint& from, const VKMMathPoint& to) {
  double first[3];
  double second[3];
  from.CopyTo(first);
  to.CopyTo(second);
  double* crossings = nullptr;
  int* triangles = nullptr;
  const int count = curve.GetPointsAndTriangles(first, second, &crossings, &triangles);
  std::free(crossings);
  // The returned vector copies the array before the owner frees it.
  const std::unique_ptr<int, void (*)(void*)> owner(triangles, std::free);
  return {triangles, triangles + count};
}

void FlagStretch(VKMCldCurveOnMesh& curve, const VKMMathPoint& from, const VKMMathPoint& to,
                 int halvingsLeft, VKMCldBitsArray& triangles) {
  const std::vector<int> walk = Walk(curve, from, to);
  if (walk.size() > kLongestTrustedWalk && halvingsLeft > 0) {
    FlagStretch(curve, from, Midpoint(from, to), halvingsLeft - 1, triangles);
    FlagStretch(curve, Midpoint(from, to), to, halvingsLeft - 1, triangles);
    return;
  }
  for (const int triangle : walk) triangles.SetBitState(triangle, true);
}

}  // namespace

std::vector<TracedPoint> TracePolyline(VKMCldCurveOnMesh& curve,
                                       std::span<const VKMMathPoint> polyline,
                                       VKMCldBitsArray& triangles) {
  std::vector<TracedPoint> traced;
  for (const VKMMathPoint& point : polyline) {
    double xyz[3];
    double onMesh[3];
    int triangle = 0;
    point.CopyTo(xyz);
    if (!curve.GetCoordsOnMesh(xyz, onMesh, &triangle) || triangle == 0) continue;
    triangles.SetBitState(triangle, true);
    // The stretch starts at the last point that landed: if B misses the mesh, the line A, B, C is
    // walked straight from A to C.
    if (!traced.empty()) FlagStretch(curve, traced.back().point, point, kMostHalvings, triangles);
    traced.push_back({point, VKMMathPoint(onMesh)});
  }
  return traced;
}

}  // namespace vkm
