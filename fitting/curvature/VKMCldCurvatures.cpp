/*
 * Estimates the two principal curvatures, their directions and the normal at the first point of a
 * cloud. Run sets up a local frame there with z along the given normal, fits a quadric to all the
 * points by least squares, and takes the slope and second derivatives of the fit at the frame's
 * origin. The array given to the constructor is read during Run, so it must still exist then.
 */
#include "VKMCldCurvatures.h"

#include <array>
#include <cmath>
#include <optional>

#include "platform/math/VKMMath3x3Matrix.h"
#include "platform/math/VKMMathAxis.h"
#include "platform/math/VKMMathNxNFullSymMatrix.h"
#include "platform/math/VKMMathPlane.h"

namespace {

// The quadric has seven unknown factors, so eight points leave one equation to spare.
constexpr int kFewestPoints = 8;
constexpr double kWorstCondition = 1e50;

/// The terms of the quadric that gives z in the local frame.
enum Term { kXX, kYY, kZZ, kXY, kX, kY, kConstant, kTermCount };
using Terms = std::array<double, kTermCount>;

// Sums the normal equations, with the lower triangle row by row (28 entries for 7 terms), and
// solves them through the inverse.
std::optional<Terms> FitQuadric(int count, const float* xyz, const VKMMathAxis& frame) {
  std::array<double, kTermCount*(kTermCount + 1) / 2> lowerTriangle{};
  Terms right{};
  for (std::ptrdiff_t i = 0; i < count; ++i) {
    const VKMMathPoint p = frame.ToLocal(VKMMathPoint(xyz + 3 * i));
    const Terms terms{p.x * p.x, p.y * p.y, p.z * p.z, p.x * p.y, p.x, p.y, 1};
    auto entry = lowerTriangle.begin();
    for (int row = 0; row < kTermCount; ++row) {
      for (int column = 0; column <= row; ++column) *entry++ += terms[row] * terms[column];
      right[row] += p.z * terms[row];
    }
  }
  const VKMMathNxNFullSymMatrix matrix(kTermCount, lowerTriangle.data());
  VKMMathNxNFullSymMatrix inverse;
  if (matrix.Inverse(inverse) != 0) return std::nullopt;
  // The negated comparison refuses a NaN as well.
  if (!(matrix.SchurNorm() * inverse.SchurNorm() <= kWorstCondition)) return std::nullopt;
  Terms factors{};
  inverse.Multiply(right.data(), factors.data());
  return factors;
}

}  // namespace

VKMCldCurvatures::VKMCldCurvatures(int count, const float* xyz) : _xyz(xyz), _count(count) {
  if (xyz && count > 0) _center = VKMMathPoint(xyz);
}

unsigned char VKMCldCurvatures::Run(const VKMMathVector& normal, double& first, double& second,
                                    VKMMathVector& firstDirection, VKMMathVector& secondDirection,
                                    VKMMathVector& fittedNormal) {
  if (!_xyz || _count < kFewestPoints || normal.IsZero() || !normal.IsFinite()) return 0;
  const VKMMathPlane plane(_center, normal);
  const VKMMathAxis frame(_center, plane.GetFirstDirection(), plane.GetSecondDirection(),
                          plane.GetNormal());
  const std::optional<Terms> fit = FitQuadric(_count, _xyz, frame);
  if (!fit) return 0;

  const Terms& quadric = *fit;
  // At the origin the z² term drops out of the gradient of "quadric minus z", which leaves -1.
  const VKMMathVector gradient(quadric[kX], quadric[kY], -1);
  const auto hessian =
      VKMMath3x3Matrix::FromRows({2 * quadric[kXX], quadric[kXY], 0},
                                 {quadric[kXY], 2 * quadric[kYY], 0}, {0, 0, 2 * quadric[kZZ]});
  const VKMMathPlane tangent({}, gradient);
  // Curvature is negative where the surface bends towards the frame's z: z = x² gives -2 along x,
  // from 2 in the Hessian and a gradient of length 1.
  const auto bend = [&](const VKMMathVector& a, const VKMMathVector& b) {
    return -Dot(a, hessian * b) / gradient.Norm();
  };
  VKMMathVector along, across;
  tangent.GetDirections(along, across);
  const double secondForm[] = {bend(along, along), bend(along, across), bend(across, across)};
  VKMMathNxNMatrix directions;
  double curvatures[2];
  if (VKMMathNxNFullSymMatrix(2, secondForm).EvalEigenVal(directions, curvatures) != 0) return 0;

  const auto direction = [&](int column) {
    const VKMMathVector2D inTangent(directions.GetCoef(1, column), directions.GetCoef(2, column));
    return frame.ToWorld(tangent.EvalVector(inTangent)).Normalized();
  };
  first = curvatures[0];
  second = curvatures[1];
  firstDirection = direction(1);
  secondDirection = direction(2);
  // The gradient has -1 in z, so this normal points against the frame's z axis.
  fittedNormal = frame.ToWorld(gradient).Normalized();
  return 1;
}
