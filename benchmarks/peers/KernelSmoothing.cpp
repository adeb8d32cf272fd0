/*
 * Fits one Open CASCADE spline to the points within the tolerance and answers how many poles it
 * needed.
 */
#include "benchmarks/peers/KernelSmoothing.h"

#include <GeomAPI_PointsToBSpline.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColgp_Array1OfPnt.hxx>

namespace vkm::bench {

int KernelSmoothingPoleCount(std::span<const std::array<double, 3>> points, double tolerance) {
  constexpr int kLowestDegree = 3, kHighestDegree = 5;
  // Indexed from 1, hence the rank raised before each use.
  TColgp_Array1OfPnt array(1, static_cast<int>(points.size()));
  int rank = 0;
  for (const auto& [x, y, z] : points) array.SetValue(++rank, gp_Pnt(x, y, z));
  const GeomAPI_PointsToBSpline fit(array, kLowestDegree, kHighestDegree, GeomAbs_C2, tolerance);
  return fit.Curve()->NbPoles();
}

}  // namespace vkm::bench
