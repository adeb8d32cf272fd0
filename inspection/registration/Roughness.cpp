#include "inspection/registration/Roughness.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/math/NearestPoints.h"
#include "platform/math/PrincipalAxes.h"
#include "platform/math/VKMMathNxNFullSymMatrix.h"

namespace vkm {
namespace {

/// The height of a point off the quadric fitted through it and its neighbours, `around` about it,
/// as heights over their plane `plane`, over the root of the share of its noise that the fit leaves
/// in it, so that it spreads as that noise does.
std::optional<double> HeightOffQuadric(const std::vector<VKMMathPoint>& around,
                                       const PrincipalAxes& plane,
                                       const std::vector<double>& heights) {
  // Heights w = c0 + c1 u + c2 v + c3 u^2 + c4 u v + c5 v^2, u and v in spreads of the points.
  VKMMathNxNFullSymMatrix normalMatrix(6);
  std::array<double, 6> right{};
  for (std::size_t k = 0; k < around.size(); ++k) {
    const double u = Dot(around[k].AsVector(), plane.axes[0]) / plane.spreads[0];
    const double v = Dot(around[k].AsVector(), plane.axes[1]) / plane.spreads[0];
    const std::array<double, 6> terms{1, u, v, u * u, u * v, v * v};
    for (int i = 0; i < 6; ++i) {
      right[i] += terms[i] * heights[k];
      for (int j = 0; j <= i; ++j) {
        normalMatrix.SetCoef(i + 1, j + 1,
                             normalMatrix.GetCoef(i + 1, j + 1) + terms[i] * terms[j]);
      }
    }
  }
  VKMMathNxNFullSymMatrix inverse;
  if (normalMatrix.InverseCholesky(inverse) != 0) return std::nullopt;
  // At the point itself, u = v = 0: its height off the quadric is c0, and the fit leaves
  // 1 - (A^-1)00 of its noise's variance in it.
  double height = heights.front();
  for (int j = 0; j < 6; ++j) height -= inverse.GetCoef(1, j + 1) * right[j];
  const double kept = 1 - inverse.GetCoef(1, 1);
  if (!(kept > 0) || !std::isfinite(height)) return std::nullopt;
  return std::abs(height) / std::sqrt(kept);
}

}  // namespace

double MeanOfNormalSpread(std::vector<double> values) {
  if (values.empty()) return 0;
  const auto middle = values.begin() + values.size() / 2;
  std::ranges::nth_element(values, middle);
  return kMeanOverMedian * *middle;
}

double RoughnessAt(std::span<const float> xyz, const std::vector<VKMMathPoint>& sample,
                   const OffsetToTargets& offsetOf) {
  const NearestPoints scan(xyz);
  std::vector<double> ofScan, ofOffsets;
  std::vector<VKMMathPoint> around;
  std::vector<double> heights, offsets;
  for (const VKMMathPoint& point : sample) {
    around.clear();
    for (const auto& neighbour : scan.Nearest(point, kRoughnessNeighbours)) {
      const float* coordinates = &xyz[3 * static_cast<std::size_t>(neighbour.index)];
      around.push_back(VKMMathPoint(coordinates[0] - point.x, coordinates[1] - point.y,
                                    coordinates[2] - point.z));
    }
    // The point itself comes first, at no distance.
    if (around.empty() || !(around.front().AsVector().Norm() == 0)) continue;
    const PrincipalAxes plane = FindPrincipalAxes(around);
    if (!plane.isValid || !(plane.spreads[1] > 0)) continue;
    heights.clear();
    offsets.clear();
    for (const VKMMathPoint& near : around) {
      heights.push_back(Dot(near.AsVector(), plane.axes[2]));
      const std::optional<double> offset = offsetOf(point + near.AsVector(), plane.axes[2]);
      if (offset) offsets.push_back(*offset);
    }
    if (const auto height = HeightOffQuadric(around, plane, heights)) ofScan.push_back(*height);
    if (offsets.size() == around.size()) {
      if (const auto height = HeightOffQuadric(around, plane, offsets)) {
        ofOffsets.push_back(*height);
      }
    }
  }
  return std::min(MeanOfNormalSpread(std::move(ofScan)), MeanOfNormalSpread(std::move(ofOffsets)));
}

}  // namespace vkm
