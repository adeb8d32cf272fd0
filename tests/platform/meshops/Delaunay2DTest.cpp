/*
 * Checks TriangulateDelaunay on point sets small enough to work out by hand, and on random ones by
 * the empty-circumcircle rule. InsideArea adds up the triangles marked inside while checking that
 * every triangle turns counter-clockwise. Indices in triangles and chains count the input points
 * first, then the crossings that the triangulation adds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "platform/meshops/cgal/Delaunay2D.h"

namespace vkm {
namespace {

using Points = std::vector<std::array<double, 2>>;
using Constraints = std::vector<DelaunayConstraint>;

Points Lattice(int side) {
  Points points;
  for (int i = 0; i < side * side; ++i) points.push_back({double(i % side), double(i / side)});
  return points;
}

// Takes the points by value so that the crossings can be appended, since an index past the input
// names a crossing.
double InsideArea(Points points, const DelaunayTriangulation& result) {
  points.insert(points.end(), result.crossings.begin(), result.crossings.end());
  double area = 0;
  for (std::size_t i = 0; i < result.triangles.size(); ++i) {
    const auto &a = points[result.triangles[i][0]], &b = points[result.triangles[i][1]],
               &c = points[result.triangles[i][2]];
    const double twice = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
    EXPECT_GT(twice, 0);
    if (result.inside[i]) area += twice / 2;
  }
  return area;
}

TEST(Delaunay2D, LeavesEveryCircumcircleEmpty) {
  std::mt19937 random(1);
  Points points;  // small integers: many ties, and the determinant below is exact
  for (int i = 0; i < 200; ++i) points.push_back({double(random() % 30), double(random() % 30)});
  const auto result = TriangulateDelaunay(points).value();
  ASSERT_GT(result.triangles.size(), 300u);
  for (const auto& triangle : result.triangles) {
    for (const auto& point : points) {
      double determinant = 0;
      for (int i = 0; i < 3; ++i) {
        const auto from = [&](int k, int axis) {
          return points[triangle[(i + k) % 3]][axis] - point[axis];
        };
        // In-circle determinant, one corner's share per turn: for a counter-clockwise triangle it
        // is positive only when the point lies strictly inside the circumcircle. Zero passes, as
        // for the triangle's own corners and cocircular points.
        determinant += (from(0, 0) * from(0, 0) + from(0, 1) * from(0, 1)) *
                       (from(1, 0) * from(2, 1) - from(1, 1) * from(2, 0));
      }
      ASSERT_LE(determinant, 0);
    }
  }
}

TEST(Delaunay2D, LetsTheFirstOfEqualPointsStandForAll) {
  Points points = Lattice(3);
  points.insert(points.end(), {{2, 2}, {-0.0, 0}});
  const auto result = TriangulateDelaunay(points).value();
  // Index 9 repeats (2, 2), which is point 8, and index 10 equals point 0, as -0.0 == 0.
  EXPECT_EQ(result.representatives, (std::vector{0, 1, 2, 3, 4, 5, 6, 7, 8, 8, 0}));
  // Points in the middle of a side, such as 1, belong to the hull too; of the nine distinct points
  // only the centre, 4, is left out.
  EXPECT_EQ(result.hull, (std::vector{0, 1, 2, 5, 8, 7, 6, 3}));
  EXPECT_EQ(InsideArea(points, result), 4);
}

TEST(Delaunay2D, BoundsARegionWhateverTheOrderOfTheConstraints) {
  const Points points = Lattice(6);
  // The first four bound the 5 by 5 square; the next three cut out the triangle (1, 1), (4, 1),
  // (3, 3) of area 3 x 2 / 2 = 3. The two entries with false cross the square without changing
  // what is inside.
  Constraints constraints{{0, 5},   {5, 35}, {35, 30}, {30, 0},         {7, 10},
                          {10, 21}, {21, 7}, {3, 3},   {24, 35, false}, {30, 29, false}};
  const auto result = TriangulateDelaunay(points, constraints).value();
  EXPECT_NEAR(InsideArea(points, result), 25 - 3, 1e-12);
  EXPECT_EQ(result.crossings, (Points{{2.5, 4.5}}));
  EXPECT_EQ(result.chains[2], (std::vector{35, 34, 33, 32, 31, 30}));
  // Lattice(6) has indices 0 to 35, so 36 is the first crossing, where this line meets the one
  // from 24 to 35.
  EXPECT_EQ(result.chains[9], (std::vector{30, 36, 29}));
  EXPECT_TRUE(result.chains[7].empty());

  std::ranges::reverse(constraints);
  for (auto& constraint : constraints) std::swap(constraint.from, constraint.to);
  const auto reversed = TriangulateDelaunay(points, constraints).value();
  EXPECT_EQ(reversed.triangles, result.triangles);
  EXPECT_EQ(reversed.inside, result.inside);
}

TEST(Delaunay2D, KeepsItsTrianglesWhenEveryConstraintIsAnEdgeAlready) {
  // The rows of a lattice are Delaunay edges, while its squares are cocircular: the triangles
  // must not depend on the constraints, nor the chains on the order in which they come.
  const Points points = Lattice(7);
  Constraints constraints;
  for (int i = 48; i-- > 0;)
    if (i % 7 != 6) constraints.push_back({i + 1, i, false});
  const auto free = TriangulateDelaunay(points).value();
  const auto result = TriangulateDelaunay(points, constraints).value();
  EXPECT_EQ(result.triangles, free.triangles);
  EXPECT_TRUE(result.crossings.empty());
  ASSERT_EQ(result.chains.size(), constraints.size());
  for (std::size_t rank = 0; rank < constraints.size(); ++rank)
    EXPECT_EQ(result.chains[rank], (std::vector{constraints[rank].from, constraints[rank].to}));
}

TEST(Delaunay2D, AnswersDegenerateAndBadInput) {
  for (const Points& points : {Points{}, Points{{1, 1}, {1, 1}}, Points{{0, 0}, {2, 2}, {1, 1}}})
    EXPECT_TRUE(TriangulateDelaunay(points).value().triangles.empty());
  // Collinear points give no triangle, yet the constraint is still split at point 2, which lies
  // midway.
  EXPECT_EQ(TriangulateDelaunay(Points{{0, 0}, {2, 2}, {1, 1}}, Constraints{{0, 1}})->chains[0],
            (std::vector{0, 2, 1}));
  EXPECT_FALSE(TriangulateDelaunay(Points{{0, 0}, {1, 0}, {0, NAN}}));
  EXPECT_FALSE(TriangulateDelaunay(Lattice(2), Constraints{{0, 4}}));
}

}  // namespace
}  // namespace vkm
