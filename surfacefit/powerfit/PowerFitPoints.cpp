// Selecting and thinning the points of a loop, and the triangulation handed to the filling.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "VKMBvqContourCleaner.h"
#include "VKMBvqPowerFit.h"
#include "VKMCldEdgeFaceServices.h"
#include "VKMCldSelectAlgo1.h"
#include "platform/cloud/VKMCldPolygon.h"
#include "platform/cloud/VKMCloudFilterHomogenizeOper.h"
#include "platform/math/VKMCldBscServices.h"
#include "platform/math/VKMMathBox.h"
#include "platform/meshops/polygonize/VKMCloudPolygonizeOper.h"
#include "platform/topology/VKMEdge.h"
#include "surfacefit/powerfit/GivenOrderChain.h"
#include "surfacefit/powerfit/OutwardOrder.h"

namespace {

/// Samples per boundary edge, over the whole contour, for the boundary polyline.
constexpr int kSamplesPerEdge = 15;
// The last sample of an edge is left out, so three samples store two points: the start of the edge
// and its middle.
constexpr int kLeastSamples = 3;
/// A loop's polyline starts from this many pieces of each edge, each halved at most this often.
constexpr int kFirstLoopPieces = 8;
// One piece gives at most 4096 points, so one edge gives at most 8 * 4096 = 32768.
constexpr int kMostHalvings = 12;

/// The lasso reaches this far on either side of the boundary's median plane.
constexpr double kLassoDepth = 100000;

/// The most cells that the homogenising filter may need.
constexpr double kMostCells = 10000000;

/// The margin of the point plane, in percent.
constexpr double kPointPlaneMargin = 20.0;

constexpr double kUndercutAngle = 85.0;
constexpr double kSlopeAngle = 80.0;

/// Share of the shortest edge, and of the spacing estimate, in the effective radius.
constexpr double kShortestEdgeShare = 0.3;
// Under the square root in EffectiveRadius this share of 1/16 becomes a quarter of the length: the
// side of a square with that perimeter, which sqrt(count) then divides into a point spacing.
constexpr double kSpacingShare = 0.0625;

// Gives null for a cell that is not an edge, so every caller tests the result.
VKMEdge* AsEdge(VKMCell* cell) { return dynamic_cast<VKMEdge*>(cell); }

void Append(std::vector<double>& xyz, const VKMMathPoint& point) {
  xyz.insert(xyz.end(), {point.x, point.y, point.z});
}

}  // namespace

// A positive k is the number of samples on each edge. Zero or a negative k asks for about -k
// points over the whole chain (three for zero), shared out by edge length, and only then is length
// measured. Whatever points holds on entry is freed, so it must be null or come from malloc; the
// caller frees the new array. On an empty result points is null and count is 0.
void VKMBvqPowerFit::Discretise(const VKMListPtrVKMCell& edges, int k, int& count, double*& points,
                                double& length) {
  std::free(points);
  points = nullptr;
  count = 0;
  length = 0;
  if (edges.IsEmpty()) return;
  const VKMRawCollint order = ChainOrder(edges);
  const auto lengthOf = [&](int position) {
    const VKMEdge* edge = AsEdge(edges[std::abs(position)]);
    return edge ? edge->CalcLength() : 0.0;
  };
  double step = 0;
  if (k <= 0) {
    const int target = k == 0 ? kLeastSamples : -k;
    for (const int position : order) length += lengthOf(position);
    // With edges of 30 and 10 and k = -20 the step is 2, which gives 15 and 5 samples and so 14 +
    // 4 = 18 stored points.
    step = length / target;
  }
  std::vector<double> xyz;
  for (const int position : order) {
    const VKMEdge* edge = AsEdge(edges[std::abs(position)]);
    if (!edge || !edge->GetFirstCurve()) continue;
    const int samples =
        k >= 1 ? k
               : std::max(kLeastSamples,
                          step > 0 ? static_cast<int>(lengthOf(position) / step) : kLeastSamples);
    double start = edge->GetStartParam(), end = edge->GetEndParam();
    // The size of a position picks the edge and a negative sign means that the chain runs through
    // it backwards.
    if (position < 0) std::swap(start, end);
    // The end of an edge is skipped because the next edge starts there; storing both would double
    // the corner. The polyline is therefore left open, and callers that need the closing segment
    // append the first point.
    for (int j = 0; j + 1 < samples; ++j)
      Append(xyz, edge->EvalPoint(start + j * (end - start) / (samples - 1)));
  }
  count = static_cast<int>(xyz.size() / 3);
  if (count == 0) return;
  points = static_cast<double*>(std::malloc(xyz.size() * sizeof(double)));
  if (!points) {
    count = 0;
    return;
  }
  std::copy(xyz.begin(), xyz.end(), points);
}

