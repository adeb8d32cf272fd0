/*
 * Projects sampled functions on a spline space by weighted least squares. The constructor fixes
 * the sample places, weights and forms once; Project then solves for any values taken at those
 * places, in the same order. Surfaces reuse one projector for all rows and another for all
 * columns.
 */
#include "platform/modeler/splines/fitting/Projector.h"

#include <algorithm>

#include "platform/geometry/internal/Require.h"

namespace vkm {

std::vector<double> CommonBounds(const VKMKnotVector& knots, std::vector<double> breaks) {
  breaks.insert(breaks.end(), knots.GetKnots().begin(), knots.GetKnots().end());
  std::ranges::sort(breaks);
  // Only equal values merge. Two that differ by rounding leave a tiny interval, whose nodes weigh
  // correspondingly little.
  breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
  return breaks;
}

Projector::Projector(const VKMKnotVector& knots, std::vector<double> breaks) : _basis(knots) {
  // Beyond the nodes that the spline needs, some more follow a source of higher degree.
  constexpr int kExtraNodes = 4;
  auto nodes = GaussNodes(CommonBounds(knots, std::move(breaks)), knots.GetDegree() + kExtraNodes);
  // The ends have weight 0 and add nothing to the sum of squares. They are there so that the first
  // and last values are the end points that Project imposes.
  nodes.insert(nodes.begin(), {knots.GetRange().GetLow(), 0});
  nodes.push_back({knots.GetRange().GetHigh(), 0});
  for (const QuadratureNode& node : nodes) {
    _places.push_back(node.at);
    _weights.push_back(node.weight);
    _forms.push_back(_basis.Form(node.at));
  }
}

std::vector<VKMMathPoint> Projector::Project(std::span<const VKMMathPoint> values) const {
  const VKMMathPoint& origin = values.front();
  PoleSystem system(_basis);
  // Solving relative to the first value keeps rounding small for shapes far from the origin.
  // Adding it back to every pole moves the whole spline, as the basis functions sum to 1.
  for (size_t i = 0; i < _forms.size(); ++i) system.Add(_forms[i], values[i] - origin, _weights[i]);
  system.Impose(_forms.front(), {});
  system.Impose(_forms.back(), values.back() - origin);

  auto poles = system.Solve();
  Require(poles.has_value(), "The shape to be fitted is not finite.");
  for (VKMMathPoint& pole : *poles) pole += origin.AsVector();
  // Removes the last rounding at the ends, where a clamped spline equals its outer poles.
  poles->front() = values.front();
  poles->back() = values.back();
  return std::move(*poles);
}

// On a grid the least-squares problem separates: the rows are fitted, and then their poles.
NurbsSurfaceData FitSurfaceOnKnots(const ParametricSurface& surface, const VKMKnotVector& knotsU,
                                   const VKMKnotVector& knotsV) {
  const Projector alongU(knotsU, surface.GetBreaks(0, knotsU.GetRange()));
  const Projector alongV(knotsV, surface.GetBreaks(1, knotsV.GetRange()));
  const size_t rowLength = knotsV.GetNumberOfControlPoints();

  std::vector<std::vector<VKMMathPoint>> columns(rowLength);
  for (const double u : alongU.GetPlaces()) {
    std::vector<VKMMathPoint> row;
    for (const double v : alongV.GetPlaces()) row.push_back(surface.EvalPoint({u, v}));
    row = alongV.Project(row);
    // Column j collects pole j of each fitted row, one for each u place, which is just the input
    // that `alongU` expects.
    for (size_t j = 0; j < rowLength; ++j) columns[j].push_back(row[j]);
  }

  std::vector<VKMMathPoint> poles(knotsU.GetNumberOfControlPoints() * rowLength);
  for (size_t j = 0; j < rowLength; ++j) {
    const std::vector<VKMMathPoint> column = alongU.Project(columns[j]);
    for (size_t i = 0; i < column.size(); ++i) poles[i * rowLength + j] = column[i];
  }
  return {knotsU, knotsV, std::move(poles)};
}

}  // namespace vkm
