/*
 * Fits lines, circles, ellipses and general conics to points in the plane by least squares, and
 * measures how far the points lie from the result. The constructor takes the barycentre, and every
 * polynomial here is written about it, so a centre read from a polynomial has the barycentre added
 * back. The direct fits find the elements, build the polynomial from them and pass through
 * Measured, which also refuses unusable results. General yields a polynomial alone, and Recognized
 * turns that into a line, a circle or an ellipse. An empty result means that there is no fit.
 */
#include "fitting/algebraic/ConicFit.h"

#include <algorithm>
#include <vector>

#include "platform/math/DistinctPoints.h"
#include "platform/math/VKMMath2x2Matrix.h"

namespace vkm {
namespace {

using Conic = VKMCldConicOper;

constexpr std::size_t kFewestPoints = 2;
/// Distinct points that a free circle and a free ellipse need.
constexpr std::size_t kCirclePoints = 3;
constexpr std::size_t kEllipsePoints = 5;

VKMMath3x3Matrix Outer(const VKMMathVector& vector) {
  return VKMMath3x3Matrix::OuterProduct(vector, vector);
}

/// The distance from (x, y), both 0 or more, to the ellipse with the semi-axes a along x and b
/// along y: Newton steps on the angle of the foot, with bisection where they leave the bracket or
/// stall.
double DistanceToEllipse(double a, double b, double x, double y) {
  constexpr int kMaxSteps = 99;
  if (y == 0) return std::abs(a - x);
  if (x == 0) return std::abs(b - y);

  // The slope below is -b y at angle 0 and a x at a right angle, so its zero lies between low and
  // high from the start, and each turn moves one of them to the current angle.
  double low = 0;
  double high = VKMPIBY2;
  double angle = std::atan2(y, x);
  double step = VKMPIBY2;
  double stepBefore = step;
  for (int i = 0; i < kMaxSteps && std::abs(step) > kNewtonTolerance; ++i) {
    const double sine = std::sin(angle);
    const double cosine = std::cos(angle);
    // Half the derivative of the squared distance, and its own derivative.
    const double slope = (b * b - a * a) * sine * cosine + a * x * sine - b * y * cosine;
    const double rate =
        (b * b - a * a) * (cosine * cosine - sine * sine) + a * x * cosine + b * y * sine;
    if (slope == 0) break;
    (slope < 0 ? low : high) = angle;

    // True when a Newton step would land outside low to high, found without dividing by a rate
    // that may be zero.
    const bool leaves = ((angle - high) * rate - slope) * ((angle - low) * rate - slope) >= 0;
    // Newton has to at least halve the step before last; otherwise bisection takes over, which is
    // sure to shrink the bracket.
    const bool stalls = std::abs(2 * slope) > std::abs(stepBefore * rate);
    stepBefore = step;
    step = leaves || stalls ? angle - (low + high) / 2 : slope / rate;
    angle -= step;
  }
  return std::hypot(a * std::cos(angle) - x, b * std::sin(angle) - y);
}

// The values for a line and a circle carry the side as a sign, those for an ellipse do not.
// Symmetry lets an ellipse's point be folded into the first quadrant, the one that
// DistanceToEllipse searches.
double Distance(const ConicFit& fit, const VKMMathPoint2D& point) {
  const VKMMathVector2D offset = point - fit.centre;
  if (fit.type == Conic::kLine) return Cross(offset, fit.firstAxis);
  if (fit.type == Conic::kCircle) return offset.Norm() - fit.firstSemiAxis;
  return DistanceToEllipse(fit.firstSemiAxis, fit.secondSemiAxis,
                           std::abs(Dot(offset, fit.firstAxis)),
                           std::abs(Dot(offset, fit.secondAxis)));
}

VKMMath2x2Matrix FormOf(const Quadric& conic) {
  const VKMMath3x3Matrix& m = conic.quadratic;
  return {m.GetCoef(1, 1), m.GetCoef(1, 2), m.GetCoef(2, 1), m.GetCoef(2, 2)};
}

Eigenpairs2D AxesOf(const Quadric& conic) {
  const VKMMath2x2Matrix form = FormOf(conic);
  return {form.GetCoef(1, 1), form.GetCoef(1, 2), form.GetCoef(2, 2)};
}

/// Where the gradient vanishes. A parabola has no such point.
std::optional<VKMMathVector2D> CentreOf(const Quadric& conic) {
  const VKMMath2x2Matrix form = FormOf(conic);
  VKMMath2x2Matrix inverse;
  if (std::abs(form.Determinant()) <= kVanishing || form.Inverse(inverse) != 0) return std::nullopt;
  // The gradient 2 M c + l is zero at c = -M^-1 l / 2, which is an offset from the barycentre, not
  // a position.
  return inverse * VKMMathVector2D(conic.linear.x, conic.linear.y) / -2;
}

}  // namespace

ConicFitter::ConicFitter(std::span<const VKMMathPoint2D> points) : _points(points) {
  VKMMathVector2D sum;
  for (const VKMMathPoint2D& point : points) sum += point.AsVector();
  if (!points.empty()) _barycentre = VKMMathPoint2D(sum / static_cast<double>(points.size()));
}

bool ConicFitter::HasDistinctPoints(std::size_t needed) const {
  return vkm::HasDistinctPoints(_points, needed);
}

ConicFit ConicFitter::Start(Conic::Type type, const Quadric& polynomial) const {
  ConicFit fit;
  fit.type = type;
  fit.barycentre = _barycentre;
  fit.polynomial = polynomial;
  return fit;
}

/// Every fit with elements ends here.
ConicFitter::Result ConicFitter::Measured(ConicFit fit) const {
  fit.errors.emplace();
  for (const VKMMathPoint2D& point : _points) fit.errors->Add(Distance(fit, point));
  // Degenerate elements show up here as errors or factors that are NaN or infinite. Fewer than two
  // distinct points, none included, are refused for every type.
  if (!HasDistinctPoints(kFewestPoints) || !fit.errors->IsFinite() || !fit.polynomial.IsFinite()) {
    return std::nullopt;
  }
  return fit;
}

Eigenpairs2D ConicFitter::Scatter() const {
  double xx = 0, xy = 0, yy = 0;
  for (const VKMMathPoint2D& point : _points) {
    const VKMMathVector2D d = point - _barycentre;
    xx += d.x * d.x;
    xy += d.x * d.y;
    yy += d.y * d.y;
  }
  return {xx, xy, yy};
}

ConicFitter::Result ConicFitter::Line() const {
  // The direction of least scatter. The points (-2, 0), (2, 0), (0, -1) and (0, 1) scatter 8 along
  // x and 2 along y, so the normal is along y and the line along x.
  const VKMMathVector2D normal = Scatter().vectors[1];
  ConicFit fit = Start(Conic::kLine, {0, InSpace(normal)});
  fit.centre = _barycentre;
  fit.firstAxis = normal.Perpendicular();
  return Measured(fit);
}

ConicFitter::Result ConicFitter::Circle(const VKMMathPoint2D& centre, double radius) const {
  if (!IsSize(radius)) return std::nullopt;
  const VKMMath3x3Matrix form = Quadric::Form({1, 1, 0, 0, 0, 0});
  ConicFit fit =
      Start(Conic::kCircle, Quadric::Central(form, InSpace(centre - _barycentre), radius * radius));
  fit.centre = centre;
  fit.firstSemiAxis = radius;
  return Measured(fit);
}

bool ConicFitter::SpreadsAcrossALine() const {
  const Eigenpairs2D principal = Scatter();
  return SpreadsAcross(principal.values[0], principal.values[1]);
}

/// Solves scale (x^2 + y^2) - 2 a x - 2 b y + 1 = 0, about the barycentre.
ConicFitter::Result ConicFitter::Circle() const {
  if (!HasDistinctPoints(kCirclePoints) || !SpreadsAcrossALine()) return std::nullopt;
  // The constant can be fixed at 1 because the barycentre of points on a circle lies inside it,
  // where the polynomial is not zero.
  SymmetricSystem<3> system;
  for (const VKMMathPoint2D& point : _points) {
    const VKMMathVector2D d = point - _barycentre;
    system.AddEquation({2 * d.x, 2 * d.y, -d.SquareNorm()}, 1);
  }
  const auto solution = system.Solve();
  if (!solution) return std::nullopt;
  const auto [a, b, scale] = *solution;
  // Completing the squares gives this and the centre (a, b) / scale. A circle of radius 2 about
  // the barycentre solves to a = b = 0 and scale = -1/4, and (1/4) / (1/16) is 4.
  const double squareRadius = (a * a + b * b - scale) / (scale * scale);
  if (std::abs(scale) <= kVanishing || squareRadius < 0) return std::nullopt;
  return Circle(_barycentre + VKMMathVector2D(a, b) / scale, std::sqrt(squareRadius));
}

ConicFitter::Result ConicFitter::CircleAbout(const VKMMathPoint2D& centre) const {
  double sum = 0;
  for (const VKMMathPoint2D& point : _points) sum += point.SquareDistanceTo(centre);
  if (sum == 0) return std::nullopt;
  // The mean square distance is the square radius that makes the sum of (|p - centre|^2 -
  // radius^2)^2 least: distances of 1 and 7 give 25, hence a radius of 5.
  return Circle(centre, std::sqrt(sum / static_cast<double>(_points.size())));
}

/// Newton steps on the sum of (|p - centre|^2 - radius^2)^2, from the free circle.
ConicFitter::Result ConicFitter::CircleOfRadius(double radius) const {
  if (!IsSize(radius)) return std::nullopt;
  const Result free = Circle();
  if (!free) return std::nullopt;
  VKMMathPoint2D centre = free->centre;
  for (int i = 0; i < kMaxNewtonSteps; ++i) {
    SymmetricSystem<2> system;
    for (const VKMMathPoint2D& point : _points) {
      const VKMMathVector2D d = point - centre;
      const double half = (d.SquareNorm() - radius * radius) / 2;
      system.AddEquation(d.ToArray(), half);
      // The equation alone gives the Gauss-Newton matrix, the sum of d d^T. Adding `half` to the
      // diagonal brings in the curvature of the residual and makes it the full Newton matrix.
      for (int k = 0; k < 2; ++k) system.AddToMatrix(k, k, half);
    }
    const auto step = system.Solve();
    if (!step) return std::nullopt;
    centre += VKMMathVector2D(*step);
    if (VKMMathVector2D(*step).Norm() < kNewtonTolerance) break;
  }
  return Circle(centre, radius);
}

ConicFitter::Result ConicFitter::Ellipse(const VKMMathPoint2D& centre,
                                         const VKMMathVector2D& firstAxis, double firstSemiAxis,
                                         double secondSemiAxis) const {
  if (!IsSize(firstSemiAxis) || !IsSize(secondSemiAxis)) return std::nullopt;
  // firstAxis has to be of unit length here, since it scales the form below and serves Distance as
  // a direction; EllipseAlong normalizes it first.
  const VKMMathVector2D secondAxis = firstAxis.Perpendicular();
  const VKMMath3x3Matrix form =
      Outer(InSpace(firstAxis) / firstSemiAxis) + Outer(InSpace(secondAxis) / secondSemiAxis);
  ConicFit fit = Start(Conic::kEllipse, Quadric::Central(form, InSpace(centre - _barycentre), 1));
  fit.centre = centre;
  fit.firstAxis = firstAxis;
  fit.secondAxis = secondAxis;
  fit.firstSemiAxis = firstSemiAxis;
  fit.secondSemiAxis = secondSemiAxis;
  return Measured(fit);
}

/// Solves xx x^2 + yy y^2 + 2 dx x + 2 dy y + 1 = 0, about the barycentre and along the axes.
ConicFitter::Result ConicFitter::EllipseAlong(const VKMMathVector2D& firstAxis) const {
  // One point fewer than for a free ellipse, as the direction of the axes is given and four
  // unknowns are left.
  if (!HasDistinctPoints(kEllipsePoints - 1) || !SpreadsAcrossALine()) return std::nullopt;
  const VKMMathVector2D first = firstAxis.Normalized();
  const VKMMathVector2D second = first.Perpendicular();
  SymmetricSystem<4> system;
  for (const VKMMathPoint2D& point : _points) {
    const double x = Dot(point - _barycentre, first);
    const double y = Dot(point - _barycentre, second);
    system.AddEquation({x * x, y * y, 2 * x, 2 * y}, -1);
  }
  const auto solution = system.Solve();
  if (!solution) return std::nullopt;
  const auto [xx, yy, dx, dy] = *solution;
  // Completing the squares leaves xx u^2 + yy v^2 = level. Semi-axes of 2 and 1 about the
  // barycentre solve to xx = -1/4, yy = -1 and level = -1, and level / xx = 4 gives back the 2.
  // All three must share a sign; xx and yy of opposite signs would make a hyperbola.
  const double level = dx * dx / xx + dy * dy / yy - 1;
  if (xx * yy <= kVanishing || xx * level <= 0 || std::abs(level) <= kVanishing)
    return std::nullopt;
  return Ellipse(_barycentre - dx / xx * first - dy / yy * second, first, std::sqrt(level / xx),
                 std::sqrt(level / yy));
}

ConicFitter::Result ConicFitter::Ellipse() const {
  if (!HasDistinctPoints(kEllipsePoints) || !SpreadsAcrossALine()) return std::nullopt;
  const Quadric general = GeneralPolynomial();
  if (!CentreOf(general)) return std::nullopt;
  const auto [one, other] = AxesOf(general).vectors;
  // The general polynomial serves for its directions only. Taking the axis nearer to x, turned
  // towards positive x, keeps the answer free of the order and sign of the eigenvectors.
  const VKMMathVector2D nearer = std::abs(one.x) >= std::abs(other.x) ? one : other;
  return EllipseAlong(nearer.x < 0 ? -nearer : nearer);
}

/// The least sum of squared values under a quadratic part (x^2, y^2, xy) of unit length. The
/// bound is laid on the part's symmetric matrix, the cross term counted in both of its cells,
/// which no turn of the frame in its plane changes; the factors are then scaled back to unit
/// length.
///
/// About the barycentre, the constant and the two principal coordinates are orthogonal over the
/// points, so they are eliminated one by one. Leaving out one that vanishes, as on collinear
/// points, is the pseudo-inverse.
Quadric ConicFitter::GeneralPolynomial() const {
  const Eigenpairs2D scatter = Scatter();
  VKMMath3x3Matrix reduced(0);
  VKMMathVector withConstant;
  std::array<VKMMathVector, 2> withAxis;
  for (const VKMMathPoint2D& point : _points) {
    const VKMMathVector2D d = point - _barycentre;
    const VKMMathVector terms(d.x * d.x, d.y * d.y, Quadric::kCrossWeight * d.x * d.y);
    reduced += Outer(terms);
    withConstant += terms;
    for (int k = 0; k < 2; ++k) withAxis[k] += Dot(d, scatter.vectors[k]) * terms;
  }

  // Both callers have made sure of distinct points by now, so this is not zero.
  const double count = static_cast<double>(_points.size());
  reduced -= Outer(withConstant) * (1 / count);
  std::array<double, 2> weights{};
  for (int k = 0; k < 2; ++k) {
    if (scatter.values[k] > kNumericalEpsilon * scatter.values[0])
      weights[k] = 1 / scatter.values[k];
    reduced -= Outer(withAxis[k]) * weights[k];
  }

  VKMMathVector factors = Eigenpairs(reduced).vectors[2];
  if (factors.x + factors.y < 0) factors = -factors;  // negative inside, as a circle's is
  VKMMathVector2D linear;
  // Back substitution: with the quadratic part known, these linear and constant terms make the sum
  // least. Eight evenly spaced points on the unit circle give the factors (1, 1, 0) / sqrt 2, no
  // linear part and the constant -1 / sqrt 2.
  for (int k = 0; k < 2; ++k) linear -= weights[k] * Dot(withAxis[k], factors) * scatter.vectors[k];
  const double constant = -Dot(withConstant, factors) / count;
  factors.z *= Quadric::kCrossWeight;
  const double length = factors.Norm();
  return {constant / length, InSpace(linear / length),
          Quadric::Form({factors.x / length, factors.y / length, 0, factors.z / length, 0, 0})};
}

// Hands over the type, the barycentre and the polynomial, without centre, axes or errors. The line
// is tried first, because nearly collinear points leave a general conic poorly determined.
ConicFitter::Result ConicFitter::General(double collinearityTolerance) const {
  const Result line = Line();
  if (!line) return std::nullopt;
  const ConicFit fit = line->errors->Mean() < collinearityTolerance
                           ? Start(Conic::kLine, line->polynomial)
                           : Start(Conic::kGeneral, GeneralPolynomial());
  return fit.polynomial.IsFinite() ? Result(fit) : std::nullopt;
}

ConicFitter::Result ConicFitter::AsCircle(ConicFit fit) const {
  const auto centre = CentreOf(fit.polynomial);
  if (!centre) return std::nullopt;
  const double meanEigenvalue = std::sqrt(fit.polynomial.SquareFormNorm() / 2);
  // Divided by its eigenvalue, a circle's polynomial is |p - centre|^2 - radius^2, so its value at
  // the centre is minus the square radius: (x^2 + y^2 - 1) / sqrt 2 gives 1. This relies on the
  // sign chosen in GeneralPolynomial.
  const double squareRadius = -fit.polynomial.Value(InSpace(*centre)) / meanEigenvalue;
  if (squareRadius <= 0) return std::nullopt;
  fit.type = Conic::kCircle;
  fit.centre = _barycentre + *centre;
  fit.firstSemiAxis = std::sqrt(squareRadius);
  return Measured(fit);
}

ConicFitter::Result ConicFitter::AsEllipse(ConicFit fit) const {
  const auto centre = CentreOf(fit.polynomial);
  if (!centre) return std::nullopt;
  const Eigenpairs2D axes = AxesOf(fit.polynomial);
  // About the centre the polynomial reads values[0] u^2 + values[1] v^2 + level. Values of 1 and
  // 1/4 with a level of -1 give semi-axes of 1 and 2, so the first may be the shorter.
  const double level = fit.polynomial.Value(InSpace(*centre));
  if (level == 0 || std::min(std::abs(axes.values[0]), std::abs(axes.values[1])) < kVanishing) {
    return std::nullopt;
  }
  fit.type = Conic::kEllipse;
  fit.centre = _barycentre + *centre;
  fit.firstAxis = axes.vectors[0];
  fit.secondAxis = axes.vectors[1];
  fit.firstSemiAxis = std::sqrt(std::abs(level / axes.values[0]));
  fit.secondSemiAxis = std::sqrt(std::abs(level / axes.values[1]));
  return Measured(fit);
}

ConicFitter::Result ConicFitter::Recognized(const ConicFit& general) const {
  // Such a fit has a polynomial but no centre or axis, so the line is fitted anew.
  if (general.type == Conic::kLine) return Line();
  const Result circle = AsCircle(general);
  const Result ellipse = AsEllipse(general);
  // The circle wins only with a strictly smaller error or when there is no ellipse. With neither,
  // the empty circle is what is returned.
  return !ellipse || (circle && circle->errors->Rms() < ellipse->errors->Rms()) ? circle : ellipse;
}

}  // namespace vkm
