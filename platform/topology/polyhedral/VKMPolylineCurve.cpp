/*
 * Expresses a polyline as a curve of degree 1 with its points as poles, so that whole parameters
 * fall on the points.
 */
#include "platform/topology/polyhedral/VKMPolylineCurve.h"

namespace {

VKMCrvLimits RangeOf(const std::vector<VKMMathPoint>& points) {
  // Four points give the range 0 to 3, one unit for each segment.
  return {0, static_cast<double>(points.size()) - 1};
}

vkm::NurbsCurveData ShapeOf(const std::vector<VKMMathPoint>& points) {
  if (points.size() < 2) VKMError::Throw(VKMError("A polyline needs two points"));
  return {VKMKnotVector(1, false, static_cast<int>(points.size()) - 1, RangeOf(points)), points};
}

}  // namespace

VKMPolylineCurve::VKMPolylineCurve(const std::vector<VKMMathPoint>& points)
    : CurveOfShape(ShapeOf(points), RangeOf(points)) {}

VKMCurve* VKMPolylineCurve::Clone(vkm::GeometryCloner&) const {
  return new VKMPolylineCurve(GetPoints());
}
