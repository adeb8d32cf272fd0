/*
 * Chains the triangles that one level crosses into polylines. The tracer scans triangles by number
 * for a crossing, then walks from neighbour to neighbour, first out through side 1 of the start
 * and, if that ends without coming back, through side 0. Scan and walk share the flags of
 * triangles already tried, so successive calls go on to new contours. A splitter, if given,
 * receives the crossings in the order of the walk.
 */
#include "surfacefit/isovalue/ContourTracer.h"

#include <algorithm>
#include <new>

#include "platform/base/VKMError.h"
#include "surfacefit/isovalue/MeshSplitter.h"

namespace vkm::isovalue {
namespace {

/// Points closer than 0.0005 merge.
constexpr double kSmallestSquareSpacing = 2.5e-7;

}  // namespace

float* Polyline::Data() {
  _xyz.clear();
  for (const VKMMathPoint& point : _points) {
    const std::array<float, 3> xyz = VKMMathPointf(point).ToArray();
    _xyz.insert(_xyz.end(), xyz.begin(), xyz.end());
  }
  return _xyz.data();
}

void Polyline::Point_Output(const VKMMathPoint& point) {
  // A point 0.0003 from the last gives 9e-8 and replaces it, so the polyline still ends at the
  // newest point.
  if (!_points.empty() && _points.back().SquareDistanceTo(point) < kSmallestSquareSpacing) {
    _points.pop_back();
  }
  try {
    _points.push_back(point);
  } catch (const std::bad_alloc&) {
    VKMError::Throw(InsufficientMemoryError());
  }
}

void Polyline::Reverse() { std::ranges::reverse(_points); }

bool Polyline::HasExtent() const {
  double sum = 0;
  for (std::size_t i = 1; i < _points.size(); ++i)
    sum += _points[i - 1].SquareDistanceTo(_points[i]);
  return sum >= kSmallestSquareSpacing;
}

bool ContourTracer::TraceNext(Polyline& polyline, MeshSplitter* splitter) {
  polyline.Clear();
  std::optional<Crossing> start;
  while (!start && _cursor <= _field.triangleCount) start = Enter(_cursor++);
  if (!start) return false;

  for (const VKMMathPoint& point : start->points) polyline.Point_Output(point);
  if (splitter) {
    splitter->BeginContour(*start);
    splitter->Point_Output_Polygon(*start, 1);
  }
  if (!Walk(*start, 1, polyline, splitter)) {
    // An open polyline is turned round so that the start's points[0] comes last and the second
    // walk can append to it.
    polyline.Reverse();
    if (splitter) splitter->ReturnToFirstPoint();
    Walk(*start, 0, polyline, splitter);
  }
  return true;
}

std::optional<Crossing> ContourTracer::Enter(int triangle) {
  if (!_field.HasTriangle(triangle) || _isTraced[triangle]) return std::nullopt;
  // Flagged before solving, so that a triangle without a crossing is not tried again either.
  _isTraced[triangle] = true;
  return _field.SolveurUnitaire(triangle, _level);
}

/// Follows the contour out through one side of the start, and answers whether it comes back.
bool ContourTracer::Walk(const Crossing& start, int exit, Polyline& polyline,
                         MeshSplitter* splitter) {
  for (Crossing current = start;;) {
    const MeshEdge edge{current.apex, current.ends[exit]};
    const int triangle = _field.mesh->GetNeighbourAcross(current.triangle, edge[0], edge[1]);
    if (triangle == start.triangle) return true;
    const std::optional<Crossing> next = Enter(triangle);
    if (!next) return false;

    current = *next;
    // Both sides share the apex, so the entry edge tells the exit: entering by {4, 7} with apex 7
    // and ends {4, 9}, the contour leaves by {7, 9}.
    const bool entersFirstSide =
        std::minmax(edge[0], edge[1]) == std::minmax(current.apex, current.ends[0]);
    exit = entersFirstSide ? 1 : 0;
    polyline.Point_Output(current.points[exit]);
    if (splitter) splitter->Point_Output_Polygon(current, exit);
  }
}

}  // namespace vkm::isovalue
