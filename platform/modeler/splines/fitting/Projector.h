#pragma once

#include "platform/geometry/plain/NurbsSurfaceData.h"
#include "platform/modeler/splines/core/PoleSystem.h"

namespace vkm {

/// The knots together with the breaks of a source, between which both are smooth.
std::vector<double> CommonBounds(const VKMKnotVector& knots, std::vector<double> breaks);

/// The least-squares projection of a function on a spline space, with both ends kept.
class Projector {
public:
  /// `breaks` are those of the functions to be projected.
  Projector(const VKMKnotVector& knots, std::vector<double> breaks);

  /// Where the function is wanted: the two ends, and the nodes of a quadrature between them.
  const std::vector<double>& GetPlaces() const { return _places; }

  /// The poles for one value at each place. Values that are not finite raise a `VKMError`.
  std::vector<VKMMathPoint> Project(std::span<const VKMMathPoint> values) const;

private:
  SplineBasis _basis;
  std::vector<double> _places;
  std::vector<double> _weights;
  std::vector<PoleForm> _forms;
};

/// The least-squares fit of a surface over the ranges of the knots, with its corners kept.
NurbsSurfaceData FitSurfaceOnKnots(const ParametricSurface& surface, const VKMKnotVector& knotsU,
                                   const VKMKnotVector& knotsV);

}  // namespace vkm
