#include "surfacefit/isovalue/ContourTracer.h"

#include <algorithm>
#include <new>

#include "platform/base/VKMError.h"
#include "surfacefit/isovalue/MeshSplitter.h"

namespace vkm::isovalue {
namespace {

constexpr float kSmallestSquareSpacing = 2.5e-7F;

}  // namespace

float Polyline::Distancef(const float* first, const float* second) {
  return VKMMathPointf(first).SquareDistanceTo(VKMMathPointf(second));
}

void Polyline::Point_Output(const VKMMathPointf& point) {
  const std::array<float, 3> xyz = point.ToArray();
  if (!_xyz.empty() && Distancef(xyz.data(), &_xyz[_xyz.size() - 3]) < kSmallestSquareSpacing) {
    _xyz.resize(_xyz.size() - 3);
  }
  try {
    _xyz.insert(_xyz.end(), xyz.begin(), xyz.end());
  } catch (const std::bad_alloc&) {
    VKMError::Throw(InsufficientMemoryError());
  }
}

void Polyline::Reverse() {
  std::ranges::reverse(_xyz);
  for (std::size_t x = 0; x < _xyz.size(); x += 3) std::swap(_xyz[x], _xyz[x + 2]);
}

bool Polyline::HasExtent() const {
  float sum = 0;
  for (std::size_t x = 3; x < _xyz.size(); x += 3) sum += Distancef(&_xyz[x - 3], &_xyz[x]);
  return sum >= kSmallestSquareSpacing;
}

bool ContourTracer::TraceNext(Polyline& polyline, MeshSplitter* splitter) {
  polyline.Clear();
  std::optional<Crossing> start;
  while (!start && _cursor <= _field.triangleCount) start = Enter(_cursor++);
  if (!start) return false;

  for (const VKMMathPoint& point : start->points) polyline.Point_Output(VKMMathPointf(point));
  if (splitter) {
    splitter->BeginContour(*start);
    splitter->Point_Output_Polygon(*start, 1);
  }
  if (!Walk(*start, 1, polyline, splitter)) {
    polyline.Reverse();
    if (splitter) splitter->ReturnToFirstPoint();
    Walk(*start, 0, polyline, splitter);
  }
  return true;
}

std::optional<Crossing> ContourTracer::Enter(int triangle) {
  if (!_field.HasTriangle(triangle) || _isTraced[triangle]) return std::nullopt;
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
    const bool entersFirstSide =
        std::minmax(edge[0], edge[1]) == std::minmax(current.apex, current.ends[0]);
    exit = entersFirstSide ? 1 : 0;
    polyline.Point_Output(VKMMathPointf(current.points[exit]));
    if (splitter) splitter->Point_Output_Polygon(current, exit);
  }
}

}  // namespace vkm::isovalue
