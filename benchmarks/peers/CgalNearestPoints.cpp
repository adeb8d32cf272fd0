/*
 * Sums the distances from the queries to a triangle mesh, using a CGAL box tree that is built anew
 * in each call.
 */
#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/AABB_triangle_primitive.h>
#include <CGAL/Simple_cartesian.h>

#include <cmath>
#include <vector>

#include "benchmarks/peers/NearestPoints.h"

namespace vkm::bench {

double CgalDistanceSum(Triples points, Triangles triangles, Triples queries) {
  using Kernel = CGAL::Simple_cartesian<double>;
  using Soup = std::vector<Kernel::Triangle_3>;
  using Primitive = CGAL::AABB_triangle_primitive<Kernel, Soup::const_iterator>;
  const auto toPoint = [](const std::array<double, 3>& xyz) {
    return Kernel::Point_3(xyz[0], xyz[1], xyz[2]);
  };

  Soup soup;
  soup.reserve(triangles.size());
  for (const auto& [a, b, c] : triangles) {
    soup.emplace_back(toPoint(points[a]), toPoint(points[b]), toPoint(points[c]));
  }
  // The tree keeps iterators into the soup, so the soup must be complete by now and outlive the
  // tree.
  CGAL::AABB_tree<CGAL::AABB_traits<Kernel, Primitive>> tree(soup.cbegin(), soup.cend());
  tree.accelerate_distance_queries();

  double sum = 0.0;
  // The root is taken before adding: squares of 9 and 16 add 3 + 4 = 7.
  for (const auto& query : queries) sum += std::sqrt(tree.squared_distance(toPoint(query)));
  return sum;
}

}  // namespace vkm::bench
