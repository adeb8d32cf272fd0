#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/math/VKMMathPoint.h"
#include "platform/meshops/cgal/IsotropicRemeshing.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

using Coordinates = std::vector<std::array<double, 3>>;
using Triangles = std::vector<std::array<int, 3>>;

/// Flat points of the xy plane, after `kSkewMotion`.
Coordinates Skewed(const std::vector<VKMMathPoint2D>& flat) {
  Coordinates points;
  for (const VKMMathPoint2D& point : flat) {
    const VKMMathPoint moved = kSkewMotion * VKMMathPoint(point[0], point[1], 0);
    points.push_back({moved[0], moved[1], moved[2]});
  }
  return points;
}

VKMMathPoint At(const Coordinates& points, int index) {
  return {points[index][0], points[index][1], points[index][2]};
}

double SmallestCorner(const RemeshedSurface& surface) {
  double smallest = 180;
  for (const auto& triangle : surface.triangles) {
    for (int corner = 0; corner < 3; ++corner) {
      const VKMMathPoint apex = At(surface.points, triangle[corner]);
      smallest =
          std::min(smallest, (At(surface.points, triangle[(corner + 1) % 3]) - apex)
                                 .AngleTo(At(surface.points, triangle[(corner + 2) % 3]) - apex));
    }
  }
  return smallest;
}

/// The area of a flat surface whose triangles all face along the plane's normal; NaN otherwise.
double AreaFacingUp(const RemeshedSurface& surface) {
  const VKMMathVector up = kSkewMotion * VKMMathVector(0, 0, 1);
  double area = 0;
  for (const auto& [a, b, c] : surface.triangles) {
    const VKMMathVector cross =
        TriangleCross(At(surface.points, a), At(surface.points, b), At(surface.points, c));
    if (!(Dot(cross, up) > 0)) return NAN;
    area += cross.Norm() / 2;
  }
  return area;
}

// Two free points close together make two slivers that no flip mends: only merging them does.
TEST(SliverCleanup, MergesTwoPointsThatAreTooClose) {
  std::vector<VKMMathPoint2D> flat;
  for (int corner = 0; corner < 6; ++corner) {
    flat.emplace_back(std::cos(corner * VKMPI / 3), std::sin(corner * VKMPI / 3));
  }
  flat.emplace_back(0.01, 0);   // 6, beside the ring's corners 4 to 1
  flat.emplace_back(-0.01, 0);  // 7, beside 1 to 4
  const Triangles triangles{{6, 4, 5}, {6, 5, 0}, {6, 0, 1}, {6, 1, 7},
                            {6, 7, 4}, {7, 1, 2}, {7, 2, 3}, {7, 3, 4}};
  const Coordinates points = Skewed(flat);
  const auto mended = MendSlivers(points, triangles, {});
  ASSERT_TRUE(mended);
  EXPECT_EQ(mended->triangles.size(), 6U);
  EXPECT_GT(SmallestCorner(*mended), 55);
  EXPECT_NEAR(AreaFacingUp(*mended), 3 * std::sqrt(3.0) / 2, 1e-12);
}

// A free point pushed past the ring around it turns two triangles over, folded onto their
// neighbours: the cleanup undoes the folds.
TEST(SliverCleanup, UndoesATriangleTurnedOverItsNeighbours) {
  std::vector<VKMMathPoint2D> flat;
  for (int corner = 0; corner < 6; ++corner) {
    flat.emplace_back(std::cos(corner * VKMPI / 3), std::sin(corner * VKMPI / 3));
  }
  flat.emplace_back(1.2, 0.05);
  const Triangles triangles{{6, 0, 1}, {6, 1, 2}, {6, 2, 3}, {6, 3, 4}, {6, 4, 5}, {6, 5, 0}};
  const auto mended = MendSlivers(Skewed(flat), triangles, {});
  ASSERT_TRUE(mended);
  EXPECT_NEAR(AreaFacingUp(*mended), 3 * std::sqrt(3.0) / 2, 1e-12);
}

// A free point just above the middle of a border edge, where moving it to either end would turn
// a triangle over: it lands on the border, which keeps its line and gains that vertex.
TEST(SliverCleanup, SnapsAFlatTriangleOntoTheBorderUnderIt) {
  const Coordinates points = Skewed({{0, 0}, {2, 0}, {1, 0.02}, {0, 1}, {1, 0.3}, {2, 1}});
  const Triangles triangles{{0, 1, 2}, {0, 2, 3}, {2, 4, 3}, {2, 1, 5}, {2, 5, 4}};
  const auto mended = MendSlivers(points, triangles, {});
  ASSERT_TRUE(mended);
  EXPECT_EQ(mended->triangles.size(), 4U);
  EXPECT_GE(SmallestCorner(*mended), 5);
  EXPECT_NEAR(AreaFacingUp(*mended), 2 - 0.7, 1e-12);  // the strip less its notch at the top
  const VKMMathPoint foot = kSkewMotion * VKMMathPoint(1, 0, 0);
  EXPECT_TRUE(std::ranges::any_of(mended->points, [&](const std::array<double, 3>& point) {
    return foot.DistanceTo({point[0], point[1], point[2]}) < 1e-12;
  }));
}

}  // namespace
}  // namespace vkm::test
