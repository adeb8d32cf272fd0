#pragma once

#include <array>
#include <optional>
#include <span>
#include <utility>

#include "VKMCldQuadricOper.h"
#include "fitting/algebraic/Quadric.h"

namespace vkm {

/// A fitted quadric, and the primitive that it is or was recognised as.
struct QuadricFit {
  /// Signed. On a cone it is taken across the axis.
  double Distance(const VKMMathPoint& to) const;

  VKMCldQuadricOper::Type type = VKMCldQuadricOper::kNone;
  VKMMathPoint barycentre;
  Quadric relative;  ///< of the offset from the barycentre
  Quadric absolute;
  /// Of a general quadric on nearly coplanar points; else zero.
  VKMMathVector planeNormal;

  /// Present once the elements below are valid.
  std::optional<FitErrors> errors;
  VKMMathPoint point;  ///< on a plane or a cylinder's axis; a sphere's centre; a cone's small end
  VKMMathPoint apex;
  VKMMathVector axis;  ///< of a plane, its normal
  double length = 0;
  double radius = 0;
  double largeRadius = 0;
  double halfAngle = 0;
  std::array<VKMMathPoint, 4> corners;
};

/// The fits on one set of points. Each answers none rather than a value that is not finite.
class QuadricFitter {
public:
  using Result = std::optional<QuadricFit>;
  using Type = VKMCldQuadricOper::Type;

  static constexpr int kFewestPoints = 4;
  /// Distinct points that a form of each type needs: a plane 3, a sphere 4, a cylinder 5 and a
  /// cone 6. A form whose elements are partly given needs 3 all the same.
  static int DistinctPointsNeeded(Type type);

  /// Borrows three coordinates for each point. If `keep` is given, it has a byte for each, and only
  /// the points with a non-zero one count.
  explicit QuadricFitter(std::span<const float> xyz, const unsigned char* keep = nullptr);

  const VKMMathPoint& Barycentre() const { return _barycentre; }

  Result PlaneThrough(const VKMMathPoint& point) const;
  Result Plane(const VKMMathPoint& point, const VKMMathVector& normal) const;

  Result Sphere() const;
  Result SphereAbout(const VKMMathPoint& centre) const;
  Result SphereOfRadius(double radius) const;
  Result RefinedSphere() const;
  Result Sphere(const VKMMathPoint& centre, double radius) const;

  Result CylinderAlong(const VKMMathVector& axis, std::optional<double> radius = {}) const;
  Result CylinderAbout(const VKMMathPoint& point, const VKMMathVector& axis) const;
  Result RefinedCylinder(const QuadricFit& start) const;
  /// The refinement from one end of the start, or the start where it does no better; nothing
  /// where a step's system is singular.
  Result RefinedCylinderFrom(const QuadricFit& from, const QuadricFit& start) const;
  Result Cylinder(const VKMMathPoint& point, const VKMMathVector& axis, double radius) const;

  /// Without elements. It keeps the plane's normal if the mean distance to it is within tolerance.
  Result General(double coplanarityTolerance) const;
  /// The primitive of one type that a general quadric describes.
  Result ReadAs(Type type, QuadricFit general) const;
  /// The best of the four, unless the general quadric has a type already.
  Result Recognized(const QuadricFit& general) const;

private:
  template <class Visit>
  void ForEachPoint(Visit visit) const {
    for (std::size_t i = 0; i < _xyz.size() / 3; ++i) {
      if (!_keep || _keep[i]) visit(VKMMathPoint(&_xyz[3 * i]));
    }
  }

  /// Stops at the `needed`-th distinct point.
  bool HasDistinctPoints(int needed) const;
  QuadricFit Start(Type type, const Quadric& relative) const;
  Result Measured(QuadricFit fit) const;
  /// The least and the greatest of direction . (p - origin).
  std::pair<double, double> Extent(const VKMMathPoint& origin,
                                   const VKMMathVector& direction) const;
  /// Of the second moments of the points about a point.
  Eigenpairs Scatter(const VKMMathPoint& about) const;
  VKMMathVector LeastSpread(const VKMMathPoint& about) const;
  /// Points on a line leave a sphere, a cylinder, a cone and a general quadric undetermined.
  bool SpreadsAcrossALine() const;
  std::array<VKMMathPoint, 4> FaceCorners(const VKMMathPoint& point,
                                          const VKMMathVector& normal) const;
  Result CylinderFromLowEnd(const VKMMathPoint& point, const VKMMathVector& axis,
                            double radius) const;
  std::optional<Quadric> GeneralPolynomial() const;

  Result AsPlane(QuadricFit fit) const;
  Result AsSphere(QuadricFit fit) const;
  Result AsCylinder(const QuadricFit& fit) const;
  Result AsCone(QuadricFit fit) const;

  std::span<const float> _xyz;
  const unsigned char* _keep;
  int _count = 0;
  VKMMathPoint _barycentre;
};

/// The one of lesser root-mean-square error; `first` on a tie.
QuadricFitter::Result Better(const QuadricFitter::Result& first,
                             const QuadricFitter::Result& second);

}  // namespace vkm
