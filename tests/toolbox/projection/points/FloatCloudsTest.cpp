/*
 * Checks lasso selection, point-in-polygon tests and projections onto planes, lines and clouds,
 * all fed from raw coordinate arrays. Small helpers flatten the points, run the tested class and
 * copy its result into plain values that the tests compare. Expected answers come from a formula
 * evaluated beside the data, such as an L in a lattice, a wavy ring or a tilted plane, so they do
 * not depend on the tested code. Many inputs go through kSkewMotion so that no axis is favoured.
 */
#include <gtest/gtest.h>

#include "VKMCldSelectAlgo1.h"
#include "VKMCloudProjectCloudOnTrap.h"
#include "VKMCloudProjectCloudOnVect.h"
#include "VKMCloudProjectPtOnCloud.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/Near.h"
#include "tests/support/Random.h"
#include "tests/support/SkewMotion.h"

namespace {

using namespace vkm::test;
using Points = std::vector<VKMMathPoint>;

// Returns the zero-based indices that the lasso picks when swept along the direction. The answer
// comes from a copy made after the original has already computed once, so every caller also checks
// copying and repeated use. The flattened lasso and the direction are temporaries that end with
// the constructor statement, whereas xyz stays alive through both computations.
std::vector<int> Select(const Points& cloud, const Points& lasso, const VKMMathVector& direction) {
  std::vector<float> xyz = Flattened<float>(cloud);
  VKMCldSelectAlgo1 selection(std::ssize(cloud), xyz.data(), std::ssize(lasso),
                              Flattened(lasso).data(), direction.ToArray().data());
  int count = 0;
  int* indices = nullptr;
  // This first result is thrown away, and its array has to be freed here because the next call
  // writes a new pointer into the same variable.
  selection.Compute(count, indices);
  delete[] indices;
  VKMCldSelectAlgo1(selection).Compute(count, indices);
  const std::vector<int> selected(indices, indices + count);
  delete[] indices;
  return selected;
}

TEST(Lasso, SelectsAnLShapeWithinTheDepthFromAnyStart) {
  Points lattice;
  std::vector<int> expected;
  // The index spells the coordinates as digits: 325 becomes x 5, y 2, z 3, which is in the L,
  // while 345 becomes (5, 4, 3), which is in the corner cut out of it.
  for (int i = 0; i < 1000; ++i) {
    const VKMMathPoint& p = lattice.emplace_back(i % 10, i / 10 % 10, i / 100);
    const bool isInL = p.x >= 1 && p.y >= 1 && p.x <= 7 && p.y <= 7 && (p.x <= 3 || p.y <= 3);
    if (isInL && p.z >= 2 && p.z <= 5) expected.push_back(i);
  }
  // The outline runs at half units, so no lattice point lies on its border. It starts at z 1.5 and
  // the direction is 4 long, so the sweep ends at 5.5 and takes the layers 2 to 5.
  Points lasso = Moved(Points{{0.5, 0.5, 1.5},
                              {7.5, 0.5, 1.5},
                              {7.5, 3.5, 1.5},
                              {3.5, 3.5, 1.5},
                              {3.5, 7.5, 1.5},
                              {0.5, 7.5, 1.5}});
  // Rotating by one corner changes the start but not the shape. After six turns the lasso is back
  // in its first order.
  for (std::size_t start = 0; start < lasso.size(); ++start) {
    EXPECT_EQ(Select(Moved(lattice), lasso, kSkewMotion * VKMMathVector(0, 0, 4)), expected);
    std::ranges::rotate(lasso, lasso.begin() + 1);
  }
  // A default direction, an empty lasso and a lasso of one corner enclose nothing and give an
  // empty selection.
  EXPECT_TRUE(Select(Moved(lattice), lasso, {}).empty());
  EXPECT_TRUE(Select(Moved(lattice), {}, {0, 0, 1}).empty());
  EXPECT_TRUE(Select(Moved(lattice), {lasso[0]}, {0, 0, 1}).empty());
}

TEST(Lasso, IsNotInvertedByACloudThatEndsJustInsideIt) {
  // The greatest x and y of the cloud are -0.05, just short of the lasso's corner at the origin,
  // so a reference point taken close beyond the cloud could still fall inside the lasso and swap
  // inside with outside. The point with a NaN must be left out.
  const Points lasso{{0, 0, 0}, {-10, 0, 0}, {-10, -10, 0}, {0, -10, 0}};
  const Points cloud{{-0.05, -0.05, 1}, {-8, -3, 1}, {-12, -3, 1}, {std::nan(""), -1, 1}};
  EXPECT_EQ(Select(cloud, lasso, {0, 0, 2}), (std::vector{0, 1}));
}

// Returns the zero-based positions of the points inside the polygon, judged from a point known to
// be outside it. The positions are read from the test object and copied before it goes out of
// scope.
std::vector<int> Inside(const Points& polygon, const Points& points, VKMMathPoint2D exterior) {
  const VKMMathSetOfPointsND polygonSet(polygon);
  const VKMMathSetOfPointsND pointSet(points);
  const VKMCloudProjectCloudOnTrap test(&polygonSet, &pointSet, exterior);
  int count = 0;
  const int* positions = nullptr;
  test.GetResult(count, positions);
  return {positions, positions + count};
}

TEST(PolygonTest, JudgesPointsInLineWithAVertexAndTheExteriorPoint) {
  const Points notched{{0, 0, 0}, {8, 0, 0}, {8, 8, 0}, {4, 4, 0}, {0, 8, 0}, {0, 0, 0}};
  const Points points{{1, 4, 0}, {4, 6, 0}, {4, 2, 0}, {7, 4, 0}, {6, 2, 0}, {2, 7, 0}};
  // The segments from these exteriors run through corners: (1, 4) to (20, 4) through the notch at
  // (4, 4), (6, 2) to (12, -4) through (8, 0), and (6, 2) to (10, 14) through (8, 8). Counting
  // such a corner twice or not at all would flip the answer.
  for (const VKMMathPoint2D exterior :
       {VKMMathPoint2D(20, 4), {-20, 4}, {4, 7}, {4, 20}, {12, -4}, {10, 14}}) {
    EXPECT_EQ(Inside(notched, points, exterior), (std::vector{0, 2, 3, 4})) << exterior;
  }
  // The single corner coincides with the first point, and still nothing is inside.
  EXPECT_TRUE(Inside({{1, 4, 0}}, points, {20, 4}).empty());
}

TEST(PolygonTest, FindsAWavyRingFromItsHoleOrFromAfar) {
  const auto outerRadius = [](double angle) { return 8 + std::sin(9 * angle); };
  Points ring;
  for (const bool isOuter : {true, false}) {
    for (int i = 0; i <= 2000; ++i) {
      // The modulo makes the last point of each circle equal its first exactly, which a cosine of
      // the full turn might miss by rounding.
      const double angle = VKM2PI * (i % 2000) / 2000;
      const double radius = isOuter ? outerRadius(angle) : 3;
      ring.emplace_back(radius * std::cos(angle), radius * std::sin(angle), 0);
    }
  }
  // Going back to the start closes the contour along the same bridge that led from the outer
  // border to the inner one, so the two passes cancel. Both borders run in the same sense, so the
  // hole is outside by parity of crossings, not by winding.
  ring.push_back(ring.front());

  Random random;
  Points points;
  std::vector<int> expected;
  while (points.size() < 3000) {
    const VKMMathPoint p(random.Vector(10).Across({0, 0, 1}));
    const double radius = p.AsVector().Norm();
    // Positive inside the ring: at angle 0 a radius of 5 gives min(2, 3) = 2, and a radius of 2
    // gives -1. Points within 0.01 of a border are skipped, since the polygon's chords stray
    // slightly from the true curves.
    const double depth = std::min(radius - 3, outerRadius(std::atan2(p.y, p.x)) - radius);
    if (std::abs(depth) < 0.01) continue;
    if (depth > 0) expected.push_back(std::ssize(points));
    points.push_back(p);
  }
  // The first exterior lies in the hole, 1.4 from the centre, and the second far outside. Both
  // must give the same answer.
  EXPECT_EQ(Inside(ring, points, {1, -1}), expected);
  EXPECT_EQ(Inside(ring, points, {900, 400}), expected);
}

TEST(FloatCloud, ProjectsOnAPlaneAndOnALine) {
  // All x and y are negative, so a maximum that started from zero would show.
  const float xyz[] = {-1, -5, 2, -3, -2, 7};
  VKMCloudProjectCloudOnPlane projection(xyz, 2, VKMMathPlane());
  EXPECT_TRUE(Near(projection.GetMaxima(), {-1, -2}));
  const VKMMathPlane shifted({0.5, 0, 0}, {1, 0, 0}, VKMMathVector(0, 1, 0));
  // The plane moves by 0.5, which is within the tolerance of 0.6, so the earlier result stays.
  // With a tolerance of 0 the same plane is taken up and x becomes -3 - 0.5 = -3.5.
  projection.SetPlane(shifted, 0.6);
  EXPECT_TRUE(Near(projection.GetResult()->GetPoint2D(1), {-3, -2}));
  projection.SetPlane(shifted, 0);
  EXPECT_TRUE(Near(projection.GetResult()->GetPoint2D(1), {-3.5, -2}));

  VKMMathPoint low;
  VKMMathPoint high;
  // Low and high are ordered along the direction, which points down, so low is the point with the
  // greater z.
  VKMCloudProjectCloudOnVect(xyz, 2, {1, 1, 1}, {0, 0, -4}).GetResult(low, high);
  EXPECT_TRUE(Near(low, {1, 1, 7}));
  EXPECT_TRUE(Near(high, {1, 1, 2}));
}

TEST(PointOnCloud, CrossesTheNearerOfTwoSlopedGrids) {
  const vkm::IndexedMesh slope =
      HeightFieldMesh(10, 10, 10, 10, [](double x, double) { return 0.1 * x; });
  const auto xyz = Flattened<float>(Joined(slope, Moved(slope, VKMMathVector(0, 0, -9))).points);
  const double up[] = {0, 0, 2};
  // The point passed here is a placeholder that the lambda replaces before each run.
  VKMCloudProjectPtOnCloud projection(xyz.data(), std::ssize(xyz) / 3, up, up, 1.5);
  const auto project = [&](const VKMMathPoint& point, VKMMathPoint& crossing) {
    projection.SetPointToBeProjected(point.ToArray().data());
    projection.Run();
    float result[3];
    const int code = projection.GetResult(result);
    crossing = VKMMathPoint(result);
    return code;
  };

  Random random;
  VKMMathPoint crossing;
  for (int i = 0; i < 300; ++i) {
    // Odd rounds start above both sheets and even ones below both, so the line must be followed
    // against its direction too. At x 6 the crossing is at z 0.6 or -8.4.
    const VKMMathPoint p = VKMMathPoint(5, 5, i % 2 ? 8 : -16) + random.Vector(4);
    ASSERT_EQ(project(p, crossing), 1) << p;
    EXPECT_TRUE(Near(crossing, {p.x, p.y, 0.1 * p.x - (i % 2 ? 0 : 9)}, 1e-5));
  }
  // Missing the sheet by 0.2 is refused like missing it by 40, although 0.2 is well within the
  // distance of 1.5. A refusal also sets the result to zero.
  for (const double x : {-0.2, 50.0, std::nan("")}) {
    EXPECT_EQ(project({x, 5.3, 4}, crossing), 0);
    EXPECT_TRUE(Near(crossing, {0, 0, 0}));
  }
  projection.SetDistance(0.45);
  // The nearest corner in plan is (5, 5), and hypot(0.3, 0.4) = 0.5 exceeds the distance of 0.45.
  EXPECT_EQ(project({5.3, 5.4, 4}, crossing), 0);
}

TEST(PointOnCloud, ACrossingOnASparseSphereLiesOnItOrIsRefused) {
  // The corners of an icosphere of radius 20 lie 3.1 apart. Lines meet it at every slope, down to
  // grazing ones, from points in front of it.
  constexpr double kRadius = 20;
  const VKMMathPoint centre(3, -4, 5);
  const auto xyz = Flattened<float>(
      Moved(Moved(IcosphereMesh(kRadius, 3), centre.AsVector()), kSkewMotion).points);
  Random random(5);
  int found = 0;
  for (int i = 0; i < 400; ++i) {
    const VKMMathVector outward = random.Direction();
    const VKMMathVector aside = random.Direction();
    const VKMMathVector direction = (-outward + random.Uniform(0, 3) * aside).Normalized();
    const VKMMathPoint on = kSkewMotion * centre + kRadius * outward;  // a skew direction
    const auto point = (on - 5 * direction).ToArray();
    VKMCloudProjectPtOnCloud projection(xyz.data(), std::ssize(xyz) / 3, point.data(),
                                        direction.ToArray().data(), 4.5);
    projection.Run();
    float result[3];
    if (projection.GetResult(result) == 0) continue;
    ++found;
    const VKMMathPoint crossing(result);
    // The flat triangles of corners 3.1 apart lie at most 0.1 inside the sphere.
    EXPECT_NEAR(crossing.DistanceTo(kSkewMotion * centre), kRadius, 0.5) << i;
  }
  // Refusals are skipped above, so without this bound the test would pass if every line were
  // refused.
  EXPECT_GT(found, 200);
}

TEST(PointOnCloud, AFarSheetDoesNotMergeTwoNearOnes) {
  // Tilted planes of points at spacing 0.5, two 3 apart and one 400 below them, seen from above.
  const auto plane = [](double x, double y) { return 0.2 * x - 0.1 * y; };
  const vkm::IndexedMesh sheet = HeightFieldMesh(40, 40, 20, 20, plane);
  // The plane is linear, so adding its own rise of 0.029 to the 3 keeps the copy exactly 3 above
  // the sheet at every x and y, while its corners are not above those of the sheet.
  const VKMMathVector shift(0.23, 0.17, 3 + plane(0.23, 0.17));
  const auto xyz = Flattened<float>(
      Moved(Joined(Joined(sheet, Moved(sheet, shift)), Moved(sheet, VKMMathVector(0, 0, -400))),
            kSkewMotion)
          .points);
  const auto down = (kSkewMotion * VKMMathVector(0, 0, -1)).ToArray();
  VKMCloudProjectPtOnCloud projection(xyz.data(), std::ssize(xyz) / 3, down.data(), down.data(), 1);
  Random random;
  for (int i = 0; i < 200; ++i) {
    const double x = random.Uniform(3, 17), y = random.Uniform(3, 17);
    const VKMMathPoint p = kSkewMotion * VKMMathPoint(x, y, plane(x, y) + 3 + random.Uniform(1, 4));
    projection.SetPointToBeProjected(p.ToArray().data());
    projection.Run();
    float result[3];
    ASSERT_EQ(projection.GetResult(result), 1) << p;
    // Back in the untilted frame the height can be compared with the formula. A merge of the two
    // near sheets would put the crossing below the upper one.
    const VKMMathPoint crossing = *kSkewMotion.Inverse() * VKMMathPoint(result);
    EXPECT_NEAR(crossing.z, plane(crossing.x, crossing.y) + 3, 1e-3) << crossing;
  }
}

}  // namespace
