#include "surfacefit/isovalue/ValueField.h"

#include <algorithm>

namespace vkm::isovalue {
namespace {

constexpr double kEqualValues = 1e-6;

VKMMathPoint Between(const VKMMathPoint& from, const VKMMathPoint& to, double fraction) {
  return from + fraction * (to - from);
}

}  // namespace

std::optional<ValueField::Range> ValueField::RangeOf(int triangle) const {
  const auto [a, b, c] = mesh->GetCorners(triangle);
  if (!HasValue(a) || !HasValue(b) || !HasValue(c)) return std::nullopt;
  const auto [low, high] = std::minmax({values[a], values[b], values[c]});
  return Range{low, high};
}

std::optional<Crossing> ValueField::SolveurUnitaire(int triangle, double level) const {
  const std::optional<Range> range = RangeOf(triangle);
  if (!range || !(range->low <= level && level <= range->high)) return std::nullopt;
  if (range->high - range->low <= kEqualValues || !mesh->IsTriangleActive(triangle)) {
    return std::nullopt;
  }

  auto [low, high, middle] = mesh->GetCorners(triangle);
  const auto order = [this](int& lower, int& higher) {
    if (values[lower] > values[higher]) std::swap(lower, higher);
  };
  order(low, high);
  order(low, middle);
  if (values[high] <= values[middle]) std::swap(high, middle);

  const bool cutsOffLow = values[low] < level && level <= values[middle];
  if (!cutsOffLow && !(values[middle] <= level && level < values[high])) return std::nullopt;
  const int apex = cutsOffLow ? low : high;
  Crossing crossing{triangle, apex, {middle, cutsOffLow ? high : low}, {}};

  // Between two values that are nearly equal the contour runs along their edge.
  const bool followsEdge = std::abs(values[middle] - values[apex]) <= kEqualValues;
  for (const int side : {0, 1}) {
    const int end = crossing.ends[side];
    if (followsEdge) {
      crossing.points[side] = mesh->GetPointAt(side == 0 ? end : apex);
    } else {
      // Measured from the side's lower vertex number, so that the triangle on the other side of it,
      // where the contour goes on, finds the very same point.
      const int from = std::min(apex, end);
      const int to = std::max(apex, end);
      const double fraction = (level - values[from]) / (values[to] - values[from]);
      crossing.points[side] = Between(mesh->GetPointAt(from), mesh->GetPointAt(to), fraction);
    }
    if (!crossing.points[side].IsFinite()) return std::nullopt;
  }
  return crossing;
}

}  // namespace vkm::isovalue