VKMRawCollint VKMBvqPowerFit::ChainOrder(const VKMListPtrVKMCell& edges) {
  // The order given stands when it closes, and chains as well as chaining by nearest ends does.
  VKMRawCollint order;
  // The returned gap tells how well chaining by nearest ends did, and is the mark that the given
  // order has to meet.
  const double gap = VKMBvqContourCleaner(_factory, edges, 0).GetBonOrdre(edges, 1, order);
  if (const auto given = vkm::powerfit::GivenOrderIfNoWorse(edges, gap)) order = given->order;
  return order;
}

// Returns a closed polyline, its first point repeated at the end, or an empty one when no edge has
// a curve. Unlike Discretise it places points by curvature: a straight piece costs one point, a
// bent one is halved until it strays from its chord by no more than sag.
std::vector<VKMMathPoint> VKMBvqPowerFit::LoopPolyline(double sag) {
  std::vector<VKMMathPoint> polyline;
  if (_edges.IsEmpty()) return polyline;
  for (const int position : ChainOrder(_edges)) {
    const VKMEdge* edge = AsEdge(_edges[std::abs(position)]);
    if (!edge || !edge->GetFirstCurve()) continue;
    double start = edge->GetStartParam(), end = edge->GetEndParam();
    if (position < 0) std::swap(start, end);
    // Each piece is halved while the curve at its middle strays from its chord.
    const auto refine = [&](auto& self, double from, double to, const VKMMathPoint& a,
                            const VKMMathPoint& b, int depth) -> void {
      const double middle = 0.5 * (from + to);
      const VKMMathPoint at = edge->EvalPoint(middle);
      const VKMMathVector chord = b - a;
      // The foot on the chord is clamped to its ends. A chord of no length, as on a piece that
      // returns to its start, would divide by zero, so the distance to the start is measured
      // instead.
      const double t =
          chord.IsZero() ? 0 : std::clamp(Dot(at - a, chord) / Dot(chord, chord), 0.0, 1.0);
      // The depth limit ends the recursion even when sag is zero or too fine to reach.
      if (depth < kMostHalvings && at.DistanceTo(a + t * chord) > sag) {
        // The first half must go before the second, since points are pushed in the order of the
        // walk.
        self(self, from, middle, a, at, depth + 1);
        self(self, middle, to, at, b, depth + 1);
        return;
      }
      // Only the start is pushed; the end is the start of the next piece or edge.
      polyline.push_back(a);
    };
    VKMMathPoint a = edge->EvalPoint(start);
    // Only the middle of a piece is tested, so an S-shaped edge whose middle lies on its chord
    // would pass as straight if it were taken whole. Starting from several pieces makes that less
    // likely.
    for (int j = 1; j <= kFirstLoopPieces; ++j) {
      const double from = start + (j - 1) * (end - start) / kFirstLoopPieces;
      const double to = start + j * (end - start) / kFirstLoopPieces;
      const VKMMathPoint b = edge->EvalPoint(to);
      refine(refine, from, to, a, b, 0);
      a = b;
    }
  }
  if (!polyline.empty()) polyline.push_back(polyline.front());
  return polyline;
}

void VKMBvqPowerFit::DiscretiseEdge(VKMEdge* edge, int k, double*& points) {
  // Below two samples the division by k - 1 would fail. On refusal points keeps its old array.
  if (!edge || k < 2 || !edge->GetFirstCurve()) return;
  std::free(points);
  points = static_cast<double*>(std::malloc(3 * static_cast<size_t>(k) * sizeof(double)));
  if (!points) return;
  const double start = edge->GetStartParam(), end = edge->GetEndParam();
  for (int j = 0; j < k; ++j) {
    // Both ends of the edge are included here, so exactly k points are written.
    const VKMMathPoint point = edge->EvalPoint(start + j * (end - start) / (k - 1));
    std::copy_n(point.ToArray().data(), 3, points + 3 * j);
  }
}

