/*
 * Builds a B-spline surface with Open CASCADE and adds up how far the queries lie from it, with
 * one projection object set up once and performed for each query.
 */
#include "benchmarks/peers/KernelProjection.h"

#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_BSplineSurface.hxx>
#include <cmath>

namespace vkm::bench {

double KernelDistanceSum(int degree, std::span<const double> knots,
                         std::span<const int> multiplicities,
                         std::span<const std::array<double, 3>> poles,
                         std::span<const std::array<double, 3>> queries) {
  // The poles must form a square net: 49 give a side of 7.
  const int side = static_cast<int>(std::lround(std::sqrt(poles.size())));
  TColgp_Array2OfPnt net(1, side, 1, side);
  // Turns a flat index into a row and column from 1: with a side of 7, pole 9 goes to (2, 3).
  for (int i = 0; i < side * side; ++i)
    net(i / side + 1, i % side + 1) = gp_Pnt(poles[i][0], poles[i][1], poles[i][2]);
  // Wraps the caller's knots without copying them, so the span must not be empty.
  const TColStd_Array1OfReal values(knots.front(), 1, static_cast<int>(knots.size()));
  const TColStd_Array1OfInteger counts(multiplicities.front(), 1, values.Length());
  const opencascade::handle<Geom_Surface> surface =
      new Geom_BSplineSurface(net, values, values, counts, counts, degree, degree);

  GeomAPI_ProjectPointOnSurf projection;
  projection.Init(surface, knots.front(), knots.back(), knots.front(), knots.back());
  double sum = 0;
  for (const auto& [x, y, z] : queries) {
    projection.Perform(gp_Pnt(x, y, z));
    // A query without a perpendicular foot on the surface adds nothing; asking for its distance
    // would throw.
    if (projection.NbPoints() > 0) sum += projection.LowerDistance();
  }
  return sum;
}

}  // namespace vkm::bench
