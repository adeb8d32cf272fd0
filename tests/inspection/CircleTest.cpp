/*
 * Tests of planar hulls, rotating calipers, smallest enclosing and largest inscribed circles, and
 * the low-level geometry kernels behind them. Results are compared with exhaustive searches over
 * pairs and triples of points, or with values that can be worked out by hand. The first helpers
 * run an operator through its fixed sequence of construction, computation and reading, so the
 * tests handle plain results. Section tests move rings of points into a tilted pose and expect
 * centre and normal to follow, while scale tests repeat one shape in units a million times apart.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "VKMCldCalliperOper.h"
#include "VKMCldCirclesServices.h"
#include "VKMCldConvexHull2DOper.h"
#include "VKMCldMCCircleOper.h"
#include "VKMCldMICircleOper.h"
#include "platform/math/VKMMathLine.h"
#include "platform/meshops/planar/VKMM2DDelaunayMesher.h"
#include "tests/support/FormShapes.h"
#include "tests/support/Near.h"
#include "tests/support/Random.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

using Points = std::vector<VKMMathPoint2D>;
using Pairs = std::vector<IndexAntipodalPair>;
using Services = VKMCldCirclesServices;

// The hull has to be computed before the operator is returned, because callers read the corner
// indices or the corner cloud straight from the returned value.
VKMCldConvexHull2DOper HullOf(const Points& points) {
  VKMCldConvexHull2DOper hull(points);
  hull.ComputeConvexHull2D();
  return hull;
}

// Accepts both plane and space points. The operator gets the address of the caller's vector, but
// the circle is returned by value, so passing a temporary is fine: it lives until the full
// expression ends.
template <class Point>
VKMCldStructCircles Circumscribed(const std::vector<Point>& points) {
  VKMCldMCCircleOper oper(&points);
  oper.InitMCCircle();
  return oper.GetCircle();
}

std::vector<VKMCldStructCircles> Inscribed(const std::vector<VKMMathPoint>& points) {
  VKMCldMICircleOper oper(&points);
  oper.InitMICircle();
  return oper.GetCircles();
}

// The narrowest strip holding a point set has one side flush with a hull edge, and every hull edge
// joins two of the points, so trying the direction of each pair must meet the minimum. Pairs that
// are not edges only give wider strips. For (0,0), (1,0), (0,1) the legs give 1 and the hypotenuse
// gives sqrt(0.5), the answer. With fewer than two points the result stays VKMdoubleMax.
double BruteForceWidth(const Points& points) {
  double least = VKMdoubleMax;
  for (std::size_t i = 0; i < points.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      const VKMMathVector2D along = (points[i] - points[j]).Normalized();
      const auto height = [&](const VKMMathPoint2D& p) { return Cross(along, p.AsVector()); };
      const auto [low, high] = std::ranges::minmax(points, {}, height);
      least = std::min(least, height(high) - height(low));
    }
  }
  return least;
}

/// The least reach from any midpoint of two points or circumcentre of three.
double BruteForceRadius(const Points& points) {
  // The smallest enclosing circle is fixed either by two points as a diameter or by three on its
  // rim, so its centre is among the candidates. Any other candidate's reach also encloses all
  // points and so cannot be smaller. The cost grows with the fourth power of the point count,
  // which keeps the test sets small.
  double least = VKMdoubleMax;
  const auto consider = [&](const VKMMathPoint2D& centre) {
    double reach = 0;
    for (const VKMMathPoint2D& p : points) reach = std::max(reach, p.DistanceTo(centre));
    least = std::min(least, reach);
  };
  for (std::size_t i = 0; i < points.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      const VKMMathPoint2D middle = Midpoint(points[i], points[j]);
      const VKMMathVector2D bisector = (points[i] - points[j]).Perpendicular();
      consider(middle);
      for (std::size_t k = 0; k < j; ++k) {
        const VKMMathVector2D side = points[k] - points[i];
        // Solves for the step along the bisector of i and j that also lands on the bisector of i
        // and k. With i (0,0), j (4,0), k (0,2), the middle is (2,0) and the numerator is
        // (-2,1)·(0,2) = 2. A bisector of (0,-4) gives 2 / -8 = -0.25 and the centre (2,1). The
        // sign chosen by Perpendicular cancels out.
        const double along = Dot(Midpoint(points[i], points[k]) - middle, side);
        consider(middle + along / Dot(bisector, side) * bisector);
      }
    }
  }
  return least;
}

// In the first case the pivot is (0,0), index 1, and the walk goes up to (0,1), across to (1,1)
// and down to (1,0). Points in the middle of an edge or inside are dropped. Collinear points leave
// their two ends, 40 equal points leave the first and the last index, and a single NAN coordinate
// empties the whole hull.
TEST(ConvexHull2D, KeepsOnlyCornersClockwiseFromThePivot) {
  const struct {
    Points points;
    std::vector<int> hull;
  } cases[] = {
      {{{1, 1}, {0, 0}, {1, 0}, {0, 1}, {0, 0.5}, {0.5, 0}, {0.5, 0.5}}, {1, 3, 0, 2}},
      {{{1, 1}, {3, 3}, {0, 0}, {2, 2}}, {2, 1}},
      {Points(40, {1, 2}), {0, 39}},
      {{{1, 2}}, {0}},
      {{}, {}},
      {{{0, 0}, {1, 0}, {0, NAN}, {0, 1}}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(HullOf(c.points).GetIndexConvexHull2D(), c.hull);
}

// The polygon must be counter-clockwise with at least three corners: the same triangle listed
// clockwise yields no pairs, and without pairs the width is 0. The triangle's width is the
// distance from its right angle to the hypotenuse, sqrt(0.5). On the square, {0, 1} and {1, 0}
// both appear, so a pair may be listed once in each direction.
TEST(Calipers, ListThePairsInTheOrderOfTheSweep) {
  const struct {
    Points polygon;
    Pairs pairs;
    double width;
  } cases[] = {
      {{{1, 0}, {1, 1}, {0, 1}, {0, 0}}, {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {1, 0}}, 1},
      {{{0, 0}, {1, 0}, {0, 1}}, {{0, 1}, {0, 2}, {1, 2}}, std::sqrt(0.5)},
      {{{0, 0}, {0, 1}, {1, 0}}, {}, 0},
      {{{0, 0}, {1, 1}}, {}, 0},
      {{}, {}, 0},
  };
  for (const auto& c : cases) {
    const VKMCldCalliperOper calipers(&c.polygon);
    EXPECT_EQ(calipers.GetPairsFromRotatingCalipers(), c.pairs);
    EXPECT_NEAR(calipers.GetMinimumWidth(c.pairs).GetWidth(), c.width, 1e-12);
  }

  const VKMCldCalliperOper square(&cases[0].polygon);
  std::array<int, 4> ends{};
  square.Get4PointsFromDiameter(cases[0].pairs, ends.data());
  // The four ends are the square's two diagonals, 0-2 and 1-3, which tie for the longest distance.
  EXPECT_EQ(ends, (std::array{0, 2, 1, 3}));
  EXPECT_EQ(square.GetCommunVertex(0, cases[0].pairs), (std::vector{2, 3}));
}

TEST(Calipers, AndTheCircumscribedCircleEqualABruteForceSearch) {
  Random random;
  for (int trial = 0; trial < 60; ++trial) {
    Points points;
    // Odd trials use 30 points; even ones run through 3 to 7, where hulls with very few corners
    // are common.
    while (std::ssize(points) < (trial % 2 ? 30 : 3 + trial % 5)) {
      points.push_back({random.Uniform(100, 110), random.Uniform(-7, 3)});
    }
    // The calipers need the counter-clockwise cloud, since the corner indices of the hull run
    // clockwise. The brute-force searches below take all the points, so a corner lost by the hull
    // would show up too.
    const Points hull = HullOf(points).GetCounterClockWiseCloud();
    const VKMCldCalliperOper calipers(&hull);
    const Pairs pairs = calipers.GetPairsFromRotatingCalipers();
    EXPECT_NEAR(calipers.GetMinimumWidth(pairs).GetWidth(), BruteForceWidth(points), 1e-9);
    EXPECT_NEAR(Circumscribed(points).GetRayon(), BruteForceRadius(points), 1e-5);
  }
}

TEST(CircumscribedCircle, OfARegularPolygonIsItsCircumcircle) {
  Random random;
  for (int sides = 3; sides <= 360; ++sides) {
    const VKMMathPoint2D centre{random.Uniform(-50, 50), random.Uniform(-50, 50)};
    const double phase = random.Uniform(0, VKM2PI);
    const auto corner = [&](int k) {
      const double angle = phase + VKM2PI * k / sides;
      return centre + 10 * VKMMathVector2D(std::cos(angle), std::sin(angle));
    };
    // Each corner enters twice bit for bit and once more with a rounding difference, followed by a
    // point 0.3 of the way along the next side. That last point is on a chord, hence inside the
    // circle, so none of the extras may change the radius of 10.
    Points points;
    for (int k = 0; k < sides; ++k) {
      // A full turn later the corner repeats only up to rounding.
      points.insert(points.end(),
                    {corner(k), corner(k), corner(k + sides), Lerp(corner(k), corner(k + 1), 0.3)});
    }
    const VKMCldStructCircles circle = Circumscribed(points);
    EXPECT_NEAR(circle.GetRayon(), 10, 1e-5) << sides;
    EXPECT_TRUE(Near(circle.GetCenter(), {centre.x, centre.y, 0}, 1e-5)) << sides;
  }
}

TEST(CircumscribedCircle, OfANoisyRingEqualsABruteForceSearch) {
  // Every point is a corner and the diameter holds too few, so nearly all corners are eliminated,
  // most of them after their neighbours have gone.
  Random random;
  for (int trial = 0; trial < 10; ++trial) {
    Points points;
    for (int k = 0; k < 60; ++k) {
      const double angle = random.Uniform(0, VKM2PI);
      const double radius = random.Uniform(10, 10.01);
      points.push_back({40 + 1.02 * radius * std::cos(angle), -15 + radius * std::sin(angle)});
    }
    // Checks the premise of the test. With 60 points the mean gap is 6 degrees, so a point stands
    // about 10 * (1 - cos 6°) = 0.055 clear of the chord between its neighbours, more than the
    // 0.01 of noise. Larger noise or fewer points could leave too few corners to eliminate.
    ASSERT_GT(std::ssize(HullOf(points).GetCounterClockWiseCloud()), 40);
    EXPECT_NEAR(Circumscribed(points).GetRayon(), BruteForceRadius(points), 1e-9);
  }
}

TEST(CircumscribedCircle, OfStretchedNoisyRingsEqualsABruteForceSearch) {
  // On a stretched ring a vertex often lies on a smaller circle once a neighbour has gone: the
  // queue entry of its earlier, larger circle must not stand for it. The rings are tilted and off
  // the origin.
  const VKMMathVector2D along(std::cos(0.7), std::sin(0.7)), across(-along.y, along.x);
  const VKMMathPoint2D centre(40, -15);
  Random random;
  for (int trial = 0; trial < 600; ++trial) {
    // The moduli 20, 7 and 11 share no factor, so the combination of count, stretch and noise
    // repeats only after 1540 trials and all 600 differ. Counts run from 6 to 25, stretch from 1
    // to 2.8 and noise from 0.01 to 0.11.
    const int count = 6 + trial % 20;
    const double stretch = 1 + 0.3 * (trial % 7);
    const double noise = 0.01 * (1 + trial % 11);
    Points points;
    for (int k = 0; k < count; ++k) {
      const double angle = random.Uniform(0, VKM2PI);
      const double radius = random.Uniform(10, 10 + noise);
      points.push_back(centre + stretch * radius * std::cos(angle) * along +
                       radius * std::sin(angle) * across);
    }
    ASSERT_NEAR(Circumscribed(points).GetRayon(), BruteForceRadius(points), 1e-9) << trial;
  }
}

TEST(CircumscribedCircle, HoldsAPointJustOffTheDiametralCircleInAnyModelUnit) {
  // The third point lies 5e-4 of the radius outside the circle on the diameter.
  for (const double scale : {1e-3, 1.0, 1e3}) {
    SCOPED_TRACE(scale);
    Points points{{-10, 0}, {10, 0}, {0, 10.005}, {3, -9}, {-4, 8}};
    for (VKMMathPoint2D& p : points) p = VKMMathPoint2D(scale * p.x + 7, scale * p.y - 3);
    const VKMCldStructCircles circle = Circumscribed(points);
    // The tolerance has to be this tight. At scale 1 the right circle passes through the first
    // three points with its centre about 0.005 above the diameter, so its radius is only about
    // 1.25e-6 more than the diametral 10. A tolerance of 1e-5 would accept the circle that leaves
    // the third point out.
    EXPECT_NEAR(circle.GetRayon(), BruteForceRadius(points), 1e-9 * scale);
    for (const VKMMathPoint2D& p : points) {
      EXPECT_LE(p.DistanceTo({circle.GetCenter().x, circle.GetCenter().y}),
                circle.GetRayon() * (1 + 1e-12));
    }
  }
}

TEST(CircumscribedCircle, OfDegeneratePointsIsDiametralOrNone) {
  // The points are collinear and the outer two are sqrt(36 + 64) = 10 apart, so the circle on that
  // diameter has a radius of exactly 5. The sets below have no usable diameter, being empty,
  // coincident or not finite, and are reported by radius 0 and a zero normal.
  EXPECT_EQ(Circumscribed(Points{{0, 0}, {6, 8}, {3, 4}}).GetRayon(), 5);
  for (const Points& points :
       {Points{}, Points(3, {1, 2}), Points{{0, 0}, {1, 1}, {INFINITY, 0}}}) {
    EXPECT_EQ(Circumscribed(points).GetRayon(), 0);
    EXPECT_TRUE(Circumscribed(points).GetNormale().IsZero());
  }
}

TEST(SectionCircles, PassThroughTheThreeContactsOfATiltedRing) {
  const VKMMathPoint centre = kSkewMotion * VKMMathPoint();
  const VKMMathVector normal = kSkewMotion * VKMMathVector(0, 0, 1);
  auto circles = Inscribed(Moved(RingPoints(360, 10, 10.02, 10.1)));
  ASSERT_EQ(circles.size(), 1U);
  EXPECT_EQ(std::vector(circles[0].GetIndices(), circles[0].GetIndices() + 3)[0], 0);

  // The circumscribed circle joins the inscribed one in the list so that the same checks run on
  // both: each must have radius 10 and share one centre and normal.
  circles.push_back(Circumscribed(Moved(RingPoints(360, 10, 9.9, 9.98))));
  for (const VKMCldStructCircles& circle : circles) {
    EXPECT_NEAR(circle.GetRayon(), 10, 1e-6);
    EXPECT_TRUE(Near(circle.GetCenter(), centre, 1e-6));
    EXPECT_TRUE(NearUpToSign(circle.GetNormale(), normal));
  }
}

TEST(SectionCircles, KeepOneNormalWhateverTheOrderAndThePlaceOfThePoints) {
  // The median plane's eigenvectors take either sign; a section keeps the one whose largest
  // component is positive, reordered or moved.
  Random random;
  for (int pose = 0; pose < 6; ++pose) {
    SCOPED_TRACE(pose);
    const VKMMathTransformation motion = TurnOfPose(pose, random.Vector(1));
    std::vector<VKMMathPoint> ring = Moved(RingPoints(90, 15, 14.9, 15.1), motion);
    std::vector<VKMMathPoint> reversed(ring.rbegin(), ring.rend());
    std::vector<VKMMathPoint> far = ring;
    // The shift leaves the true normal unchanged but makes the coordinates thousands of times
    // larger than the ring, so a plane fit that loses digits far from the origin would miss the
    // 1e-9 tolerance.
    for (VKMMathPoint& point : far) point += VKMMathVector(1e5, -7e4, 4e4);
    const VKMMathVector normal = Circumscribed(ring).GetNormale();
    EXPECT_TRUE(HasLargestComponentPositive(normal));
    for (const std::vector<VKMMathPoint>* copy : {&ring, &reversed, &far}) {
      EXPECT_TRUE(Near(Circumscribed(*copy).GetNormale(), normal, 1e-9));
      const auto inscribed = Inscribed(*copy);
      ASSERT_FALSE(inscribed.empty());
      EXPECT_TRUE(Near(inscribed.front().GetNormale(), normal, 1e-9));
    }
  }
}

TEST(InscribedCircle, IsListedOnceForEachTriangleOfAnExactCircleAndNeverForBadPoints) {
  // Twelve points on one circle form a convex polygon that any triangulation cuts into 12 - 2 = 10
  // triangles, all with the same circumcircle. The circle is therefore listed ten times, and
  // callers must expect duplicates.
  EXPECT_EQ(Inscribed(Moved(RingPoints(12, 10, 10, 10))).size(), 10U);
  EXPECT_TRUE(Inscribed({}).empty());
  EXPECT_TRUE(Inscribed({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}).empty());
  // The first three points would make a good triangle, yet one NAN coordinate rejects the whole
  // set.
  EXPECT_TRUE(Inscribed({{0, 0, 0}, {9, 0, 0}, {0, 9, 0}, {9, 9, NAN}}).empty());
}

TEST(InscribedCircle, IsFoundInAnyModelUnit) {
  for (const double scale : {1e-3, 1.0, 1e3}) {
    SCOPED_TRACE(scale);
    std::vector<VKMMathPoint> ring = RingPoints(360, 10, 10.02, 10.1);
    // Scaling comes before the motion, about the ring's own centre, so the expected centre is the
    // same at every scale and only radius and tolerances grow with it.
    for (VKMMathPoint& p : ring) p = VKMMathPoint(scale * p.AsVector());
    const auto circles = Inscribed(Moved(ring));
    ASSERT_EQ(circles.size(), 1U);
    EXPECT_NEAR(circles[0].GetRayon(), 10 * scale, 1e-7 * scale);
    EXPECT_TRUE(Near(circles[0].GetCenter(), kSkewMotion * VKMMathPoint(), 1e-7 * scale));
  }
}

TEST(CircleKernels, AgreeOnATriangleWithASideHorizontalUpToRounding) {
  // The side from (4,3) to the third point rises by a single rounding step over a length of 3, so
  // its bisector is all but vertical and a formula using the bisector's slope would divide by
  // almost zero. The centre (2.5, 5/6) is at squared distance 6.944 from each corner.
  const Points points{{0, 0}, {4, 3}, {1, 3 + 4e-16}};
  const VKMMathPoint centre(2.5, 5.0 / 6, 0);
  const int indices[] = {0, 1, 2};
  // The extra parentheses are needed: without them the line would declare a function instead of a
  // plane.
  const VKMCldPlanMedian plane((VKMMathPlane()));
  VKMCldStructCircles circle;
  Services::ComputationCenter2DMCCircle(points, indices, circle);
  EXPECT_TRUE(Near(circle.GetCenter(), centre));

  const auto corners = Moved(plane.Reproject(points));
  ASSERT_TRUE(
      Services::CalculCerclePortePar3pts(plane, corners[0], corners[1], corners[2], circle));
  EXPECT_TRUE(Near(circle.GetCenter(), kSkewMotion * centre));
  // The origin is one of the corners, so the distance from the origin to the centre is the radius,
  // and the motion does not change it.
  EXPECT_NEAR(circle.GetRayon(), centre.AsVector().Norm(), 1e-9);
  EXPECT_FALSE(Services::CalculCerclePortePar3pts(plane, {}, {1, 1, 1}, {3, 3, 3}, circle));

  // Both this and the next call hold for the same triangle, because its own corners count as
  // neither inside nor outside. The point (-1,0) is about 3.60 from the centre against a radius of
  // 2.64. The two-point circle has centre (2,1.5) and radius 2.5, and the third point, 1.80 away,
  // is inside it, hence false.
  EXPECT_TRUE(Services::pts_notInCircleCircumscribed(0, 1, 2, points, plane));
  EXPECT_TRUE(Services::pts_notOutCircleCircumscribed(0, 1, 2, points, plane));
  EXPECT_TRUE(Services::isOutCircleCircumscribed(0, 1, 2, {-1, 0}, points, plane));
  EXPECT_FALSE(Services::pts_notInCircleCircumscribed_2pts(0, 1, points, plane));
}

TEST(CircleKernels, IncircleTestHasAnAbsoluteMargin) {
  // The counter-clockwise triangle round (11, 21) with radius sqrt 2, and the same 1000 times
  // smaller, whose determinant falls below the margin.
  for (const double scale : {1.0, 1e-3}) {
    SCOPED_TRACE(scale);
    const double xy[] = {10 * scale, 20 * scale, 12 * scale, 20 * scale, 10 * scale, 22 * scale};
    // The incircle determinant is twice the triangle's area times r² - d². With area 2 it is 4 * 2
    // = 8 at the centre and 4 * 0.15 = 0.6 at (12.3, 21.4), while (12, 22) is on the circle and
    // gives 0. It scales with the fourth power of length, so at 1e-3 even the centre gives just
    // 8e-12 and counts as not inside.
    const struct {
      VKMMathPoint2D point;
      bool isInside;
    } cases[] = {{{11, 21}, scale == 1},
                 {{12.3, 21.4}, scale == 1},
                 {{12, 22}, false},
                 {{12.5, 21.5}, false},
                 {{0, 0}, false}};
    for (const auto& c : cases) {
      const VKMMathPoint2D point(c.point.x * scale, c.point.y * scale);
      EXPECT_EQ(Services::isInCircleCircumscribed_delaunay(0, 1, 2, point, xy), c.isInside)
          << c.point.x << ", " << c.point.y;
    }
  }
}

TEST(CircleKernels, HandOutTheMeshOrDeleteAFailedMesher) {
  // The third point is on the side from (0,0) to (6,0) up to rounding. However the mesh treats it,
  // the meshed area is the triangle 0, 1, 3, whose centroid is ((0 + 6 + 0) / 3, (0 + 0 + 3) / 3)
  // = (2, 1).
  const double xy[] = {0, 0, 6, 0, 3, 1e-17, 0, 3};
  VKMM2DDelaunayMesher* mesher = VKMM2DDelaunayMesher::CreateOperator(4, xy);
  int* triangles = nullptr;
  // The count is in indices, three to a triangle, and is passed on as it is. After success the
  // caller owns the index array, the mesher and the returned centroid.
  const int count = Services::GetMesh(mesher, triangles);
  const std::unique_ptr<VKMMathPoint2D> centroid(Services::GetCentreGravite(count, triangles, xy));
  EXPECT_TRUE(Near(*centroid, {2, 1}));
  EXPECT_TRUE(Services::baryIsInside(0, 1, 3, centroid->ToArray().data(), xy));
  EXPECT_FALSE(Services::baryIsInside(0, 1, 3, std::array{4.0, 2.0}.data(), xy));
  delete[] triangles;
  delete mesher;

  mesher = VKMM2DDelaunayMesher::CreateOperator(2, xy);
  // Two points cannot form a triangle. The call then deletes the mesher itself and nulls both
  // pointers, so nothing may be deleted here again.
  EXPECT_EQ(Services::GetMesh(mesher, triangles), 0);
  EXPECT_TRUE(!mesher && !triangles);

  // No area has no centroid, rather than one at the origin of the plane.
  const int flat[] = {0, 3, 3};
  for (const auto& [intCount, corners] : {std::pair(0, static_cast<const int*>(nullptr)),
                                          std::pair(3, static_cast<const int*>(flat))}) {
    const std::unique_ptr<VKMMathPoint2D> none(Services::GetCentreGravite(intCount, corners, xy));
    EXPECT_FALSE(none->IsFinite()) << intCount;
  }
}

TEST(CircleKernels, CrossALineWithACircle) {
  // Results are appended across the calls, so the final comparison also proves that a miss adds
  // nothing. The arguments are slope, intercept, centre and radius: y = 9 is 7 from the centre
  // (1,2) and misses, y = 7 is exactly 5 away and touches once at (1,7), and y = 0.75x + 1.25 runs
  // through the centre and gives (1 ∓ 4, 2 ∓ 3).
  Points crossings;
  EXPECT_FALSE(Services::GetInstersectingPoints(0, 9, 1, 2, 5, crossings));
  EXPECT_TRUE(Services::GetInstersectingPoints(0, 7, 1, 2, 5, crossings));
  EXPECT_TRUE(Services::GetInstersectingPoints(0.75, 1.25, 1, 2, 5, crossings));
  EXPECT_EQ(crossings, (Points{{1, 7}, {-3, -1}, {5, 5}}));
}

TEST(LinearZone, SortsPointsByExactComparisons) {
  // The zone is the strip from y = 0 to y = 1, and x plays no part in the sorting. A point exactly
  // on either edge goes to the in-out list, one just 1e-12 above the lower edge is already
  // strictly in, and a NAN coordinate counts as out, making three with y = 1.001 and y = -0.2.
  const VKMCldLinearTolZone zone({0, 0}, {0, 1}, {2, 0});
  const Points points{{5, 0}, {0, 1}, {2, 1e-12}, {7, 1.001}, {1, -0.2}, {0, NAN}};
  const VKMCldCheckReport report =
      zone.CheckZone(points, VKMCldPlanMedian::Reproject(points, VKMMathPlane()));
  EXPECT_EQ(report.GetPointsinOut(), (std::vector<VKMMathPoint>{{5, 0, 0}, {0, 1, 0}}));
  EXPECT_EQ(report.GetPointsin(), (std::vector<VKMMathPoint>{{2, 1e-12, 0}}));
  EXPECT_EQ(report.GetPointsOut().size(), 3U);
  EXPECT_EQ(zone.GetPoints(), (Points{{200, 0}, {-200, 0}, {200, 1}, {-200, 1}}));
}

}  // namespace
}  // namespace vkm::test
