/*
 * Adds two splines by giving them one degree and one knot vector, after which poles of equal index
 * can simply be added.
 */
#include "platform/modeler/splines/fitting/SplineSum.h"

#include <map>

#include "platform/modeler/splines/fitting/CurveFit.h"

namespace vkm {
namespace {

NurbsCurveData WithKnotsOf(NurbsCurveData curve, const VKMKnotVector& other) {
  std::map<int, std::vector<double>> byMultiplicity;
  // Leaves out the two end knots, which splines over one range already share. WithKnots takes one
  // multiplicity per call, hence the grouping.
  for (int rank = 2; rank < other.GetNumberOfKnots(); ++rank)
    byMultiplicity[other.GetKnotMultiplicity(rank)].push_back(other.GetKnotValue(rank));
  for (const auto& [multiplicity, values] : byMultiplicity)
    curve = curve.WithKnots(values, multiplicity);
  return curve;
}

}  // namespace

NurbsCurveData Sum(NurbsCurveData a, NurbsCurveData b) {
  const int degree = std::max(a.GetKnotVector().GetDegree(), b.GetKnotVector().GetDegree());
  b = b.WithDegree(degree);
  a = WithKnotsOf(a.WithDegree(degree), b.GetKnotVector());
  // By now a holds b's knots besides its own, so this gives b the ones it lacks.
  b = WithKnotsOf(b, a.GetKnotVector());

  // Knots that differ only by rounding may have merged in one and not in the other.
  if (a.GetKnotVector() != b.GetKnotVector()) b = FitOnKnots(b, a.GetKnotVector());
  std::vector<VKMMathPoint> poles = a.GetPoles();
  for (size_t i = 0; i < poles.size(); ++i) poles[i] += b.GetPoles()[i].AsVector();
  return {a.GetKnotVector(), std::move(poles)};
}

}  // namespace vkm
