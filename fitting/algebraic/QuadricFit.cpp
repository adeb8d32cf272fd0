/*
 * Holds the steps that the quadric fits share, and fits planes and spheres. The constructor finds
 * the barycentre and the count, on which the later methods rely. A fit then passes through Start,
 * which sets its polynomial, gets its elements, and ends in Measured, which adds the errors or
 * rejects it. Polynomials are built relative to the barycentre and also stored in the points' own
 * coordinates. The iterative sphere fits begin from the free sphere and finish by measuring a new
 * one.
 */
#include "fitting/algebraic/QuadricFit.h"

#include <algorithm>
#include <vector>

#include "platform/math/DistinctPoints.h"
#include "platform/math/Sense.h"
#include "platform/math/VKMMathPlane.h"

// What all fits share, and the plane and sphere fits.

namespace vkm {

using Oper = VKMCldQuadricOper;

// The result is signed: negative inside a sphere or cylinder, or behind a plane. The axis must
// have unit length. For a cone the gap is taken square to the axis, and the absolute height covers
// both sides of the apex: 3 from the axis at height -4 with tan(halfAngle) = 0.5 gives 3 - 2 = 1.
double QuadricFit::Distance(const VKMMathPoint& to) const {
  const auto across = [&](const VKMMathVector& v) { return (v - Dot(v, axis) * axis).Norm(); };
  switch (type) {
    case Oper::kPlane:
      return Dot(axis, to - point);
    case Oper::kSphere:
      return to.DistanceTo(point) - radius;
    case Oper::kCylinder:
      return across(to - point) - radius;
    case Oper::kCone:
      return across(to - apex) - std::abs(Dot(to - apex, axis)) * std::tan(halfAngle);
    case Oper::kNone:
      break;
  }
  return 0;
}

// A missing candidate loses to a present one, and a tie keeps the first. Where both are present,
// both need their errors, so a fit that has not been through Measured cannot be compared here.
QuadricFitter::Result Better(const QuadricFitter::Result& first,
                             const QuadricFitter::Result& second) {
  return !first || (second && second->errors->Rms() < first->errors->Rms()) ? second : first;
}

QuadricFitter::QuadricFitter(std::span<const float> xyz, const unsigned char* keep)
    : _xyz(xyz), _keep(keep) {
  VKMMathVector sum;
  ForEachPoint([&](const VKMMathPoint& p) {
    sum += p.AsVector();
    ++_count;
  });
  if (_count > 0) _barycentre = VKMMathPoint(sum / _count);
}

// These match the degrees of freedom: a sphere has a centre and a radius, a cylinder a line (4)
// and a radius, a cone an apex (3), a direction (2) and an angle. Planes and kNone share the
// default.
int QuadricFitter::DistinctPointsNeeded(Type type) {
  switch (type) {
    case Oper::kSphere:
      return 4;
    case Oper::kCylinder:
      return 5;
    case Oper::kCone:
      return 6;
    default:
      return 3;
  }
}

bool QuadricFitter::HasDistinctPoints(int needed) const {
  // Without the clamp a negative count would turn into a huge unsigned one.
  DistinctPoints<VKMMathPoint> distinct(static_cast<std::size_t>(std::max(needed, 0)));
  ForEachPoint([&](const VKMMathPoint& p) { distinct.Add(p); });
  return distinct.IsEnough();
}

QuadricFit QuadricFitter::Start(Type type, const Quadric& relative) const {
  QuadricFit fit;
  fit.type = type;
  fit.barycentre = _barycentre;
  fit.relative = relative;
  fit.absolute = relative.Translated(_barycentre.AsVector());
  return fit;
}

/// Every fit with elements ends here.
QuadricFitter::Result QuadricFitter::Measured(QuadricFit fit) const {
  fit.errors.emplace();
  ForEachPoint([&](const VKMMathPoint& p) { fit.errors->Add(fit.Distance(p)); });
  // A sphere leaves the axis unset, so it is exempt from the axis test.
  const bool hasAxis = fit.type == Oper::kSphere || !fit.axis.IsZero();
  // These tests also cover elements fixed by the caller: repeated points count once, and an
  // overflow or NaN in the errors or the polynomial discards the fit.
  if (_count < kFewestPoints || !hasAxis || !fit.errors->IsFinite() || !fit.absolute.IsFinite() ||
      !HasDistinctPoints(DistinctPointsNeeded(Oper::kNone))) {
    return std::nullopt;
  }
  return fit;
}

// Values are signed and scale with the direction's length. Both can lie on one side of the origin,
// and with no points low stays above high.
std::pair<double, double> QuadricFitter::Extent(const VKMMathPoint& origin,
                                                const VKMMathVector& direction) const {
  double low = VKMdoubleMax;
  double high = -VKMdoubleMax;
  ForEachPoint([&](const VKMMathPoint& p) {
    low = std::min(low, Dot(direction, p - origin));
    high = std::max(high, Dot(direction, p - origin));
  });
  return {low, high};
}

Eigenpairs QuadricFitter::Scatter(const VKMMathPoint& about) const {
  // The zero is needed: a default-constructed matrix is the identity, as Sphere uses it.
  VKMMath3x3Matrix scatter(0);
  ForEachPoint([&](const VKMMathPoint& p) {
    scatter += VKMMath3x3Matrix::OuterProduct(p - about, p - about);
  });
  return Eigenpairs(scatter);
}

VKMMathVector QuadricFitter::LeastSpread(const VKMMathPoint& about) const {
  // Eigenvalues descend, so the last vector has the smallest sum of squared offsets along it, as a
  // plane's normal should.
  return Scatter(about).vectors[2];
}

bool QuadricFitter::SpreadsAcrossALine() const {
  const Eigenpairs principal = Scatter(_barycentre);
  return SpreadsAcross(principal.values[0], principal.values[1], principal.values[2]);
}

std::array<VKMMathPoint, 4> QuadricFitter::FaceCorners(const VKMMathPoint& point,
                                                       const VKMMathVector& normal) const {
  const VKMMathPlane plane(point, normal);
  double uu = 0, uv = 0, vv = 0;
  ForEachPoint([&](const VKMMathPoint& p) {
    const VKMMathPoint2D flat = plane.Project(p);
    uu += flat.x * flat.x;
    uv += flat.x * flat.y;
    vv += flat.y * flat.y;
  });
  const auto reach = [&](const VKMMathVector2D& side) {
    const VKMMathVector direction = plane.EvalVector(side);
    const auto [low, high] = Extent(point, direction);
    // Clamping to 0 keeps `point` within the rectangle: offsets from 2 to 5 become 0 to 5.
    return std::pair{std::min(low, 0.0) * direction, std::max(high, 0.0) * direction};
  };
  const Eigenpairs2D sides(uu, uv, vv);
  const auto [back, forth] = reach(sides.vectors[0]);
  const auto [left, right] = reach(sides.vectors[1]);
  // The corners run in rows, not around the outline; a walk along the edges takes indices 0, 1, 3,
  // 2.
  return {point + back + left, point + back + right, point + forth + left, point + forth + right};
}

QuadricFitter::Result QuadricFitter::Plane(const VKMMathPoint& point,
                                           const VKMMathVector& normal) const {
  // The polynomial keeps the normal's given length, while the axis is normalized so that distances
  // are true lengths.
  QuadricFit fit = Start(Oper::kPlane, {Dot(normal, _barycentre - point), normal});
  fit.point = point;
  fit.axis = normal.Normalized();
  fit.corners = FaceCorners(point, fit.axis);
  return Measured(fit);
}

QuadricFitter::Result QuadricFitter::PlaneThrough(const VKMMathPoint& point) const {
  // Points on a line through the point, or all at one place, leave the normal to chance.
  const Eigenpairs principal = Scatter(point);
  if (!SpreadsAcross(principal.values[0], principal.values[1], principal.values[2])) {
    return std::nullopt;
  }
  return Plane(point, CanonicalSense(principal.vectors[2]));
}

QuadricFitter::Result QuadricFitter::Sphere(const VKMMathPoint& centre, double radius) const {
  if (!IsSize(radius)) return std::nullopt;
  QuadricFit fit = Start(
      Oper::kSphere, Quadric::Central(VKMMath3x3Matrix(), centre - _barycentre, radius * radius));
  fit.point = centre;
  fit.radius = radius;
  return Measured(fit);
}

QuadricFitter::Result QuadricFitter::SphereAbout(const VKMMathPoint& centre) const {
  double sum = 0;
  ForEachPoint([&](const VKMMathPoint& p) { sum += p.SquareDistanceTo(centre); });
  // Covers an empty set as well as points that all coincide with the centre, before dividing by
  // the count.
  if (sum == 0) return std::nullopt;
  return Sphere(centre, std::sqrt(sum / _count));
}

/// Solves scale |d|^2 - 2 pull . d + 1 = 0, with d taken from the barycentre.
QuadricFitter::Result QuadricFitter::Sphere() const {
  // Any sphere through a line's points holds them no worse than the next.
  if (!HasDistinctPoints(DistinctPointsNeeded(Oper::kSphere)) || !SpreadsAcrossALine()) {
    return std::nullopt;
  }
  SymmetricSystem<4> system;
  ForEachPoint([&](const VKMMathPoint& p) {
    const VKMMathVector d = p - _barycentre;
    system.AddEquation({2 * d.x, 2 * d.y, 2 * d.z, -d.SquareNorm()}, 1);
  });
  const auto solution = system.Solve();
  if (!solution) return std::nullopt;
  const VKMMathVector pull(solution->data());
  const double scale = solution->back();
  // Here the result is a plane, so callers that need a sphere must check its type.
  if (std::abs(scale) < kVanishing) return Plane(_barycentre, pull);

  // Completing the square puts the centre at pull / scale. A centre 3 from the barycentre with
  // radius 5 has scale = 1 / (9 - 25) = -1/16 and |pull| = 3/16, so this yields (9/256 + 16/256) *
  // 256 = 25.
  const double squareRadius = (pull.SquareNorm() - scale) / (scale * scale);
  if (squareRadius < 0) return std::nullopt;
  return Sphere(_barycentre + pull / scale, std::sqrt(squareRadius));
}

// The next two take Newton steps on the sum of (|p - centre|^2 - radius^2)^2, from the free sphere.

QuadricFitter::Result QuadricFitter::SphereOfRadius(double radius) const {
  if (!IsSize(radius)) return std::nullopt;
  const Result free = Sphere();
  if (!free || free->type != Oper::kSphere) return std::nullopt;
  VKMMathPoint centre = free->point;
  for (int i = 0; i < kMaxNewtonSteps; ++i) {
    SymmetricSystem<3> system;
    ForEachPoint([&](const VKMMathPoint& p) {
      const double half = (p.SquareDistanceTo(centre) - radius * radius) / 2;
      system.AddEquation((p - centre).ToArray(), half);
      // The second derivative of half the squared distance is the identity, so its share of the
      // Newton matrix is `half` on the diagonal.
      for (int k = 0; k < 3; ++k) system.AddToMatrix(k, k, half);
    });
    const auto step = system.Solve();
    if (!step) return std::nullopt;
    centre += VKMMathVector(*step);
    // This compares the step's length itself, whereas RefinedSphere compares its square.
    if (VKMMathVector(*step).Norm() < kNewtonTolerance) break;
  }
  return Sphere(centre, radius);
}

QuadricFitter::Result QuadricFitter::RefinedSphere() const {
  const Result free = Sphere();
  if (!free || free->type != Oper::kSphere) return std::nullopt;
  VKMMathPoint centre = free->point;
  double radius = free->radius;
  for (int i = 0; i < kMaxNewtonSteps; ++i) {
    SymmetricSystem<4> system;
    ForEachPoint([&](const VKMMathPoint& p) {
      const VKMMathVector d = p - centre;
      const double half = (d.SquareNorm() - radius * radius) / 2;
      system.AddEquation({d.x, d.y, d.z, radius}, half);
      for (int k = 0; k < 3; ++k) system.AddToMatrix(k, k, half);
      // The radius enters the error as -radius^2 / 2, so its second derivative is -1 and the sign
      // flips against the centre's entries.
      system.AddToMatrix(3, 3, -half);
    });
    const auto step = system.Solve();
    if (!step) return std::nullopt;
    const VKMMathVector shift(step->data());
    centre += shift;
    radius += step->back();
    if (shift.SquareNorm() + Square(step->back()) < kNewtonTolerance) break;
  }
  // If the steps end at an unusable radius, Sphere answers none and the free sphere is returned.
  return Better(Sphere(centre, radius), free);
}

}  // namespace vkm
