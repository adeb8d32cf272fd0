/*
 * Serves plain coordinate arrays with principal axes, bounding boxes and a nearest-neighbour
 * search. The axes come from `vkm::FindPrincipalAxes` and are only copied out here, while float
 * and double input share one template for the boxes. The search keeps nothing between calls: the
 * caller passes the sorted order and the taken flags each time.
 */
#include "platform/math/VKMCldBscServices.h"

#include <algorithm>

#include "platform/math/PrincipalAxes.h"

namespace {

template <class Real>
VKMMathPoint PointAt(const Real* xyz, int index) {
  // The index is widened before the multiplication, as 3 * 800,000,000 would overflow a 32-bit
  // int.
  return VKMMathPoint(xyz + 3 * static_cast<std::ptrdiff_t>(index));
}

bool WriteOut(const vkm::PrincipalAxes& principal, double center[3], double values[3],
              double axes[3][3]) {
  principal.center.CopyTo(center);
  std::ranges::copy(principal.spreads, values);
  for (int axis = 0; axis < 3; ++axis) principal.axes[axis].CopyTo(axes[axis]);
  return principal.isValid;
}

template <class Real>
VKMMathBox BoxOf(int count, const Real* xyz) {
  VKMMathBox box;
  // A null array or a count of zero or less leaves the box as constructed.
  for (int i = 0; xyz && i < count; ++i) box.AddInside(PointAt(xyz, i));
  return box;
}

}  // namespace

bool VKMCldBscServices::MedialAxis(int count, const float* xyz, double center[3], double values[3],
                                   double axes[3][3]) {
  return WriteOut(vkm::FindPrincipalAxes(count, xyz), center, values, axes);
}

bool VKMCldBscServices::MedialAxis(int count, const double* xyz, double center[3], double values[3],
                                   double axes[3][3]) {
  return WriteOut(vkm::FindPrincipalAxes(count, xyz), center, values, axes);
}

VKMMathBox VKMCldBscServices::GetMinMaxCoords(int count, const float* xyz) {
  return BoxOf(count, xyz);
}

VKMMathBox VKMCldBscServices::GetMinMaxCoords(int count, const double* xyz) {
  return BoxOf(count, xyz);
}

std::optional<VKMCldBscServices::ClosestPoint> VKMCldBscServices::FindClosestPoint(
    const float* xyz, std::span<const int> sorted, int axis, int from,
    const std::vector<bool>& taken) {
  const int count = static_cast<int>(sorted.size());
  if (!xyz || axis < 0 || axis > 2 || from < 0 || from >= count || taken.size() < sorted.size()) {
    return std::nullopt;
  }
  const VKMMathPoint origin = PointAt(xyz, sorted[from]);
  std::optional<ClosestPoint> best;

  // Answers whether points further on in the same direction can still win.
  const auto visit = [&](int position) {
    if (position < 0 || position >= count) return false;
    const VKMMathVector offset = PointAt(xyz, sorted[position]) - origin;
    // The list ascends along `axis`, so the gap on that coordinate alone bounds the distance of
    // all points further on: with a best square of 4, a gap of 3 gives 9 and ends this side. An
    // equal gap goes on, since a tie can still win by position.
    if (best && vkm::Square(offset[axis]) > best->squareDistance) return false;
    const double square = offset.SquareNorm();
    if (taken[position] || !std::isfinite(square)) return true;
    // The scan does not run in list order, so ties compare positions: from 5, position 6 is seen a
    // step before an equally near 3, which must replace it.
    if (!best || square < best->squareDistance ||
        (square == best->squareDistance && position < best->position)) {
      best = ClosestPoint{position, square};
    }
    return true;
  };

  // Both sides advance together, so that a near point on one cuts short the scan of the other.
  bool below = true;
  bool above = true;
  for (int step = 1; below || above; ++step) {
    below = below && visit(from - step);
    above = above && visit(from + step);
  }
  return best;
}
