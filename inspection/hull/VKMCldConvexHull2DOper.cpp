/*
 * Finds the convex hull of a planar cloud by a Graham scan and gives it out as indices or as
 * picked points. The points are sorted clockwise about a pivot, and one pass over that order drops
 * whatever makes no strict clockwise turn. The getters read the stored count and list afresh on
 * each call, so the computation has to come first.
 */
#include "VKMCldConvexHull2DOper.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "inspection/CheckedAccess.h"
#include "platform/math/Predicates.h"

namespace {

/// The indices of the points, clockwise about the lowest of the leftmost, whose copies come first.
std::vector<int> ClockwiseAboutPivot(const std::vector<VKMMathPoint2D>& points) {
  const VKMMathPoint2D pivot = *std::min_element(points.begin(), points.end());
  std::vector<int> order(points.size());
  std::iota(order.begin(), order.end(), 0);
  std::ranges::stable_sort(order, [&](int i, int j) {
    const int turn = vkm::Orientation(pivot, points[i], points[j]);
    // Along any ray from this pivot, the lexicographic order is that of the distance.
    return turn != 0 ? turn < 0 : points[i] < points[j];
  });
  return order;
}

template <class Point>
std::vector<Point> Pick(const std::vector<Point>& points, const std::vector<int>& indices) {
  std::vector<Point> picked;
  picked.reserve(indices.size());
  for (const int index : indices) picked.push_back(vkm::At(points, index));
  return picked;
}

}  // namespace

VKMCldConvexHull2DOper::VKMCldConvexHull2DOper(std::vector<VKMMathPoint2D> points)
    : _points(std::move(points)) {}

void VKMCldConvexHull2DOper::ComputeConvexHull2D() {
  // An empty or non-finite cloud leaves the count and the list as they were.
  if (_points.empty() || !std::ranges::all_of(_points, &VKMMathPoint2D::IsFinite)) return;

  std::vector<int> hull;
  for (const int index : ClockwiseAboutPivot(_points)) {
    // Popping at zero as well drops collinear points and repeats: of (0,0), (0,1), (0,2), (1,0)
    // the point (0,1) goes when (0,2) arrives.
    while (hull.size() >= 2 &&
           vkm::Orientation(_points[hull.end()[-2]], _points[hull.back()], _points[index]) >= 0) {
      hull.pop_back();
    }
    hull.push_back(index);
  }
  _count = static_cast<int>(hull.size());
  _indices.insert(_indices.end(), hull.begin(), hull.end());
}

std::vector<int> VKMCldConvexHull2DOper::ClockwiseIndices() const {
  // The caller can write to both the count and the list.
  const int count = std::clamp(_count, 0, static_cast<int>(_indices.size()));
  return {_indices.begin(), _indices.begin() + count};
}

// The reversal moves the pivot from first place to last: {4, 0, 2} becomes {2, 0, 4}.
std::vector<int> VKMCldConvexHull2DOper::GetIndexInversConvexHull2D() const {
  std::vector<int> indices = ClockwiseIndices();
  std::ranges::reverse(indices);
  return indices;
}

std::vector<VKMMathPoint2D> VKMCldConvexHull2DOper::GetOrderedCloud() const {
  return Pick(_points, ClockwiseIndices());
}

// The given points must be numbered like the cloud of the constructor, as its hull indices select
// from them.
std::vector<VKMMathPoint> VKMCldConvexHull2DOper::GetOrderedCloud(
    std::vector<VKMMathPoint> points) const {
  return Pick(points, ClockwiseIndices());
}

std::vector<VKMMathPoint2D> VKMCldConvexHull2DOper::GetCounterClockWiseCloud() const {
  return Pick(_points, GetIndexInversConvexHull2D());
}

std::vector<VKMMathPoint> VKMCldConvexHull2DOper::GetCounterClockWiseCloud(
    std::vector<VKMMathPoint> points) const {
  return Pick(points, GetIndexInversConvexHull2D());
}
