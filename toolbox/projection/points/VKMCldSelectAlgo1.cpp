/*
 * Picks the cloud points inside a prism whose base is the flattened lasso and whose height is the
 * direction vector. The constructor keeps only a pointer to the coordinates, so they must outlive
 * the calls to Compute. Compute projects cloud and lasso onto one plane, tests them there in 2D,
 * then filters the candidates by depth.
 */
#include "VKMCldSelectAlgo1.h"

#include <span>

#include "VKMCloudProjectCloudOnTrap.h"
#include "foundation/MemoryGuard.h"
#include "platform/math/VKMMathBox.h"

namespace {

/// A point beyond the box of a polygon, by the size of that box.
VKMMathPoint2D ExteriorPoint(const VKMMathSetOfPointsND& polygon) {
  // A box from (0, 0) to (3, 4) has a diagonal of 5 and gives (8, 9).
  const VKMMathBox box(polygon.GetPoints());
  const double size = box.GetDiagonal().Norm();
  return {box.GetHigh().x + size, box.GetHigh().y + size};
}

}  // namespace

VKMCldSelectAlgo1::VKMCldSelectAlgo1(int count, float* points, int lassoCount, const double* lasso,
                                     double* direction) {
  if (points && count >= 1) {
    _count = count;
    _points = points;
  }
  if (lasso && lassoCount >= 1) {
    _lasso.assign(lasso, lasso + 3 * static_cast<std::size_t>(lassoCount));
    // Repeating the first vertex closes the outline, since edges run only between consecutive
    // vertices.
    _lasso.insert(_lasso.end(), lasso, lasso + 3);
  }
  if (direction) _direction = VKMMathVector(direction);
}

VKMCldSelectAlgo1::~VKMCldSelectAlgo1() = default;

void VKMCldSelectAlgo1::Compute(int& count, int*& indices) {
  count = 0;
  indices = nullptr;
  if (!_points || _lasso.empty() || _direction.IsZero() || !_direction.IsFinite()) return;

  const VKMMathPlane view(VKMMathPoint(_lasso.data()), _direction);
  if (!_projectedCloud) _projectedCloud.emplace(_points, _count, view);
  const VKMCloudProjectCloudOnPlane lasso(_lasso.data(), static_cast<int>(_lasso.size() / 3), view);
  const VKMCloudProjectCloudOnTrap enclosed(lasso.GetResult(), _projectedCloud->GetResult(),
                                            ExteriorPoint(*lasso.GetResult()));
  int candidateCount = 0;
  const int* candidates = nullptr;
  enclosed.GetResult(candidateCount, candidates);
  if (!candidates) return;

  // Sized for all candidates, so count may end lower, even at 0 with a non-null array.
  indices = vkm::WithMemoryGuard([candidateCount] { return new int[candidateCount]; });
  const double maxDepth = _direction.Norm();
  for (const int index : std::span(candidates, candidateCount)) {
    const VKMMathPoint point(_points + 3 * static_cast<std::size_t>(index));
    // With a direction of (0, 0, 5), depths from 0 to 5 pass, both ends included.
    const double depth = view.SignedDistanceTo(point);
    if (depth >= 0 && depth <= maxDepth) indices[count++] = index;
  }
}
