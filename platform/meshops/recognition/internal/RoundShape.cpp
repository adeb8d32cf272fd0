/*
 * Refines a cylinder, cone, sphere or torus by damped least squares on the distances of the
 * points. A form is turned into a shape by Of, Impose writes the fixed values into it, Descend
 * improves what is left open, and ToForm turns it back into a form. Impose has to come before
 * Descend, which holds fixed values as it finds them and does not set them. Inside a descent,
 * Variation linearises the distances from DistanceField and applies the solved step to a copy.
 */
#include "platform/meshops/recognition/internal/RoundShape.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/meshops/recognition/internal/SmallLeastSquares.h"

namespace vkm {
namespace {

using Form = VKMPolyGeometricForm;

// The order of the columns in a row, shared by Linearise and Apply. The last unknown is the tube
// radius of a torus and otherwise the half-angle, and its position also sets the size of the
// equations.
enum Unknown { kShiftFirst, kShiftSecond, kShiftThird, kTiltFirst, kTiltSecond, kRadius, kOther };
using Equations = SmallLeastSquares<kOther + 1>;

constexpr double kFirstDamping = 1e-6;
constexpr double kLeastDamping = 1e-13;
constexpr double kMostDamping = 1e4;
constexpr double kDampingFactor = 10;

/// The distance to a shape, with its derivatives.
class DistanceField {
public:
  struct Sample {
    double distance;
    VKMMathVector radial;
    VKMMathVector normal;
    // The derivative of the distance by the half-angle. It has no meaning for a torus.
    double byHalfAngle;
  };

  // Keeps a reference and caches the cosine and sine, so the shape must outlive the field and stay
  // unchanged meanwhile.
  explicit DistanceField(const RoundShape& shape)
      : _shape(shape), _cosine(std::cos(shape.halfAngle)), _sine(std::sin(shape.halfAngle)) {}

  double Distance(const VKMMathPoint& point) const {
    const VKMMathVector offset = point - _shape.center;
    const double height = Dot(offset, _shape.axis);
    return InProfile((offset - height * _shape.axis).Norm(), height);
  }

  Sample At(const VKMMathPoint& point) const {
    const VKMMathVector offset = point - _shape.center;
    const double height = Dot(offset, _shape.axis);
    VKMMathVector radial = offset - height * _shape.axis;
    const double reach = radial.Norm();
    // A point on the axis has no radial direction. It keeps a zero vector instead of dividing by
    // 0.
    if (reach > 0) radial *= 1 / reach;
    const VKMMathVector normal = _shape.kind == Form::Torus
                                     ? (offset - _shape.radius * radial).Normalized()
                                     : _cosine * radial - _sine * _shape.axis;
    return {InProfile(reach, height), radial, normal, -reach * _sine - height * _cosine};
  }

private:
  // Works in the half-plane through the axis and the point. A cone's radius is measured along its
  // normal, not across its axis: with a cosine of 0.8, a circle of radius 5 abreast of the centre
  // has a stored radius of 4, and 5 * 0.8 - 4 is 0.
  double InProfile(double reach, double height) const {
    if (_shape.kind != Form::Torus) return reach * _cosine - height * _sine - _shape.radius;
    return std::sqrt(Square(reach - _shape.radius) + Square(height)) - _shape.minorRadius;
  }

  const RoundShape& _shape;
  double _cosine;
  double _sine;
};

/// The small changes of a shape that the fixed values leave open.
///
/// A change of radius moves the centre too, so that the surface stays put at one of the points.
/// Otherwise the two are all but dependent on a shallow patch.
class Variation {
public:
  Variation(const RoundShape& shape, const FixedFormValues& fixed, const VKMMathPoint& anchor)
      : _shape(shape) {
    const bool isCone = shape.kind == Form::Cone;
    const bool isTorus = shape.kind == Form::Torus;
    // A sphere has no axis, so its shifts use a fixed coordinate frame.
    const VKMMathVector third = shape.axis.IsZero() ? VKMMathVector::Axis(2) : shape.axis;
    const VKMMathVector first = third.AnyPerpendicular();
    const VKMMathVector second = Cross(third, first);
    if (!fixed.center) {
      // A cylinder or cone gets no shift along its axis. It would change nothing on a cylinder,
      // and on a cone it has the same effect as a change of radius, which would leave the
      // equations dependent.
      _shifts = {first, second, isTorus || shape.kind == Form::Sphere ? third : VKMMathVector()};
      const DistanceField::Sample sample = DistanceField(shape).At(anchor);
      // When the radius grows by some amount, the centre backs away from the anchor by the same
      // amount, so the distance there stays as it was.
      if (!isCone) _shiftByRadius = -sample.radial;
      if (isTorus) _shiftByOther = -sample.normal;
    }
    // Two tilts suffice, because a turn about the axis itself changes nothing.
    if (!shape.axis.IsZero() && fixed.axis.IsZero()) _tilts = {first, second};
    // A cone with a fixed centre has its apex there, which holds its radius at 0. For the other
    // fixed values, 0 means free.
    _isRadiusFree = isCone ? !fixed.center : fixed.radius == 0;
    _isOtherFree = (isCone && fixed.halfAngle == 0) || (isTorus && fixed.minorRadius == 0);
  }

