#include "fitting/algebraic/QuadricFit.h"

#include <cmath>

#include "platform/math/Sense.h"

// The general quadric, and the primitives that are read off it.

namespace vkm {
namespace {

using Oper = VKMCldQuadricOper;

constexpr int kLinearTerms = 4;     // 1, x, y, z
constexpr int kQuadraticTerms = 6;  // x^2, y^2, z^2, xy, xz, yz

VKMMathMxNMatrix Block(const VKMMathNxNFullSymMatrix& matrix, int rowsBefore, int columnsBefore,
                       int rows, int columns) {
  VKMMathMxNMatrix block(rows, columns);
  for (int i = 1; i <= rows; ++i) {
    for (int j = 1; j <= columns; ++j) {
      block.SetCoef(i, j, matrix.GetCoef(rowsBefore + i, columnsBefore + j));
    }
  }
  return block;
}

/// Where the gradient vanishes: a sphere's centre or a cone's apex.
std::optional<VKMMathVector> CentreOf(const Quadric& quadric) {
  VKMMath3x3Matrix inverse;
  if (std::abs(quadric.quadratic.Determinant()) < kVanishing ||
      quadric.quadratic.Inverse(inverse) != 0) {
    return std::nullopt;
  }
  return inverse * quadric.linear / -2;
}

/// The same surface with a trace of 0 or more, as that of a sphere or a cylinder is.
Quadric WithPositiveTrace(const Quadric& quadric) {
  return quadric.quadratic.Trace() < 0 ? quadric.Negated() : quadric;
}

}  // namespace

/// The least sum of squared values under a quadratic part of unit length. The linear part is
/// eliminated, which leaves an eigenproblem; coplanar points do not allow that. The length bound
/// is that of the quadratic part's symmetric matrix, half of each cross factor in each of its two
/// cells, which no turn of the points changes: a bound on the six factors themselves would count
/// the cross factors twice as much as that length does, and give a turned copy of the points
/// another surface.
std::optional<Quadric> QuadricFitter::GeneralPolynomial() const {
  constexpr double cross = Quadric::kCrossWeight;
  SymmetricSystem<kLinearTerms + kQuadraticTerms> system;
  ForEachPoint([&](const VKMMathPoint& p) {
    const VKMMathVector d = p - _barycentre;
    system.AddEquation({1, d.x, d.y, d.z, d.x * d.x, d.y * d.y, d.z * d.z, cross * d.x * d.y,
                        cross * d.x * d.z, cross * d.y * d.z},
                       0);
  });
  const VKMMathNxNFullSymMatrix moments = system.Matrix();
  const VKMMathNxNFullSymMatrix linear(Block(moments, 0, 0, kLinearTerms, kLinearTerms));
  const VKMMathMxNMatrix mixed = Block(moments, 0, kLinearTerms, kLinearTerms, kQuadraticTerms);
  const VKMMathMxNMatrix quadratic =
      Block(moments, kLinearTerms, kLinearTerms, kQuadraticTerms, kQuadraticTerms);

  VKMMathNxNFullSymMatrix inverse;
  if (linear.InverseCholesky(inverse) != 0) return std::nullopt;
  const VKMMathMxNMatrix regression = inverse.Multiply(mixed);
  const VKMMathNxNFullSymMatrix reduced(
      quadratic.Substract(mixed.Transposed().Multiply(regression)));

  VKMMathNxNMatrix vectors;
  std::array<double, kQuadraticTerms> values;
  if (reduced.EvalEigenVal(vectors, values.data()) != 0) return std::nullopt;
  std::array<double, kQuadraticTerms> factors;
  for (int k = 0; k < kQuadraticTerms; ++k) factors[k] = vectors.GetCoef(k + 1, kQuadraticTerms);
  std::array<double, kLinearTerms> explained;
  regression.Multiply(factors.data(), explained.data());
  double length = 0;
  for (int k = 0; k < kQuadraticTerms; ++k) {
    if (k >= 3) factors[k] *= cross;
    length += factors[k] * factors[k];
  }
  length = std::sqrt(length);
  for (double& factor : factors) factor /= length;
  for (double& term : explained) term /= length;
  return Quadric{-explained[0], -VKMMathVector(&explained[1]), Quadric::Form(factors)};
}

QuadricFitter::Result QuadricFitter::General(double coplanarityTolerance) const {
  if (_count < kFewestPoints || !_barycentre.IsFinite() || !HasDistinctPoints(kFewestPoints) ||
      !SpreadsAcrossALine()) {
    return std::nullopt;
  }
  const VKMMathVector normal = LeastSpread(_barycentre);
  FitErrors offPlane;
  ForEachPoint([&](const VKMMathPoint& p) { offPlane.Add(Dot(normal, p - _barycentre)); });
  const bool isFlat = offPlane.Mean() <= coplanarityTolerance;

  const auto polynomial =
      isFlat && offPlane.Mean() <= kVanishing ? std::nullopt : GeneralPolynomial();
  if (!polynomial && !isFlat) return std::nullopt;
  QuadricFit fit = polynomial ? Start(Oper::kNone, *polynomial) : Start(Oper::kPlane, {0, normal});
  if (isFlat) fit.planeNormal = normal;
  return fit.absolute.IsFinite() ? Result(fit) : std::nullopt;
}

QuadricFitter::Result QuadricFitter::AsPlane(QuadricFit fit) const {
  if (fit.planeNormal.IsZero()) return std::nullopt;
  fit.point = _barycentre;
  fit.axis = fit.planeNormal;
  fit.corners = FaceCorners(fit.point, fit.axis);
  return Measured(fit);
}

QuadricFitter::Result QuadricFitter::AsSphere(QuadricFit fit) const {
  const auto centre = CentreOf(fit.relative);
  if (!centre) return std::nullopt;
  const double meanEigenvalue = std::sqrt(fit.relative.SquareFormNorm() / 3);
  const double squareRadius = -fit.relative.Value(*centre) / meanEigenvalue;
  if (squareRadius <= 0) return std::nullopt;
  fit.point = _barycentre + *centre;
  fit.radius = std::sqrt(squareRadius);
  return Measured(fit);
}

QuadricFitter::Result QuadricFitter::AsCylinder(const QuadricFit& fit) const {
  const Eigenpairs principal(fit.relative.quadratic);
  Result best;
  for (const VKMMathVector& axis : principal.vectors) {
    best = Better(best, CylinderAlong(CanonicalSense(axis)));
  }
  return best;
}

QuadricFitter::Result QuadricFitter::AsCone(QuadricFit fit) const {
  // The axis belongs to the eigenvalue whose sign occurs once.
  const Eigenpairs principal(fit.relative.quadratic);
  const auto [largest, middle, smallest] = principal.values;
  const auto centre = CentreOf(fit.relative);
  if (largest <= 0 || middle == 0 || smallest >= 0 || !centre) return std::nullopt;
  const VKMMathVector axis = principal.vectors[middle > 0 ? 2 : 0];
  fit.apex = _barycentre + *centre;

  double angleSum = 0;
  ForEachPoint([&](const VKMMathPoint& p) {
    const VKMMathVector ray = p - fit.apex;
    angleSum += std::atan2(Cross(ray, axis).Norm(), std::abs(Dot(ray, axis)));
  });
  fit.halfAngle = angleSum / _count;

  const auto [low, high] = Extent(fit.apex, axis);
  const bool widensAlongAxis = std::abs(low) <= std::abs(high);
  const double smallEnd = widensAlongAxis ? low : high;
  const double largeEnd = widensAlongAxis ? high : low;
  fit.point = fit.apex + smallEnd * axis;
  fit.axis = widensAlongAxis ? axis : -axis;
  fit.length = high - low;
  fit.radius = std::abs(smallEnd) * std::tan(fit.halfAngle);
  fit.largeRadius = std::abs(largeEnd) * std::tan(fit.halfAngle);
  return Measured(fit);
}

QuadricFitter::Result QuadricFitter::ReadAs(Type type, QuadricFit general) const {
  if (!HasDistinctPoints(DistinctPointsNeeded(type))) return std::nullopt;
  general.type = type;
  general.relative = WithPositiveTrace(general.relative);
  switch (type) {
    case Oper::kPlane:
      return AsPlane(general);
    case Oper::kSphere:
      return AsSphere(general);
    case Oper::kCylinder:
      return AsCylinder(general);
    case Oper::kCone:
      return AsCone(general);
    case Oper::kNone:
      break;
  }
  return std::nullopt;
}

QuadricFitter::Result QuadricFitter::Recognized(const QuadricFit& general) const {
  if (general.type != Oper::kNone) return ReadAs(general.type, general);
  Result best;
  for (const Type type : {Oper::kPlane, Oper::kSphere, Oper::kCylinder, Oper::kCone}) {
    best = Better(best, ReadAs(type, general));
  }
  if (best) {
    best->relative = WithPositiveTrace(general.relative);
    best->absolute = general.absolute;
  }
  return best;
}

}  // namespace vkm