// The count is of points, so a loop is measured in full only if its first point is repeated at the
// end. With fewer than two points there is no segment and the result is 1e30, farther than any
// radius.
double VKMBvqPowerFit::Dist_Point_Polyline(double* point, int count, double* polyline) {
  const VKMCldEdgeFaceServices services;
  double least = 1e60;
  for (int i = 0; i + 1 < count; ++i)
    least = std::min(
        least, services.Dist2_Point_Segment(point, polyline + 3 * i, polyline + 3 * i + 3, true));
  // Squared distances are compared and the root is taken once, at the end.
  return std::sqrt(least);
}

// A radius set by the user of the class wins outright. Otherwise it is the mean edge length over
// the divisor, capped by the shortest edge, then raised to the point spacing. For a square of side
// 10 with divisor 5 the mean gives 2 and the cap is 3; 100 points have spacing 1, so 2 stands,
// while 16 points have spacing 2.5, which replaces it.
double VKMBvqPowerFit::EffectiveRadius(double length, int pointCount) const {
  if (_proximityRadius > 0) return _proximityRadius;
  double shortest = 1e30;
  int edgeCount = 0;
  for (VKMCell* cell : _edges) {
    const VKMEdge* edge = AsEdge(cell);
    // A cell that is not an edge counts as length zero, which brings the cap to zero and leaves
    // the spacing alone to set the radius.
    shortest = std::min(shortest, edge ? edge->CalcLength() : 0.0);
    ++edgeCount;
  }
  double radius = edgeCount > 0 ? length / edgeCount / _radiusDivisor : 0.0;
  radius = std::min(radius, kShortestEdgeShare * shortest);
  if (pointCount > 0)
    radius = std::max(radius, std::sqrt(length * length * kSpacingShare / pointCount));
  if (_curveHandling != 0) radius *= 0.5;
  return radius;
}

// The boundary edges, chained, as a polyline of three doubles a point; empty when they give none.
std::vector<double> VKMBvqPowerFit::BoundaryPolyline(const VKMListPtrVKMCell& edges,
                                                     double& length) {
  int n = 0;
  double* polyline = nullptr;
  length = 0;
  // The negative count shares the samples by length, 60 in all for four edges, and is also the
  // mode in which Discretise fills length.
  Discretise(edges, -kSamplesPerEdge * edges.Size(), n, polyline, length);
  if (!polyline) return {};
  std::vector<double> boundary(polyline, polyline + 3 * n);
  std::free(polyline);
  return boundary;
}

// Along the view, the points whose projection falls inside the loop; false when none does.
bool VKMBvqPowerFit::SelectByLasso(std::vector<double>& boundary, int n) {
  // The lasso reaches through the whole scan: its first point is moved back along the view, and
  // the view is as long as twice that.
  int cloudCount = static_cast<int>(_cloud.size() / 3);
  int selectedCount = 0;
  int* indices = nullptr;
  {
    // The lasso is drawn relative to the cloud's origin, as the cloud is.
    std::vector<double> local(boundary.begin(), boundary.begin() + 3 * static_cast<size_t>(n));
    const VKMMathVector shift = -kLassoDepth * _viewDirection;
    for (size_t k = 0; k < local.size(); ++k) local[k] -= _cloudOrigin[static_cast<int>(k % 3)];
    // Only the first three coordinates, the first point, are moved.
    for (int c = 0; c < 3; ++c) local[c] += shift[c];
    VKMMathVector view = 2 * kLassoDepth * _viewDirection;
    double viewXyz[3] = {view.x, view.y, view.z};
    VKMCldSelectAlgo1 lasso(cloudCount, _cloud.data(), n, local.data(), viewXyz);
    lasso.Compute(selectedCount, indices);
  }
  const std::unique_ptr<int[]> owned(indices);
  // When the lasso takes every point the cloud is already right and needs no packing.
  if (indices && selectedCount != cloudCount && selectedCount > 0) {
    const bool hasVertices = _mesh && !_meshVertices.empty();
    for (int i = 0; i < selectedCount; ++i) {
      // Packing in place relies on the indices ascending: then indices[i] is never below i and no
      // point is overwritten before it is read.
      std::copy_n(&_cloud[3 * static_cast<size_t>(indices[i])], 3,
                  &_cloud[3 * static_cast<size_t>(i)]);
      // The vertex numbers run parallel to the points and must be packed alike.
      if (hasVertices) _meshVertices[i] = _meshVertices[indices[i]];
    }
    if (hasVertices) _meshVertices.resize(selectedCount);
  }
  _cloud.resize(3 * static_cast<size_t>(std::max(selectedCount, 0)));
  _selected.assign(_cloud.size() / 3, 1);
  return selectedCount > 0;
}

