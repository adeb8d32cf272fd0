/*
 * Turns point and normal samples into rough shapes of one kind, the starting values for an
 * iterative descent. Except for spheres, each strategy proposes an axis direction and finds a
 * point on that axis by linear least squares. One shared step then measures how far the points lie
 * from the axis and along it, and reads the remaining parameters from that profile. Fixed values
 * are imposed at the end of that step, so they override every estimate. The guesses gather in one
 * list whose order says nothing about their quality.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/math/PrincipalAxes.h"
#include "platform/meshops/recognition/internal/RoundShape.h"
#include "platform/meshops/recognition/internal/SmallLeastSquares.h"

namespace vkm {
namespace {

using Form = VKMPolyGeometricForm;

constexpr int kSweptDirections = 150;
// Must not exceed kSweptDirections, because the sweep reads this many ranked entries without a
// check.
constexpr size_t kKeptDirections = 4;
/// Keeps the system of the moments regular when all normals lie in a plane.
constexpr double kMomentDamping = 1e-9;

/// The eigenvectors of a sum of outer products, the least significant last.
std::array<VKMMathVector, 3> Eigenvectors(std::span<const VKMMathVector> vectors) {
  double matrix[9] = {};
  for (const VKMMathVector& vector : vectors) {
    // Entry i is row i / 3 and column i % 3, so i = 5 adds y times z.
    for (int i = 0; i < 9; ++i) matrix[i] += vector[i / 3] * vector[i % 3];
  }
  double values[3];
  double columns[9];
  dense::Diagonalize(3, matrix, values, columns);
  const auto column = [&](int i) {
    return VKMMathVector(columns[i], columns[3 + i], columns[6 + i]);
  };
  return {column(0), column(1), column(2)};
}

/// Algebraic fits, each exact for exact points once it is given the right axis.
class Guesser {
public:
  Guesser(Form::Kind kind, std::span<const VKMMathPoint> points,
          std::span<const NormalSample> normals, const FixedFormValues& fixed)
      : _kind(kind),
        _points(points),
        _normals(normals),
        _fixed(fixed),
        _frame(FindPrincipalAxes(points)) {}

  // Serves once per object, since it moves the collected shapes out.
  std::vector<RoundShape> Run(bool sweepsAxes) {
    if (_kind == Form::Sphere) {
      AddSphere();
    } else if (!_fixed.axis.IsZero()) {
      AddAlong(_fixed.axis);
    } else {
      for (const VKMMathVector& axis : _frame.axes) AddAlong(axis);
      if (!_normals.empty()) AddFromNormals();
      if (sweepsAxes) AddSwept();
    }
    AddOsculating();
    return std::move(_shapes);
  }

private:
  void AddSphere() {
    SmallLeastSquares<4> fit;
    for (const VKMMathPoint& point : _points) {
      const VKMMathVector offset = point - _frame.center;
      // A sphere with centre c and radius r satisfies 2 p.c + (r^2 - c.c) = p.p, which is linear
      // in c and the bracket. The bracket is dropped, as the radius comes from the mean distance
      // later.
      fit.Add({2 * offset.x, 2 * offset.y, 2 * offset.z, 1}, offset.SquareNorm());
    }
    const auto solution = fit.Solve();
    _shapes.push_back(About(_frame.center + VKMMathVector(solution.data()), {}));
  }

  void AddAlong(const VKMMathVector& axis) {
    _shapes.push_back(About(AxisPointFromSections(axis), axis));
    // The section fit is exact for cylinders and cones. On a torus the squared reach is not
    // quadratic in the height, so there the crossing normals give the exact axis point.
    if (_kind != Form::Cylinder && !_normals.empty()) {
      _shapes.push_back(About(AxisPointFromNormals(axis), axis));
    }
  }

  /// The normal lines of a surface of revolution all meet its axis, which is linear in the axis's
  /// Pluecker coordinates (Pottmann and Randrup, 1998). Eliminating its moment leaves the
  /// direction.
  void AddFromNormals() {
    std::vector<VKMMathVector> normals;
    std::vector<VKMMathVector> moments;
    for (const NormalSample& sample : _normals) {
      normals.push_back(sample.normal);
      moments.push_back(Cross(sample.point - _frame.center, sample.normal));
    }
    // The normals of a cylinder are perpendicular to its axis, so they spread least along it. On a
    // full turn of a cone this holds while sin^2 of the half angle is below cos^2 / 2, up to about
    // 35 degrees: at 20 degrees it is 0.12 against 0.44. The moments below cover steeper cones.
    if (_kind != Form::Torus) AddAlong(Eigenvectors(normals)[2]);
    if (_kind == Form::Cylinder) return;
    for (int coordinate = 0; coordinate < 3; ++coordinate) {
      SmallLeastSquares<3> fit;
      for (size_t i = 0; i < normals.size(); ++i) {
        fit.Add(normals[i].ToArray(), moments[i][coordinate]);
      }
      const VKMMathVector explained(fit.Solve(kMomentDamping));
      for (size_t i = 0; i < normals.size(); ++i) {
        // Subtracts what the normals explain linearly. For exact data the remainders are
        // perpendicular to the axis direction, whatever the axis's own moment is.
        moments[i][coordinate] -= Dot(explained, normals[i]);
      }
    }
    // All three directions are tried, so the guesses do not depend on which eigenvalue comes out
    // least.
    for (const VKMMathVector& axis : Eigenvectors(moments)) AddAlong(axis);
  }

  /// Over a spiral that covers half the sphere evenly.
  void AddSwept() {
    std::vector<std::pair<double, VKMMathVector>> ranked;
    for (int i = 0; i < kSweptDirections; ++i) {
      // Equal steps in height cut a sphere into bands of equal area. Half the sphere is enough
      // because opposite directions give the same axis.
      const double rise = (i + 0.5) / kSweptDirections;
      const double turn = VKM2PI * std::numbers::phi * i;
      const VKMMathVector axis =
          rise * _frame.axes[2] + std::sqrt(1 - rise * rise) * (std::cos(turn) * _frame.axes[0] +
                                                                std::sin(turn) * _frame.axes[1]);
      // A sum that is not a number arrives here as infinity, which keeps the ordering valid for
      // the sort and puts such directions last.
      ranked.emplace_back(About(AxisPointFromSections(axis), axis).SumOfSquares(_points), axis);
    }
    std::ranges::stable_sort(ranked, {}, [](const auto& entry) { return entry.first; });
    for (size_t i = 0; i < kKeptDirections; ++i) AddAlong(ranked[i].second);
  }

  /// From the paraboloid over the points' plane: the guess that suits a shallow patch.
  void AddOsculating() {
    const auto& [first, second, up] = _frame.axes;
    SmallLeastSquares<6> fit;
    for (const VKMMathPoint& point : _points) {
      const VKMMathVector offset = point - _frame.center;
      const double x = Dot(offset, first);
      const double y = Dot(offset, second);
      // The unknowns are the second derivatives, slopes and height of the surface above the
      // centre. The halves make the first and third coefficients curvatures where the slopes
      // vanish.
      fit.Add({x * x / 2, x * y, y * y / 2, x, y, 1}, Dot(offset, up));
    }
    const auto [xx, xy, yy, slopeX, slopeY, height] = fit.Solve();
    const VKMMathPoint foot = _frame.center + height * up;
    const VKMMathVector normal = (up - slopeX * first - slopeY * second).Normalized();
    // The direction of greatest curvature, taken from the symmetric matrix of second derivatives.
    // With xx = 0.5, yy = 0.1 and xy = 0 the turn is 0 and the spread 0.2, so the curvatures are
    // 0.3 + 0.2 and 0.3 - 0.2, and the radii 2 and 10.
    const double turn = std::atan2(2 * xy, xx - yy) / 2;
    const double spread = std::hypot((xx - yy) / 2, xy);
    const VKMMathVector along =
        (std::cos(turn) * first + std::sin(turn) * second).Across(normal).Normalized();
    const VKMMathVector directions[2] = {along, Cross(normal, along)};
    const double radii[2] = {1 / ((xx + yy) / 2 + spread), 1 / ((xx + yy) / 2 - spread)};
    for (int i = 0; i < 2; ++i) {
      // A cone's radius is an offset in its signed distance and not a radius of curvature, so a
      // fixed one cannot place the axis here.
      const bool isSized = _fixed.radius != 0 && _kind != Form::Cone;
      // The sign tells on which side of the surface the centre lies, and a fixed radius has to
      // keep it: 5 against an estimate of -4.8 becomes -5.
      const double radius = isSized ? std::copysign(_fixed.radius, radii[i]) : radii[i];
      // A surface that bends along one direction has its axis along the other, hence the swapped
      // index.
      const VKMMathVector axis = _kind == Form::Sphere ? VKMMathVector() : directions[1 - i];
      // A flat direction has an infinite radius and gives no guess, unless a fixed radius has
      // replaced it.
      if (std::isfinite(radius)) _shapes.push_back(About(foot + radius * normal, axis));
    }
  }

  /// The common centre of the circles across the axis.
  VKMMathPoint AxisPointFromSections(const VKMMathVector& axis) const {
    const VKMMathVector first = axis.AnyPerpendicular();
    const VKMMathVector second = Cross(axis, first);
    SmallLeastSquares<5> fit;
    for (const VKMMathPoint& point : _points) {
      const VKMMathVector offset = point - _frame.center;
      const double x = Dot(offset, first);
      const double y = Dot(offset, second);
      // The squared reach of a cone is a quadratic in the height, which the last two columns
      // absorb. For a cylinder they stay zero, and the solver leaves their unknowns at 0.
      const double height = _kind == Form::Cylinder ? 0 : Dot(offset, axis);
      fit.Add({2 * x, 2 * y, 1, height, height * height}, x * x + y * y);
    }
    const auto solution = fit.Solve();
    return _frame.center + solution[0] * first + solution[1] * second;
  }

  /// Where the normal lines cross, seen along the axis.
  VKMMathPoint AxisPointFromNormals(const VKMMathVector& axis) const {
    const VKMMathVector first = axis.AnyPerpendicular();
    const VKMMathVector second = Cross(axis, first);
    SmallLeastSquares<2> fit;
    for (const NormalSample& sample : _normals) {
      // Perpendicular to both the axis and the normal, so its product with a point is constant
      // along the normal line. Its length is the sine of the angle between the two, so normals
      // nearly parallel to the axis hardly count.
      const VKMMathVector side = Cross(axis, sample.normal);
      fit.Add({Dot(side, first), Dot(side, second)}, Dot(side, sample.point - _frame.center));
    }
    const auto solution = fit.Solve();
    return _frame.center + solution[0] * first + solution[1] * second;
  }

  /// The shape whose profile fits the points, turned about a given axis into one half-plane.
  RoundShape About(const VKMMathPoint& center, const VKMMathVector& axis) const {
    // A fixed centre has to be in place before the profile is measured, since reach and height are
    // taken from it.
    RoundShape shape{_kind, _fixed.center.value_or(center), axis};
    const double count = static_cast<double>(_points.size());
    std::vector<std::array<double, 2>> profile;
    profile.reserve(_points.size());
    double meanReach = 0;
    double meanHeight = 0;
    for (const VKMMathPoint& point : _points) {
      const VKMMathVector offset = point - shape.center;
      const double height = Dot(offset, axis);
      // A sphere's zero axis makes every height 0 and the reach the full distance, so the mean
      // reach is already its radius.
      profile.push_back({(offset - height * axis).Norm(), height});
      meanReach += profile.back()[0] / count;
      meanHeight += height / count;
    }
    shape.radius = meanReach;
    if (_kind == Form::Cone) {
      double mixed = 0;
      double excess = 0;
      for (const auto& [reach, height] : profile) {
        mixed += (reach - meanReach) * (height - meanHeight);
        excess += Square(height - meanHeight) - Square(reach - meanReach);
      }
      // The slope of the line that minimises perpendicular distances in the profile, which also
      // copes with steep cones. When reach equals height, excess is 0 and the angle is 45 degrees.
      shape.halfAngle = std::atan2(2 * mixed, excess) / 2;
      // Makes the signed distance vanish at the mean reach and height, through which the fitted
      // line passes.
      shape.radius = meanReach * std::cos(shape.halfAngle) - meanHeight * std::sin(shape.halfAngle);
    } else if (_kind == Form::Torus) {
      SmallLeastSquares<3> fit;
      for (const auto& [reach, height] : profile) {
        const double x = reach - meanReach;
        const double y = height - meanHeight;
        fit.Add({2 * x, 2 * y, 1}, x * x + y * y);
      }
      const auto [x, y, rest] = fit.Solve();
      shape.radius += x;
      shape.center += (meanHeight + y) * axis;
      // The third unknown is the squared tube radius less x * x + y * y, so these are added back.
      // Noise can push the sum below zero, hence the clamp.
      shape.minorRadius = std::sqrt(std::max(rest + x * x + y * y, 0.0));
    }
    // Comes last because the torus step moves the centre, even a fixed one.
    shape.Impose(_fixed);
    return shape;
  }

  Form::Kind _kind;
  std::span<const VKMMathPoint> _points;
  std::span<const NormalSample> _normals;
  // A reference, like the spans above, so the caller's data must outlive this object.
  const FixedFormValues& _fixed;
  PrincipalAxes _frame;
  std::vector<RoundShape> _shapes;
};

}  // namespace

std::vector<RoundShape> StartShapes(Form::Kind kind, std::span<const VKMMathPoint> points,
                                    std::span<const NormalSample> normals,
                                    const FixedFormValues& fixed, bool sweepsAxes) {
  return Guesser(kind, points, normals, fixed).Run(sweepsAxes);
}

}  // namespace vkm