  Equations Linearise(std::span<const VKMMathPoint> points) const {
    const DistanceField field(_shape);
    const bool isTorus = _shape.kind == Form::Torus;
    Equations equations;
    for (const VKMMathPoint& point : points) {
      const DistanceField::Sample at = field.At(point);
      const VKMMathVector moment = Cross(point - _shape.center, at.normal);
      const double byRadius = isTorus ? Dot(at.normal, at.radial) : 1;
      const double byOther = isTorus ? 1 : -at.byHalfAngle;
      // The entries are the derivatives with their sign reversed, so that solving for the distance
      // gives the step that removes it. An unknown that is not free gets a column of zeros.
      equations.Add({Dot(at.normal, _shifts[0]), Dot(at.normal, _shifts[1]),
                     Dot(at.normal, _shifts[2]), Dot(moment, _tilts[0]), Dot(moment, _tilts[1]),
                     _isRadiusFree ? byRadius + Dot(at.normal, _shiftByRadius) : 0,
                     _isOtherFree ? byOther + Dot(at.normal, _shiftByOther) : 0},
                    at.distance);
    }
    return equations;
  }

  RoundShape Apply(const Equations::Row& step) const {
    RoundShape moved = _shape;
    moved.center += step[kShiftFirst] * _shifts[0] + step[kShiftSecond] * _shifts[1] +
                    step[kShiftThird] * _shifts[2] + step[kRadius] * _shiftByRadius +
                    step[kOther] * _shiftByOther;
    const VKMMathVector turn = step[kTiltFirst] * _tilts[0] + step[kTiltSecond] * _tilts[1];
    // This is a first-order turn, good for small steps, so the length is restored afterwards.
    // Without a turn the axis is left alone, which keeps a fixed one exactly as given.
    if (!turn.IsZero()) moved.axis = (moved.axis + Cross(turn, moved.axis)).Normalized();
    // The step is added without looking at what is free, so the solver must give 0 for a column of
    // zeros.
    moved.radius += step[kRadius];
    (_shape.kind == Form::Torus ? moved.minorRadius : moved.halfAngle) += step[kOther];
    return moved;
  }

private:
  RoundShape _shape;
  std::array<VKMMathVector, 3> _shifts{};
  std::array<VKMMathVector, 2> _tilts{};
  VKMMathVector _shiftByRadius;
  VKMMathVector _shiftByOther;
  bool _isRadiusFree;
  bool _isOtherFree;
};

/// Slides the centre of a cylinder or cone along its axis, abreast of `point`.
void CenterAbreastOf(RoundShape& shape, const VKMMathPoint& point) {
  if (shape.kind != Form::Cylinder && shape.kind != Form::Cone) return;
  const double height = Dot(point - shape.center, shape.axis);
  shape.center += height * shape.axis;
  // The stored radius must follow the centre, or the cone would change: with a half-angle of 30
  // degrees, a slide by 4 adds 2.
  shape.radius += height * std::sin(shape.halfAngle);
}

VKMMathPoint MeanOf(std::span<const VKMMathPoint> points) {
  VKMMathVector sum;
  // Sums offsets from the first point, which keeps digits when the points lie far from the origin.
  // At least one point is needed.
  for (const VKMMathPoint& point : points) sum += point - points.front();
  return points.front() + sum / static_cast<double>(points.size());
}

// Cuts the endless cone to the range of heights that the points cover. The half-angle may be
// negative, since SetCone sorts the two ends itself.
Form ConeOver(const RoundShape& cone, std::span<const VKMMathPoint> points) {
  double low = VKMMathInfinite;
  double high = -VKMMathInfinite;
  for (const VKMMathPoint& point : points) {
    const double height = Dot(point - cone.center, cone.axis);
    low = std::min(low, height);
    high = std::max(high, height);
  }
  const double cosine = std::cos(cone.halfAngle);
  const double sine = std::sin(cone.halfAngle);
  const auto radiusAt = [&](double height) { return (cone.radius + height * sine) / cosine; };
  // Noise can put points beyond the apex, where the cone ends.
  for (double* end : {&low, &high}) {
    // With a stored radius of 2 and a sine of 0.5 the apex is at height -4, so an end at -5 is
    // moved there.
    if (radiusAt(*end) < 0 && sine != 0) *end = -cone.radius / sine;
  }
  Form form;
  // Rounding can leave a tiny negative radius at the apex, and SetCone would refuse it.
  form.SetCone(cone.center + high * cone.axis, cone.center + low * cone.axis, cone.axis,
               std::max(radiusAt(high), 0.0), std::max(radiusAt(low), 0.0));
  return form;
}

}  // namespace

RoundShape RoundShape::Of(const Form& form) {
  RoundShape shape;
  shape.kind = form.GetType();
  if (form.IsCylinder()) form.GetCylinderParameters(shape.center, shape.axis, shape.radius);
  if (form.IsSphere()) form.GetSphereParameters(shape.center, shape.radius);
  if (form.IsTorus()) {
    form.GetTorusParameters(shape.center, shape.axis, shape.radius, shape.minorRadius);
  }
  if (form.IsCone()) {
    VKMMathPoint smallCenter;
    double smallRadius = 0;
    form.GetConeParameters(shape.center, smallCenter, shape.axis, shape.radius, smallRadius);
    shape.halfAngle = std::atan2(shape.radius - smallRadius, shape.center.DistanceTo(smallCenter));
    // Turns the circle's radius into the one along the normal, and must follow the half-angle,
    // which needs the radius unscaled. Radii of 5 and 2 that lie 4 apart give a cosine of 0.8 and
    // a stored radius of 4.
    shape.radius *= std::cos(shape.halfAngle);
  }
  return shape;
}

Form RoundShape::ToForm(std::span<const VKMMathPoint> points) const {
  Form form;
  if (kind == Form::Cone) return ConeOver(*this, points);
  if (kind == Form::Sphere) form.SetSphere(center, radius);
  if (kind == Form::Torus) form.SetTorus(center, axis, radius, minorRadius);
  if (kind == Form::Cylinder) {
    // Any point of the axis describes the same cylinder, so the one abreast of the points' mean is
    // reported.
    form.SetCylinder(center + Dot(MeanOf(points) - center, axis) * axis, axis, radius);
  }
  return form;
}

void RoundShape::Impose(const FixedFormValues& fixed) {
  if (kind != Form::Sphere && !fixed.axis.IsZero()) {
    // Reversing the axis would make the cone open the other way, so the sign of the half-angle is
    // reversed with it.
    if (Dot(axis, fixed.axis) < 0) halfAngle = -halfAngle;
    axis = fixed.axis;
  }
  if (fixed.center) center = *fixed.center;
  if (kind == Form::Cone) {
    if (fixed.center) radius = 0;
    // The fixed angle gives the size and the current one the sense: 0.5 imposed on -0.4 becomes
    // -0.5.
    if (fixed.halfAngle != 0) halfAngle = std::copysign(fixed.halfAngle, halfAngle);
    return;
  }
  if (fixed.radius != 0) radius = fixed.radius;
  if (kind == Form::Torus && fixed.minorRadius != 0) minorRadius = fixed.minorRadius;
}

double RoundShape::SumOfSquares(std::span<const VKMMathPoint> points) const {
  const DistanceField field(*this);
  double sum = 0;
  for (const VKMMathPoint& point : points) sum += Square(field.Distance(point));
  // Infinity makes Descend reject such a trial and raise the damping, whereas a value that is not
  // a number would slip through its comparisons.
  return std::isnan(sum) ? std::numeric_limits<double>::infinity() : sum;
}

// Accepts a trial step when it lowers the sum of squares, and otherwise retries with stronger
// damping, which shortens the step. The shape is therefore left at the best trial so far, and its
// sum is returned. At least one point is needed.
double RoundShape::Descend(std::span<const VKMMathPoint> points, const FixedFormValues& fixed,
                           const Effort& effort) {
  const VKMMathPoint mean = MeanOf(points);
  double sum = SumOfSquares(points);
  double damping = kFirstDamping;
  for (int step = 0; step < effort.maxSteps && sum > 0 && std::isfinite(sum); ++step) {
    // The axis tilts about the centre, so a centre abreast of the mean keeps tilts and shifts
    // nearly independent. The slide leaves the surface as it was, so the sum still holds.
    if (!fixed.center) CenterAbreastOf(*this, mean);
    const Variation variation(*this, fixed, points[points.size() / 2]);
    const Equations equations = variation.Linearise(points);
    for (;; damping *= kDampingFactor) {
      if (damping > kMostDamping) return sum;
      const RoundShape trial = variation.Apply(equations.Solve(damping));
      const double gain = sum - trial.SumOfSquares(points);
      if (gain > 0) {
        *this = trial;
        // After a large gain the subtraction would lose digits. From 8 to 5 the gain of 3 is
        // simply subtracted, but from 8 to 1 the sum is computed anew.
        sum = gain < sum / 2 ? sum - gain : SumOfSquares(points);
      }
      // A tiny loss ends the descent just as a tiny gain does, since both mean that the sum has
      // settled.
      if (std::abs(gain) <= effort.leastGain * sum) return sum;
      if (gain > 0) break;
    }
    // Success relaxes the damping for the next step, from 1e-6 to 1e-7 for instance, down to a
    // floor that keeps it positive.
    damping = std::max(damping / kDampingFactor, kLeastDamping);
  }
  return sum;
}

}  // namespace vkm