// Narrows _cloud to the points inside the loop and clear of its edges. The order matters: the view
// comes from the boundary, the selection needs the view, the radius needs the selected count, and
// the plane is fitted before the points near the edges go. On an early return plane is left as it
// was.
void VKMBvqPowerFit::Select_Points_Inner_Contour(const VKMListPtrVKMCell& edges,
                                                 VKMSurface*& plane) {
  if (edges.IsEmpty() || _cloud.empty()) return;
  double length = 0;
  std::vector<double> boundary = BoundaryPolyline(edges, length);
  if (boundary.empty()) return;
  const int n = static_cast<int>(boundary.size() / 3);

  VKMMathPlane median;
  // With three points or fewer, or no median plane, the view set earlier stays in use.
  if (n > 3 && GetMedianPlaned(boundary.data(), n, median)) {
    _viewDirection = median.GetNormal();
    _viewOrigin = median.GetOrigin();
  }

  const bool byRegion = SelectLoopRegion(boundary);
  if (_regionUnknown) return;
  int cloudCount = static_cast<int>(_cloud.size() / 3);
  if (!byRegion) {
    if (!SelectByLasso(boundary, n)) return;
  } else if (cloudCount == 0) {
    // The loop encloses none of the mesh: nothing of it is measured against the face either.
    _distancePoints.clear();
    return;
  }
  // The loop is closed only now, because the lasso was given the n open points; the distance test
  // below needs the closing segment.
  Append(boundary, VKMMathPoint(boundary[0], boundary[1], boundary[2]));
  const int closedCount = n + 1;
  if (_detectsUndercut && !byRegion)
    CounterDraftDetection(&_viewDirection, &_viewOrigin, kUndercutAngle, closedCount,
                          boundary.data());

  // Read again, since the lasso may have shortened the cloud.
  cloudCount = static_cast<int>(_cloud.size() / 3);
  _effectiveRadius = EffectiveRadius(length, cloudCount);

  if (_detectsUndercut && !byRegion && cloudCount > 0) {
    std::vector<int> flagStore(cloudCount, 0);
    int* flags = flagStore.data();
    // The cloud is stored relative to _cloudOrigin, so the origin passed along with it must be
    // too.
    VKMMathPoint localOrigin = VKMMathPoint() + (_viewOrigin - _cloudOrigin);
    PseudoContreDepouille(cloudCount, _cloud.data(), flags, &_viewDirection, &localOrigin,
                          _effectiveRadius, kSlopeAngle);
    if (std::ranges::find(flagStore, 1) != flagStore.end()) {
      _undercutRemoved = true;
      size_t kept = 0;
      for (int i = 0; i < cloudCount; ++i) {
        if (flagStore[i] == 1) continue;
        std::copy_n(&_cloud[3 * static_cast<size_t>(i)], 3, &_cloud[3 * kept]);
        ++kept;
      }
      _cloud.resize(3 * kept);
      cloudCount = static_cast<int>(kept);
    }
  }

  // Copied before the clearance below, so that points close to the edges still count for the
  // distances and the plane.
  _distancePoints = _cloud;
  plane = PlaneAsInitSurfaceOriented(_distancePoints.data(), cloudCount, kPointPlaneMargin);

  size_t kept = 0;
  for (int i = 0; i < cloudCount; ++i) {
    const VKMMathPoint at = CloudPoint(_cloud, i);
    double point[3] = {at.x, at.y, at.z};
    // A point at exactly the effective radius stays.
    if (Dist_Point_Polyline(point, closedCount, boundary.data()) < _effectiveRadius) continue;
    std::copy_n(&_cloud[3 * static_cast<size_t>(i)], 3, &_cloud[3 * kept]);
    ++kept;
  }
  _cloud.resize(3 * kept);
  _selected.assign(kept, 1);
}

