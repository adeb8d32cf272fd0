#include "platform/modeler/morphing/internal/DisplacementField.h"

#include <Eigen/LU>
#include <algorithm>

#include "platform/math/PrincipalAxes.h"

namespace vkm {
namespace {

// The nodes of a terrain are nearly coplanar. A free slope across their plane would meet the
// targets by magnifying the relief, and its noise with it. So the slope along a thin axis has a
// cost, which the kernel carries as a product of the two coordinates.

/// An axis is thin when the nodes spread along it by less than this part of their widest spread.
constexpr double kThinSpread = 0.1;
/// The weight of that product. From 6 up it keeps the system regular for nodes in the unit ball.
constexpr double kThinSlopeWeight = 12.0;

}  // namespace

DisplacementField::DisplacementField(std::span<const VKMMathPoint> nodes,
                                     std::span<const VKMMathVector> values,
                                     VKMFDFPropagationType type)
    : _isSmooth(type != VKMFDFLinearPropagation) {
  const PrincipalAxes principal = FindPrincipalAxes(nodes);
  _center = principal.center;
  double radius = 0.0;
  for (const VKMMathPoint& node : nodes) radius = std::max(radius, node.DistanceTo(_center));

  int freeAxes = 0;
  for (int axis = 0; axis < 3; ++axis) {
    _axes[axis] = principal.axes[axis] / (radius > 0 ? radius : 1.0);
    if (_isSmooth && principal.spreads[axis] > kThinSpread * principal.spreads[0]) ++freeAxes;
  }
  for (const VKMMathPoint& node : nodes) _nodes.push_back(ToLocal(node));
  Solve(values, freeAxes);
}

void DisplacementField::Solve(std::span<const VKMMathVector> values, int freeAxes) {
  const int count = static_cast<int>(_nodes.size());
  const int size = count + 1 + freeAxes;
  const int firstThinAxis = _isSmooth ? freeAxes : 3;
  Eigen::MatrixXd matrix = Eigen::MatrixXd::Zero(size, size);
  Eigen::MatrixXd sides = Eigen::MatrixXd::Zero(size, 3);
  for (int column = 0; column < count; ++column) {
    const VKMMathPoint& node = _nodes[column];
    for (int row = 0; row < count; ++row) {
      double entry = Kernel(_nodes[row], node);
      for (int axis = firstThinAxis; axis < 3; ++axis) {
        entry += kThinSlopeWeight * _nodes[row][axis] * node[axis];
      }
      matrix(row, column) = entry;
    }
    for (int term = 0; term <= freeAxes; ++term) {
      matrix(count + term, column) = matrix(column, count + term) = term == 0 ? 1 : node[term - 1];
    }
    sides.row(column) << values[column].x, values[column].y, values[column].z;
  }

  const Eigen::PartialPivLU<Eigen::Ref<Eigen::MatrixXd>> factors(matrix);
  const Eigen::MatrixXd solution = factors.solve(sides);
  const auto vectorAt = [&](int row) {
    return VKMMathVector(solution(row, 0), solution(row, 1), solution(row, 2));
  };
  _constant = vectorAt(count);
  for (int axis = 0; axis < freeAxes; ++axis) _slopes[axis] = vectorAt(count + 1 + axis);
  for (int row = 0; row < count; ++row) {
    _weights.push_back(vectorAt(row));
    for (int axis = firstThinAxis; axis < 3; ++axis) {
      _slopes[axis] += kThinSlopeWeight * _nodes[row][axis] * _weights.back();
    }
  }
}

VKMMathPoint DisplacementField::ToLocal(const VKMMathPoint& point) const {
  const VKMMathVector offset = point - _center;
  return {Dot(offset, _axes[0]), Dot(offset, _axes[1]), Dot(offset, _axes[2])};
}

double DisplacementField::Kernel(const VKMMathPoint& a, const VKMMathPoint& b) const {
  const double distance = a.DistanceTo(b);
  return _isSmooth ? distance * distance * distance : distance;
}

VKMMathVector DisplacementField::At(const VKMMathPoint& point) const {
  const VKMMathPoint local = ToLocal(point);
  VKMMathVector value = _constant;
  for (int axis = 0; axis < 3; ++axis) value += local[axis] * _slopes[axis];
  for (std::size_t i = 0; i < _nodes.size(); ++i) value += Kernel(local, _nodes[i]) * _weights[i];
  return value;
}

}  // namespace vkm
