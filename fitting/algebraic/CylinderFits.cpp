/*
 * Builds cylinders from the fitter's points under different constraints and measures each one
 * through Cylinder(point, axis, radius). A known axis reduces the problem to a circle in a plane
 * across it, which ConicFitter solves. A free axis is refined by Newton steps from an existing
 * cylinder, whose errors must already be present. Each step solves for a tilt, a sideways shift
 * and a radius together, then measures a new cylinder before the next step.
 */
#include <vector>

#include "fitting/algebraic/ConicFit.h"
#include "fitting/algebraic/QuadricFit.h"
#include "platform/math/Sense.h"
#include "platform/math/VKMMathPlane.h"

namespace vkm {
namespace {

/// Turns local coordinates by `aboutY` about y, then by `aboutX` about x.
VKMMath3x3Matrix Tilt(double aboutX, double aboutY) {
  // For small angles x becomes x - aboutY z and y becomes y - aboutX z, which gives the
  // derivatives -x z and -y z in AddNewtonTerms.
  const double sinX = std::sin(aboutX), cosX = std::cos(aboutX);
  const double sinY = std::sin(aboutY), cosY = std::cos(aboutY);
  return VKMMath3x3Matrix::FromRows({cosY, 0, -sinY}, {-sinX * sinY, cosX, -sinX * cosY},
                                    {cosX * sinY, sinX, cosX * cosY});
}

/// The unknowns of one Newton step on a cylinder about the local z axis. With (x, y) the local
/// coordinates after the tilt, a point's error is (x^2 + y^2 - level) / 2 + pullX x + pullY y.
enum Unknown { kTiltX, kTiltY, kPullX, kPullY, kLevel, kUnknownCount };

void AddNewtonTerms(SymmetricSystem<kUnknownCount>& system, const VKMMathVector& local) {
  const double x = local.x, y = local.y, z = local.z;
  const double error = (x * x + y * y) / 2;
  // The expansion is about zero tilt, pull and level, so level is solved for outright, not as a
  // change. The row holds the error's first derivatives; the entries added after it are the error
  // times its second derivatives.
  system.AddEquation({-y * z, -x * z, x, y, -0.5}, -error);
  system.AddToMatrix(kTiltX, kTiltX, error * (z * z - y * y));
  system.AddToMatrix(kTiltY, kTiltY, error * (z * z - x * x));
  system.AddToMatrix(kTiltY, kTiltX, -error * x * y);
  system.AddToMatrix(kPullY, kTiltX, -error * z);
  system.AddToMatrix(kPullX, kTiltY, -error * z);
}

}  // namespace

QuadricFitter::Result QuadricFitter::Cylinder(const VKMMathPoint& point, const VKMMathVector& axis,
                                              double radius) const {
  if (!IsSize(radius)) return std::nullopt;
  const VKMMathVector unit = axis.Normalized();
  // This matrix keeps the part of a vector square to the axis, so the form yields the squared
  // distance from the axis. That needs a unit vector.
  const VKMMath3x3Matrix form = VKMMath3x3Matrix() - VKMMath3x3Matrix::OuterProduct(unit, unit);
  QuadricFit fit = Start(VKMCldQuadricOper::kCylinder,
                         Quadric::Central(form, point - _barycentre, radius * radius));
  const auto [low, high] = Extent(point, unit);
  fit.point = point;
  fit.axis = unit;
  fit.length = high - low;
  fit.radius = radius;
  return Measured(fit);
}

// The axis must have unit length. With length 2 and the lowest point 3 below, Extent answers -6
// and the point would move by 12.
QuadricFitter::Result QuadricFitter::CylinderFromLowEnd(const VKMMathPoint& point,
                                                        const VKMMathVector& axis,
                                                        double radius) const {
  return Cylinder(point + Extent(point, axis).first * axis, axis, radius);
}

QuadricFitter::Result QuadricFitter::CylinderAlong(const VKMMathVector& axis,
                                                   std::optional<double> radius) const {
  if (radius && !IsSize(*radius)) return std::nullopt;
  const VKMMathPlane across(_barycentre, axis);
  std::vector<VKMMathPoint2D> section;
  section.reserve(_count);
  ForEachPoint([&](const VKMMathPoint& p) { section.push_back(across.Project(p)); });

  // The fitter holds a span, so `section` must outlive it and stay unchanged.
  const ConicFitter conics(section);
  const auto circle = radius ? conics.CircleOfRadius(*radius) : conics.Circle();
  if (!circle) return std::nullopt;
  return CylinderFromLowEnd(across.EvalPoint(circle->centre), axis.Normalized(),
                            circle->firstSemiAxis);
}

QuadricFitter::Result QuadricFitter::CylinderAbout(const VKMMathPoint& point,
                                                   const VKMMathVector& axis) const {
  const VKMMathPlane across(point, axis);
  double sum = 0;
  ForEachPoint([&](const VKMMathPoint& p) { sum += across.Project(p).AsVector().SquareNorm(); });
  // Catches both no points and points all on the axis, ahead of the division. Otherwise distances
  // 1 and 7 give sqrt(50 / 2) = 5.
  if (sum == 0) return std::nullopt;
  return Cylinder(point, axis, std::sqrt(sum / _count));
}

QuadricFitter::Result QuadricFitter::RefinedCylinder(const QuadricFit& start) const {
  if (!HasDistinctPoints(DistinctPointsNeeded(VKMCldQuadricOper::kCylinder))) return std::nullopt;
  // The steps turn the axis about the start's point, at one end of the points: which end that
  // is follows the axis's sense, and so the pose. Both ends are tried and the better kept.
  const Result fromLow = RefinedCylinderFrom(start, start);
  const Result otherEnd =
      Cylinder(start.point + start.length * start.axis, -start.axis, start.radius);
  return otherEnd ? Better(fromLow, RefinedCylinderFrom(*otherEnd, start)) : fromLow;
}

QuadricFitter::Result QuadricFitter::RefinedCylinderFrom(const QuadricFit& from,
                                                         const QuadricFit& start) const {
  const VKMMathPlane base(from.point, from.axis);
  VKMMath3x3Matrix frame = VKMMath3x3Matrix::FromColumns(
      base.GetFirstDirection(), base.GetSecondDirection(), base.GetNormal());
  QuadricFit current = from;
  for (int i = 0; i < kMaxNewtonSteps; ++i) {
    SymmetricSystem<kUnknownCount> system;
    const VKMMath3x3Matrix toLocal = frame.Transposed();
    ForEachPoint(
        [&](const VKMMathPoint& p) { AddNewtonTerms(system, toLocal * (p - current.point)); });
    const auto step = system.Solve();
    if (!step) return std::nullopt;

    const auto [tiltX, tiltY, pullX, pullY, level] = *step;
    // Completing the square puts the centre at -pull and the squared radius at |pull|^2 + level:
    // pull (3, 4) and level 11 give radius 6.
    const VKMMathVector shift(-pullX, -pullY, 0);
    const VKMMathPoint point = current.point + frame * shift;
    frame = frame * Tilt(-tiltX, -tiltY);
    const Result next =
        Cylinder(point, frame.GetColumn(3), std::sqrt(std::abs(shift.SquareNorm() + level)));
    if (!next) return start;

    const bool isWorse = next->errors->Rms() > current.errors->Rms();
    current = *next;
    // The tolerance applies to squares, so steps shorter than about 1e-6 end the loop.
    if (isWorse || Square(tiltX) + Square(tiltY) + shift.SquareNorm() < kNewtonTolerance) break;
  }
  // The sense is settled first, because it decides which end is the low one.
  return Better(CylinderFromLowEnd(current.point, CanonicalSense(current.axis), current.radius),
                start);
}

}  // namespace vkm
