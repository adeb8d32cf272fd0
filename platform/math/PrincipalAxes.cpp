#include "platform/math/PrincipalAxes.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/math/VKMMath3x3Matrix.h"

namespace vkm {
namespace {

template <class PointAt>
PrincipalAxes Analyse(std::size_t count, const PointAt& pointAt) {
  if (count == 0) return {};
  const double weight = 1.0 / static_cast<double>(count);

  // Summing offsets keeps exact a coordinate that all the points share, and with it the normal of
  // an axis-aligned plane.
  const VKMMathPoint first = pointAt(0);
  VKMMathVector offsets;
  for (std::size_t i = 1; i < count; ++i) offsets += pointAt(i) - first;
  PrincipalAxes result;
  result.center = first + offsets / static_cast<double>(count);
  if (!result.center.IsFinite()) return {};
  if (count == 1) return result;

  VKMMath3x3Matrix scatter(0);
  for (std::size_t i = 0; i < count; ++i) {
    const VKMMathVector offset = pointAt(i) - result.center;
    scatter += VKMMath3x3Matrix::OuterProduct(offset, offset);
  }
  int axisCount = 0;
  double eigenvalues[3];
  scatter.EigenVectors(axisCount, eigenvalues, result.axes.data());
  if (axisCount == 0) return {};

  // The root of an eigenvalue would give flat points a thickness of 1e-8 of their width, so the
  // spreads are measured on the points.
  std::array<double, 3> sums{};
  for (std::size_t i = 0; i < count; ++i) {
    const VKMMathVector offset = pointAt(i) - result.center;
    for (int axis = 0; axis < 3; ++axis) sums[axis] += Square(Dot(offset, result.axes[axis]));
  }
  // Eigenvalues that are equal but for rounding may have come in the other order.
  for (const int axis : {0, 1, 0}) {
    if (sums[axis] >= sums[axis + 1]) continue;
    std::swap(sums[axis], sums[axis + 1]);
    std::swap(result.axes[axis], result.axes[axis + 1]);
    result.axes[2] = -result.axes[2];
  }
  for (int axis = 0; axis < 3; ++axis) result.spreads[axis] = std::sqrt(sums[axis] * weight);
  result.isValid = true;
  return result;
}

template <class Real>
PrincipalAxes AnalyseCoordinates(int count, const Real* xyz) {
  if (count < 0 || !xyz) return {};
  return Analyse(count, [xyz](std::size_t i) { return VKMMathPoint(xyz + 3 * i); });
}

}  // namespace

PrincipalAxes FindPrincipalAxes(std::span<const VKMMathPoint> points) {
  return Analyse(points.size(), [points](std::size_t i) { return points[i]; });
}

PrincipalAxes FindPrincipalAxes(int count, const float* xyz) {
  return AnalyseCoordinates(count, xyz);
}

PrincipalAxes FindPrincipalAxes(int count, const double* xyz) {
  return AnalyseCoordinates(count, xyz);
}

double DiagonalAlongPrincipalAxes(std::span<const VKMMathPoint> points) {
  const PrincipalAxes principal = FindPrincipalAxes(points);
  if (!principal.isValid) return 0.0;
  std::array<double, 3> lowest{}, highest{};
  for (int axis = 0; axis < 3; ++axis) {
    lowest[axis] = std::numeric_limits<double>::infinity();
    highest[axis] = -std::numeric_limits<double>::infinity();
  }
  for (const VKMMathPoint& point : points) {
    for (int axis = 0; axis < 3; ++axis) {
      const double along = Dot(point - principal.center, principal.axes[axis]);
      lowest[axis] = std::min(lowest[axis], along);
      highest[axis] = std::max(highest[axis], along);
    }
  }
  double squares = 0.0;
  for (int axis = 0; axis < 3; ++axis) squares += std::pow(highest[axis] - lowest[axis], 2);
  return std::sqrt(squares);
}

}  // namespace vkm
