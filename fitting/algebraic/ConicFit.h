#pragma once

#include <optional>
#include <span>

#include "VKMCldConicOper.h"
#include "fitting/algebraic/Quadric.h"

namespace vkm {

constexpr VKMMathVector InSpace(const VKMMathVector2D& vector) { return {vector.x, vector.y, 0}; }

/// A fitted conic, in the coordinates of its plane.
struct ConicFit {
  VKMCldConicOper::Type type = VKMCldConicOper::kGeneral;
  VKMMathPoint2D barycentre;
  Quadric polynomial;  ///< of the offset from the barycentre

  /// Present once the elements below are valid.
  std::optional<FitErrors> errors;
  VKMMathPoint2D centre;      ///< of a line, its point
  VKMMathVector2D firstAxis;  ///< of a line, its direction
  VKMMathVector2D secondAxis;
  double firstSemiAxis = 0;  ///< of a circle, its radius
  double secondSemiAxis = 0;
};

/// The fits on one set of points. Each answers none rather than a value that is not finite.
class ConicFitter {
public:
  using Result = std::optional<ConicFit>;

  explicit ConicFitter(std::span<const VKMMathPoint2D> points);

  Result Line() const;

  Result Circle() const;
  Result CircleAbout(const VKMMathPoint2D& centre) const;
  Result CircleOfRadius(double radius) const;
  Result Circle(const VKMMathPoint2D& centre, double radius) const;

  Result Ellipse() const;
  Result EllipseAlong(const VKMMathVector2D& firstAxis) const;
  /// The second axis is a quarter turn from the first.
  Result Ellipse(const VKMMathPoint2D& centre, const VKMMathVector2D& firstAxis,
                 double firstSemiAxis, double secondSemiAxis) const;

  /// Without elements. A line if the mean distance to it is below the tolerance.
  Result General(double collinearityTolerance) const;
  Result Recognized(const ConicFit& general) const;

private:
  /// Stops at the `needed`-th distinct point.
  bool HasDistinctPoints(std::size_t needed) const;
  /// Points on a line leave a circle and an ellipse undetermined: any through the line holds them
  /// as well as the next, and a given radius has two mirrored centres.
  bool SpreadsAcrossALine() const;
  ConicFit Start(VKMCldConicOper::Type type, const Quadric& polynomial) const;
  Result Measured(ConicFit fit) const;
  Eigenpairs2D Scatter() const;
  Quadric GeneralPolynomial() const;
  Result AsCircle(ConicFit fit) const;
  Result AsEllipse(ConicFit fit) const;

  std::span<const VKMMathPoint2D> _points;
  VKMMathPoint2D _barycentre;
};

}  // namespace vkm