// Applies the same clearance to chosen mesh vertices, numbered from 1, and leaves the mesh and
// _cloud alone. The caller frees points, which is null when count is 0.
void VKMBvqPowerFit::FilterPointByRadius(const VKMListPtrVKMCell& edges, VKMCldPolygon* mesh,
                                         VKMRawCollint vertices, int& count, float*& points) {
  count = 0;
  points = nullptr;
  if (vertices.IsEmpty() || !mesh) return;
  double length = 0;
  std::vector<double> boundary = BoundaryPolyline(edges, length);
  if (boundary.empty()) return;
  const int n = static_cast<int>(boundary.size() / 3);
  Append(boundary, VKMMathPoint(boundary[0], boundary[1], boundary[2]));

  // The size of the whole list sets the spacing, including vertices that the loop then skips as
  // out of range or invalid.
  const double radius = EffectiveRadius(length, vertices.Size());
  std::vector<float> kept;
  for (const int vertex : vertices) {
    if (vertex < 1 || vertex > mesh->GetPointCount() || !mesh->IsValidAt(vertex)) continue;
    VKMMathPoint point = mesh->GetPointAt(vertex);
    double xyz[3] = {point.x, point.y, point.z};
    if (Dist_Point_Polyline(xyz, n + 1, boundary.data()) < radius) continue;
    AppendLocal(kept, point);
  }
  count = static_cast<int>(kept.size() / 3);
  if (count == 0) return;
  points = static_cast<float*>(std::malloc(kept.size() * sizeof(float)));
  if (!points) {
    count = 0;
    return;
  }
  std::copy(kept.begin(), kept.end(), points);
}

// Thins the points in place, keeping their order, and returns 1; the buffer keeps its size and
// only count shrinks. It returns 0 with the points untouched when the spacing is not positive or
// too many cells would be needed. Fewer than two points count as done.
unsigned char VKMBvqPowerFit::Filtrage_Homogene(float*& points, int& count, float spacing,
                                                int& removed) {
  removed = 0;
  if (count < 2 || !points) return 1;
  // Written as a negation so that a NaN spacing is refused as well.
  if (!(spacing > 0)) return 0;
  const VKMMathBox box = VKMCldBscServices::GetMinMaxCoords(count, points);
  const VKMMathVector size = box.GetDiagonal();
  // In double: the product of three cell counts overflows an int on large curved scans.
  const auto cellsAlong = [&](double extent) { return std::trunc(extent / spacing); };
  // A box of 1000 x 1000 x 100 at spacing 1 gives 12.5 million and is refused; at spacing 2 it
  // gives about 1.56 million and passes. A cloud thinner than the spacing along one axis gives
  // zero and passes.
  const double cells = cellsAlong(size.x) * cellsAlong(size.y) * cellsAlong(size.z) * 0.125;
  if (!(cells < kMostCells + 1)) return 0;

  const VKMMathPoint low = box.GetLow(), high = box.GetHigh();
  const double lowXyz[3] = {low.x, low.y, low.z}, highXyz[3] = {high.x, high.y, high.z};
  // The filter keeps a point when no point that it kept before lies near, so it visits them in
  // an order that does not follow their numbers.
  const std::vector<int> order = vkm::powerfit::OutwardOrder(points, count);
  std::vector<float> visited;
  visited.reserve(3 * static_cast<size_t>(count));
  for (const int i : order) visited.insert(visited.end(), points + 3 * i, points + 3 * i + 3);
  VKMCloudFilterHomogenizeOper filter(count, visited.data(), lowXyz, highXyz);
  filter.SetCellSize(spacing);
  filter.SetSquareCellSize(static_cast<double>(spacing) * spacing);
  filter.Run();
  std::vector<bool> keeps(count, true);
  // An empty result leaves every point kept.
  if (!filter.GetResult().empty()) {
    // The results follow the visiting order and are mapped back: with order 2, 0, 1 and results 1,
    // 0, 1, point 0 is the one dropped.
    for (int k = 0; k < count; ++k) keeps[order[k]] = filter.GetResult()[k];
  }
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    if (!keeps[i]) continue;
    std::copy_n(points + 3 * i, 3, points + 3 * kept);
    ++kept;
  }
  removed = count - kept;
  count = kept;
  return 1;
}

// Returns 1 and leaves the outputs untouched without at least three points; otherwise returns 0,
// even if no triangle results. Each triangle takes three ints.
int VKMBvqPowerFitTriangulate(int count, float* points, int& triangleCount, int*& triangles) {
  if (!points || count < 3) return 1;
  triangleCount = 0;
  triangles = nullptr;
  VKMMathBox box;
  for (int i = 0; i < count; ++i)
    box.AddInside(VKMMathPoint(points[3 * i], points[3 * i + 1], points[3 * i + 2]));
  VKMCloudPolygonizeTo3DOper operation(count, points, box);
  operation.Run();
  const auto& result = operation.GetResult();
  triangleCount = static_cast<int>(result.size());
  // Allocated with new[], unlike the point arrays above, so the caller must release it with
  // delete[], also when there are no triangles.
  triangles = new int[3 * result.size()];
  for (size_t t = 0; t < result.size(); ++t) std::copy_n(result[t].data(), 3, triangles + 3 * t);
  return 0;
}
