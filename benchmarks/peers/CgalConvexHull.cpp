/*
 * Builds the convex hull of the points as a CGAL surface mesh and answers its number of faces.
 */
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/convex_hull_3.h>

#include <vector>

#include "benchmarks/peers/ConvexHull.h"

namespace vkm::peers {

int CgalConvexHull(std::span<const std::array<double, 3>> points) {
  using Point = CGAL::Epick::Point_3;
  // The copy into CGAL's point type is part of the call's cost.
  std::vector<Point> input;
  for (const auto& [x, y, z] : points) input.emplace_back(x, y, z);
  CGAL::Surface_mesh<Point> hull;
  CGAL::convex_hull_3(input.begin(), input.end(), hull);
  return static_cast<int>(hull.number_of_faces());
}

}  // namespace vkm::peers
